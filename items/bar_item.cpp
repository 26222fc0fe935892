/*
 * Creates, copies and removes the items of a bar and keeps the application's pointers to its
 * built-in tools in step. A new item first finds its kind, then registers as a tool, loads its
 * icon, joins its owner's Items and registers its hot key, each step using what the earlier ones
 * set. A copy takes over the finished icon and joins a bar, but claims neither tool pointer nor
 * hot key. Remove gives both up before it deletes the item.
 */
#include "items/bar_item.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/item_menu.h"
#include "launch/item_icon.h"
#include "platform/ui/hot_key_service.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Returns the address of the pointer, so registerAsTool can set it and Remove can clear it through
// one table. Ordinary kinds, or a missing application state, give null.
BarItem **toolPointerFor(int kind)
{
    if (!appState)
        return nullptr;
    switch (kind) {
    case ToolKind::Run: return &appState->runItem;
    case ToolKind::Print: return &appState->printItem;
    case ToolKind::Exit: return &appState->exitItem;
    case ToolKind::Note: return &appState->noteItem;
    case ToolKind::Config: return &appState->configItem;
    default: return nullptr;
    }
}

// The part after the last separator (at most 300 characters), cut before its first ".":
// "/opt/tools/VIEW.V2.EXE" gives "VIEW".
QString nameFromPath(const QString &theApp)
{
    QString name = theApp.mid(theApp.lastIndexOf(QLatin1Char('/')) + 1).left(300);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

}  // namespace

QString hotKeyText(const ::AppHotKey &key)
{
    return QString::fromUtf8(key.Text, qsizetype(strnlen(key.Text, sizeof key.Text)));
}

bool hasHotKeyText(const ::AppHotKey &key)
{
    const QString text = hotKeyText(key);
    return !text.isEmpty() && !text.contains(QLatin1String("None"));
}

uint64_t BarItem::newSerial()
{
    // Counting starts at 1, and the atomic step keeps two threads from getting the same number.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

BarItem::BarItem(BarWindow *owner, const QString &theApp, const QString &startupPath,
                 const QString &commandLine, const QString &iconPath, int iconIndex,
                 const QString &name, int8_t showState, BYTE belongsTo, BYTE group,
                 BOOL showAlways, BOOL pAlways, int, int icfIndex, const ::AppHotKey *appHotKey,
                 BOOL newVDM, BYTE, DWORD priority)
    : Owner(owner), ShowAlways(showAlways), PAlways(pAlways), NewVDM(newVDM), Group(group),
      ICFIndex(icfIndex), BelongsTo(belongsTo), ShowState(showState), TheApp(theApp),
      Name(name), StartupPath(startupPath), CommandLine(commandLine),
      IconPath(iconPath.isNull() ? QString(QLatin1String("")) : iconPath), IconIndex(iconIndex),
      Priority(priority)
{
    if (appHotKey)
        AppHotKey = *appHotKey;
    Kind = ToolKind::Program;
    Kind = ToolKindFromIdentifier(theApp);

    registerAsTool();
    LoadIconBits();

    if (appState)
        ++appState->itemsCreated;
    // The preferences tool stays out of Items and is reached through configItem. The identifier is
    // the count after the append: the first item gets 1, and 0 remains for items without one.
    if (Kind != ToolKind::Config && Owner) {
        Owner->Items.push_back(this);
        HotKeyId = int(Owner->Items.size());
    }

    // Comes after the append because the registration needs HotKeyId.
    if (hasHotKeyText(AppHotKey))
        RegisterItemHotKey(this);

    if (Name.isEmpty())
        Name = nameFromPath(TheApp);
}

// Members not listed keep their defaults: the copy has HotKeyId 0, its own Serial, no running
// process, and is not yet shown. The icon bits are copied, so no icon is loaded again.
BarItem::BarItem(const BarItem &source, BarWindow *owner, BOOL linkToSource)
    : Owner(owner ? owner : source.Owner), IconBits(source.IconBits), MaskBits(source.MaskBits),
      PAlways(source.PAlways), NewVDM(source.NewVDM), Group(source.Group), ICFIndex(-1),
      BelongsTo(source.BelongsTo), ShowState(source.ShowState), TheApp(source.TheApp),
      Name(source.Name), StartupPath(source.StartupPath), CommandLine(source.CommandLine),
      IconPath(source.IconPath), IconIndex(source.IconIndex), Kind(source.Kind),
      Priority(source.Priority), IconPlanes(source.IconPlanes),
      IconWidthUnit(source.IconWidthUnit), IconBitsPixel(source.IconBitsPixel),
      Source(linkToSource ? const_cast<BarItem *>(&source) : nullptr), AppHotKey(source.AppHotKey)
{
    if (appState)
        ++appState->itemsCreated;
    // Unlike the main constructor, this appends a copy of the preferences tool too.
    if (Owner)
        Owner->Items.push_back(this);
}

BarItem *BarItem::copyTo(BarWindow *owner, BOOL linkToSource) const
{
    return new BarItem(*this, owner, linkToSource);
}

BarItem::~BarItem()
{
    ForgetDrawingBitmaps(this);
    ForgetItem(this);
}

void BarItem::registerAsTool()
{
    // The latest item of a tool kind takes over the pointer from an earlier one.
    if (BarItem **tool = toolPointerFor(Kind))
        *tool = this;
    if (!appState)
        return;
    if (Kind == ToolKind::Run)
        appState->hasRunItem = 1;
    if (Kind == ToolKind::Config) {
        ShowAlways = 1;
        Shown = 1;
    }
}

void BarItem::LoadIconBits()
{
    LoadItemIcon(this);
}

void BarItem::Remove()
{
    if (appState) {
        appState->currentItem = nullptr;
        // A copy of a tool leaves the pointer to the live original alone.
        if (BarItem **tool = toolPointerFor(Kind); tool && *tool == this)
            *tool = nullptr;
        // Only items of the main bar give up a key here, since hot keys are registered on that
        // bar's window.
        if (AppHotKey.KeyFlags != 0 && Owner && Owner == appState->barWindow)
            platform::UnregisterHotKey(appState->barWindow, HotKeyId);
    }
    // The object is gone after this, so callers must not use their pointer again.
    delete this;
}
