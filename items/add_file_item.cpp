// A dropped file, folder, shortcut or document made into an item of a bar.
#include "items/add_file_item.h"

#include "app/app_state.h"
#include "app/logon_shell.h"
#include "app/settings_store.h"
#include "bar/bar_window.h"
#include "bar/popup_bars.h"
#include "items/bar_item.h"
#include "items/item_paths.h"
#include "items/shortcut_reader.h"
#include "launch/launch_error.h"
#include "platform/shell/launch_association.h"
#include "platform/shell/shortcut.h"
#include "platform/ui/message_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <utility>

using namespace platform;

namespace {

// State shared by all batches. Only the outermost DropBatch empties the list and the flag, so
// nested calls of AddFileItem can add to them freely.
int batchDepth = 0;
bool savePending = false;
QStringList refusedNames;

// The folders whose contents are being added, outermost first: a folder that contains itself
// (through a symbolic link) is not entered again.
QStringList foldersBeingAdded;

QString elided(const QString &text, int chars)
{
    // The dots come on top of the limit: with 120, a text of 120 characters stays whole and one of
    // 121 becomes 123 long.
    return text.size() <= chars ? text : text.left(chars) + QStringLiteral("...");
}

void reportRefusedNames(const QStringList &names)
{
    if (names.isEmpty())
        return;
    QString text = names.size() == 1
        ? QStringLiteral("This name is longer than %1 bytes and cannot be kept:\n").arg(kMaxStoredTextBytes)
        : QStringLiteral("These names are longer than %1 bytes and cannot be kept:\n").arg(kMaxStoredTextBytes);
    // With seven names, five are listed and the last line reads "... and 2 more".
    constexpr int shown = 5;
    for (int i = 0; i < names.size() && i < shown; ++i)
        text += QLatin1Char('\n') + elided(names[i], 120);
    if (names.size() > shown)
        text += QStringLiteral("\n... and %1 more").arg(names.size() - shown);
    MessageBox(appState ? appState->barWindow : nullptr, text, QStringLiteral("QorDock Warning"),
               MB_OK | MB_ICONEXCLAMATION);
}

bool sameContents(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    // The sizes are compared first, so files of different length are never read. A file that
    // cannot be opened counts as different; two empty files count as the same.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        if (fa.read(65536) != fb.read(65536))
            return false;
    }
    return true;
}

bool copyWhole(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file and puts it in place at commit. Each early return
    // therefore leaves the target as it was, never half written.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[2000];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return false;
    }
    return out.commit();
}

// A complete copy of the shortcut in the data folder, under its own name unless another
// shortcut of that name is kept there already; empty when it cannot be made.
QString privateCopy(const QString &link)
{
    if (!appState || appState->dataPath.isEmpty() || !QFileInfo(link).isFile())
        return QString();
    const QFileInfo info(link);
    const QString folder = appState->dataPath.endsWith(QLatin1Char('/'))
        ? appState->dataPath
        : appState->dataPath + QLatin1Char('/');
    // The base name runs to the last dot: "my.app.desktop" splits into "my.app" and ".desktop", so
    // the second name tried is "my.app-2.desktop".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // The first free name ends the search, whether or not the copy then succeeds. When all 999
    // names are taken by other contents, the result is empty.
    for (int n = 1; n < 1000; ++n) {
        const QString target =
            folder + (n == 1 ? info.fileName() : QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix));
        const QFileInfo existing(target);
        if (existing.exists()) {
            // Dropped from the data folder itself, or the same shortcut again.
            if (existing.canonicalFilePath() == info.canonicalFilePath() || sameContents(link, target))
                return target;
            continue;
        }
        return copyWhole(link, target) ? target : QString();
    }
    return QString();
}

QString withoutTrailingSlashes(QString path)
{
    // A lone "/" is kept. Elsewhere a trailing slash would leave nothing after the last separator,
    // where AddFileItem looks for the name.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

bool fitsStoredText(const QString &text)
{
    // The limit counts UTF-8 bytes, not characters: 300 Cyrillic letters take 600 bytes and do not
    // fit.
    return text.toUtf8().size() <= kMaxStoredTextBytes;
}

DropBatch::DropBatch()
{
    ++batchDepth;
}

DropBatch::~DropBatch()
{
    if (--batchDepth > 0)
        return;
    // Both are emptied before the message box and the save, so a batch that begins while either
    // runs starts with no old names and no pending save.
    const QStringList refused = std::exchange(refusedNames, {});
    const bool save = std::exchange(savePending, false);
    reportRefusedNames(refused);
    if (save)
        saveAll(TRUE, TRUE);
}

bool DropBatch::active()
{
    return batchDepth > 0;
}

void saveAfterDrop()
{
    // A flag is enough: however many items ask for it, the outermost batch saves once.
    if (DropBatch::active())
        savePending = true;
    else
        saveAll(TRUE, TRUE);
}

void refuseLongName(const QString &name)
{
    if (DropBatch::active())
        refusedNames << name;
    else
        reportRefusedNames({name});
}

// Returns the new item, the group item for a folder, or this bar's copy of it on a popup bar; null
// when nothing was made for the path itself. New items go to the group shown at the time, so the
// folder branches switch groups around the nested calls and switch back afterwards.
BarItem *BarWindow::AddFileItem(const QString &dropped)
{
    // A folder's entries are added by nested calls: everything is saved once, at the end.
    DropBatch batch;
    const QString path = withoutTrailingSlashes(dropped);
    if (path.isEmpty())
        return nullptr;
    if (!fitsStoredText(path)) {
        refuseLongName(path);
        return nullptr;
    }
    // ShowGroup changes CurrentGroup, so the group at entry is kept to return to.
    const int remembered = CurrentGroup;
    const QFileInfo info(path);
    // A missing path is reported but does not end the call: it passes by the folder branch and is
    // judged by the launch tests further down.
    if (!info.exists())
        MessageBox(this, path, QStringLiteral("Error getting attributes"), MB_OK);

    if (info.exists() && info.isDir()) {
        BarWindow *mainBar = appState ? appState->barWindow : nullptr;
        if (PopupGroup != 0 && mainBar && mainBar != this) {
            // The groups live on the main bar: the folder becomes a group there, in this popup
            // bar's group, and this bar shows a linked copy of its group item.
            const int shown = mainBar->CurrentGroup;
            // The nested call adds to the group shown on the main bar, so the popup's group is
            // shown for its duration. The earlier group is restored before the result is tested,
            // so a failure restores it too.
            mainBar->ShowGroup(PopupGroup);
            BarItem *groupItem = mainBar->AddFileItem(path);
            mainBar->ShowGroup(shown);
            if (!groupItem)
                return nullptr;
            BarItem *copy = CopyToBar(this, groupItem, 0, FALSE);
            // The item made first points to its copy, as in the program case at the end of this
            // method.
            groupItem->Source = copy;
            ShowGroup(CurrentGroup);
            saveAfterDrop();
            return copy;
        }

        // The canonical path resolves links: if /a/loop links to /a, it yields /a, which is
        // already in the list, and the recursion stops. Only folders still being entered are
        // listed, so one reached by two separate routes is added twice.
        const QString canonical = info.canonicalFilePath();
        if (foldersBeingAdded.contains(canonical))
            return nullptr;
        // "/home/u/docs" gives "docs"; the root has nothing after its slash and keeps "/" as its
        // name.
        QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.isEmpty())
            name = path;
        BarItem *groupItem = AddNewGroup(name.toUtf8().constData());
        if (!groupItem)
            return nullptr;
        // The nested calls take the group shown here as theirs, which is what puts the entries
        // into the new group.
        ShowGroup(groupItem->Group);
        foldersBeingAdded << canonical;
        const QStringList entries =
            QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Name);
        // Entries with names of three characters or fewer are left out: "bin" is skipped, "main"
        // is added.
        for (const QString &entry : entries)
            if (entry.size() > 3)
                AddFileItem(path + QLatin1Char('/') + entry);
        // Matches the append above. No return lies between the two, so the last element is this
        // folder.
        foldersBeingAdded.removeLast();
        ShowGroup(remembered);
        saveAfterDrop();
        return groupItem;
    }

    const QString upper = path.toUpper();
    const bool launchable = IsLaunchable(path) != 0;
    const bool shortcut = upper.contains(QLatin1String(".LNK")) || upper.contains(QLatin1String(".PIF"))
        || isShortcutPath(path);

    QString theApp, startupPath, commandLine, iconPath, name;
    int iconIndex = 0;
    // Three cases follow: a program is stored by its path, a launchable shortcut by what it points
    // to, and everything else as a document. A shortcut that is not launchable counts as a
    // document.
    if (launchable && !shortcut) {
        theApp = path;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // A file directly under the root has its slash at 0 and gets an empty start folder.
        startupPath = slash > 0 ? path.left(slash) : QString();
        iconPath = path;
        name = fileDescription(path);
    } else if (launchable) {
        ShortcutFields fields;
        ReadShortcut(this, path, &fields);
        iconPath = fields.iconPath.isEmpty() ? fields.target : fields.iconPath;
        iconIndex = fields.iconIndex;
        name = fields.name;
        // With a file as target, the fields replace the shortcut and the item no longer needs it.
        // Without a target, or with a folder as one, the shortcut itself must be started, so the
        // item refers to a copy in the data folder.
        if (!fields.target.isEmpty() && !QFileInfo(fields.target).isDir()) {
            theApp = fields.target;
            startupPath = fields.startDirectory;
            commandLine = fields.arguments;
        } else {
            theApp = privateCopy(path);
            if (theApp.isEmpty()) {
                MessageBox(this, path + QStringLiteral("\nThe shortcut could not be copied into the data folder."),
                           QStringLiteral("QorDock"), MB_OK | MB_ICONHAND);
                return nullptr;
            }
        }
    } else {
        // The association only decides whether the document can be opened. It is not stored: the
        // item keeps the document's own path.
        const Association association = findExecutable(path);
        if (!association.found()) {
            ShowLaunchError(association.code, path);
            return nullptr;
        }
        theApp = path;
        name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    // A shortcut's fields or the path of the private copy can be too long even when the dropped
    // path fits. All five are tested before the item exists, so a refusal leaves no item to undo;
    // the message names the dropped path.
    for (const QString *text : {&theApp, &startupPath, &commandLine, &iconPath, &name}) {
        if (!fitsStoredText(*text)) {
            refuseLongName(path);
            return nullptr;
        }
    }

    // The item is assigned to CurrentGroup, so the group at entry must be the current one again.
    if (CurrentGroup != remembered)
        ShowGroup(remembered);
    BarItem *item = new BarItem(this, theApp, startupPath, commandLine, iconPath, iconIndex, name, 1,
                                BYTE(CurrentGroup), 0, 0, 0, 1, -1, nullptr, 0, 0, 0x20);
    ShowGroup(CurrentGroup);
    BarWindow *mainBar = appState ? appState->barWindow : nullptr;
    // An item dropped on a popup bar also gets a copy in that bar's group on the main bar, and
    // remembers it as its Source.
    if (PopupGroup != 0 && mainBar && mainBar != this)
        item->Source = CopyToBar(mainBar, item, PopupGroup, FALSE);
    saveAfterDrop();
    return item;
}
