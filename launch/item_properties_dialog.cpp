/*
 * Edits one BarItem through a tabbed dialog: OnInitDialog copies the item's fields into the
 * controls, and OnOK reads them back, saves the settings and mirrors the result into the item's
 * Source. Icons take another path: leaving the General page with a changed program path, or the
 * Icon page with a choice made, writes straight into the item through ExtractItemIcon and sets
 * iconChanged_. On the Icon page, iconFile_ names the file being listed, heldIcons_ its icons in
 * list order, and chosenFile_ with chosenIndex_ the pick waiting to be applied. The item pointer
 * may be null, so the handlers that use it test it first.
 */
#include "launch/item_properties_dialog.h"

#include "app/app_state.h"
#include "app/bar_app.h"
#include "app/hot_key_edit.h"
#include "app/settings_store.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "items/item_paths.h"
#include "items/tool_kind.h"
#include "launch/item_icon.h"
#include "launch/run_tool_dialog.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/paint_dc.h"
#include "platform/gdi/sys_colors.h"
#include "platform/res/resource_script.h"
#include "platform/shell/file_description.h"
#include "platform/shell/icon_extract.h"
#include "platform/shell/shortcut.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/drop_files.h"
#include "platform/ui/message_box.h"
#include "tools/drive_item.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

using namespace platform;

namespace {

constexpr int kFrameId = 1385;
constexpr int kAppPath = 1300;
constexpr int kStartupPath = 1301;
constexpr int kCommandLine = 1304;
constexpr int kTitle = 1307;
constexpr int kHotKey = 1309;
constexpr int kInstall = 1015;
constexpr int kBrowseApp = 1618;
constexpr int kIconList = 1605;
constexpr int kIconChosen = 1629;
constexpr int kIconPath = 1603;
constexpr int kBrowseIcon = 1602;
constexpr int kShowAlways = 1606;
constexpr int kPromptAlways = 1607;
constexpr int kHideGroupTab = 1608;
constexpr int kNewVDM = 1609;
// CheckRadioButton takes the lowest and highest ID of a group and clears what lies between, so
// 1360 to 1365 has to enclose all three run-state buttons, and 1633 to 1635 the three priority
// buttons. Renumbering one of them outside its range would let two buttons stay checked.
constexpr int kMinimized = 1363;
constexpr int kNormal = 1360;
constexpr int kMaximized = 1365;
constexpr int kLow = 1635;
constexpr int kNormalPriority = 1634;
constexpr int kHigh = 1633;
constexpr int kStatus = 1628;
constexpr int kGlobal = 1641;
constexpr int kHelpContext = 35;
// Longest program path taken from the edit field; PageHidden and OnOK cut at the same length so
// that both work from the same text.
constexpr int kMaxPathChars = 299;
constexpr int kMaxDropChars = 500;
// Listed in place of an icon file that yields no icons.
const QString kStockLibrary = QStringLiteral("SHELL32.DLL");

// The first test is case-sensitive and finds ".LNK" anywhere in the text, even with something
// after it; other forms are left to isShortcutPath.
bool isShortcut(const QString &theApp)
{
    return theApp.contains(QLatin1String(".LNK")) || isShortcutPath(theApp);
}

Icon defaultIcon()
{
    return Icon::fromImageData(pictureBytes(QStringLiteral("ICON"), ResId::of(QStringLiteral("DEFAULTICON"))));
}

// Icons are drawn through their mask: pixels at least half opaque, as an icon's AND mask has it.
void drawIcon(DeviceContext &dc, const Icon &icon, int x, int y)
{
    if (icon.isNull())
        return;
    // ARGB32 gives pixel() a plain alpha value to compare: 127 leaves the background as it is, 128
    // paints the pixel fully opaque. Nothing is blended.
    const QImage image = icon.render(32).convertToFormat(QImage::Format_ARGB32);
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            const QRgb p = image.pixel(px, py);
            if (qAlpha(p) >= 128)
                dc.SetPixel(x + px, y + py, RGB(qRed(p), qGreen(p), qBlue(p)));
        }
}

// Gives a null Icon when the file has no icon at this index; drawIcon then paints nothing.
Icon iconAt(const QString &file, int index)
{
    const ExtractedIcon extracted = ExtractIcon(file, index);
    return extracted.found() ? extracted.icon : Icon();
}

// Index -1 asks ExtractIcon for the number of icons instead of one of them. Any status but Ok
// counts as 0, so an unreadable file and one without icons look the same to the callers.
int iconCount(const QString &file)
{
    const ExtractedIcon extracted = ExtractIcon(file, -1);
    return extracted.status == ExtractedIcon::Status::Ok ? extracted.count : 0;
}

// Accepts both separators, whichever comes last. Without one, lastIndexOf gives -1 for both, and
// mid(0) returns the whole text.
QString afterLastSeparator(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

}  // namespace

// ---------------------------------------------------------------------------- preview

class IconPreviewWindow : public Window {
public:
    void setIcon(const Icon &icon)
    {
        // The icon is stored even before the window exists; only the repaint needs a window.
        icon_ = icon;
        if (IsWindow())
            Invalidate();
    }
    const Icon &icon() const { return icon_; }

    void OnPaint() override
    {
        PaintDC dc(this);
        drawIcon(dc, icon_, 1, 1);
    }

private:
    Icon icon_;
};

// ---------------------------------------------------------------------------- construction

ItemPropertiesDialog::ItemPropertiesDialog(BarItem *item)
    : TabbedDialog(ResId::of(1232), item ? static_cast<Window *>(item->Owner) : nullptr, 0, FALSE, 0, FALSE),
      item_(item)
{
    // The opened values are a snapshot for telling later whether the user changed something.
    // hotKey_ is a working copy, so editing the key leaves the item alone until OnInstall.
    if (item_) {
        openedTheApp_ = item_->TheApp;
        openedStartupPath_ = item_->StartupPath;
        openedCommandLine_ = item_->CommandLine;
        openedName_ = item_->Name;
        hotKey_ = item_->AppHotKey;
    }
}

ItemPropertiesDialog::~ItemPropertiesDialog()
{
    // The hot key editor was given this dialog and the address of hotKey_, so it goes first, while
    // both still exist.
    hotKeyEdit_.reset();
    closePreview();
}

bool ItemPropertiesDialog::isGroupItem() const { return item_ && item_->Kind == ToolKind::Group; }

// Decides whether the path fields and run-state buttons may be used. A shortcut is not editable
// whatever its Kind, and of the other items only programs and groups are.
bool ItemPropertiesDialog::isEditable() const
{
    return item_ && !isShortcut(item_->TheApp) &&
           (item_->Kind == ToolKind::Program || item_->Kind == ToolKind::Group);
}

// A count of 0 gives "Status: Not Locked. Not Running.", 1 gives "Status: Not Locked. Running.",
// and only from 2 on is the number of copies added.
QString ItemPropertiesDialog::statusText(int runningCount)
{
    QString text = QStringLiteral("Status: Not Locked.");
    if (runningCount > 0) {
        text += QStringLiteral(" Running.");
        if (runningCount > 1)
            text += QStringLiteral("(%1 copies.)").arg(runningCount);
    } else {
        text += QStringLiteral(" Not Running.");
    }
    return text;
}

// A dot anywhere, even in a directory name, keeps the text as typed. "edit" has neither drive nor
// backslash and is kept too, while "C:\TOOLS\EDIT" becomes "C:\TOOLS\EDIT.EXE" unless a file or
// executable of that name is found.
QString ItemPropertiesDialog::programPath(const QString &typed)
{
    if (typed.isEmpty() || typed.contains(QLatin1Char('.')))
        return typed;
    // Programs here have no extension: only a name written for Windows gets one.
    static const QRegularExpression windowsStyle(QStringLiteral("^[A-Za-z]:\\\\|\\\\"));
    if (!windowsStyle.match(typed).hasMatch())
        return typed;
    // The expanded form serves only for the lookup; what is returned is built from the typed text,
    // so anything ExpandPath would replace stays in the stored path.
    const QString expanded = ExpandPath(typed);
    if (QFileInfo::exists(expanded) || !QStandardPaths::findExecutable(expanded).isEmpty())
        return typed;
    return typed + QStringLiteral(".EXE");
}

QString ItemPropertiesDialog::iconFilter()
{
    return QStringLiteral("Icons|*.EXE;*.DLL;*.ICO;*.NIL;*.ICL|Applications (*.EXE)|*.EXE|"
                          "Libraries (*.DLL)|*.DLL|Icon Files (*.ICO)|*.ICO|"
                          "Norton Icon Libs (*.NIL)|*.NIL|PC Tools Icon Libs (*.ICL)|*.ICL|"
                          "All Files (*.*)  |*.*|");
}

Window *ItemPropertiesDialog::previewWindow() const { return preview_.get(); }

const Icon *ItemPropertiesDialog::previewIcon() const { return preview_ ? &preview_->icon() : nullptr; }

// ---------------------------------------------------------------------------- initialisation

BOOL ItemPropertiesDialog::OnInitDialog()
{
    acceptDrops_ = true;
    DragAcceptFiles(TRUE);
    Setup({QStringLiteral("General"), QStringLiteral("Icon"), QStringLiteral("Other")},
          {QStringLiteral("APPINFO-GENERAL"), QStringLiteral("APPINFO-ICON"), QStringLiteral("APPINFO-GROUP")},
          kFrameId, GeneralPage);
    const BOOL result = TabbedDialog::OnInitDialog();
    if (!item_)
        return result;
    // A shortcut's icon cannot be picked here, so the page that would change it is closed off.
    if (isShortcut(item_->TheApp))
        DisablePage(IconPage);

    SetDlgItemText(kAppPath, item_->TheApp);
    SetDlgItemText(kStartupPath, item_->StartupPath);
    SetDlgItemText(kCommandLine, item_->CommandLine);
    SetDlgItemText(kTitle, item_->Name);
    // A value outside 1 to 3 checks no button here. OnOK changes ShowState only when it finds one
    // checked, so such a value survives; Priority below works the same way.
    switch (item_->ShowState) {
    case 1: CheckRadioButton(kNormal, kMaximized, kNormal); break;
    case 3: CheckRadioButton(kNormal, kMaximized, kMaximized); break;
    case 2: CheckRadioButton(kNormal, kMaximized, kMinimized); break;
    default: break;
    }
    switch (item_->Priority) {
    case NORMAL_PRIORITY_CLASS: CheckRadioButton(kHigh, kLow, kNormalPriority); break;
    case IDLE_PRIORITY_CLASS: CheckRadioButton(kHigh, kLow, kLow); break;
    case HIGH_PRIORITY_CLASS: CheckRadioButton(kHigh, kLow, kHigh); break;
    default: break;
    }
    CheckDlgButton(kShowAlways, item_->ShowAlways ? BST_CHECKED : BST_UNCHECKED);
    // PAlways is one field with two meanings: for a group it drives the kHideGroupTab box, for
    // other items kPromptAlways. OnOK must choose the box by the same test.
    if (item_->PAlways)
        CheckDlgButton(isGroupItem() ? kHideGroupTab : kPromptAlways, BST_CHECKED);
    CheckDlgButton(kNewVDM, item_->NewVDM ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(kStatus, statusText(item_->RunningCount));

    hotKey_ = item_->AppHotKey;
    SetDlgItemText(kHotKey, hotKeyText(hotKey_));
    // The editor works on hotKey_ through its address, so hotKey_ has to be loaded from the item
    // before this.
    if (GetDlgItem(kHotKey))
        hotKeyEdit_ = std::make_unique<HotKeyEdit>(this, kHotKey, &hotKey_, kInstall);
    return result;
}

// ---------------------------------------------------------------------------- pages

void ItemPropertiesDialog::PageShown(int index, const QString &)
{
    // Controls are only ever disabled here, never enabled again, which works because the item's
    // Kind and TheApp stay the same while the dialog is open.
    if (!item_)
        return;
    const bool editable = isEditable();
    const bool group = isGroupItem();
    auto disable = [this](int id) {
        if (Control *c = GetDlgItem(id))
            c->EnableWindow(false);
    };
    switch (index) {
    case GeneralPage:
        if (!editable) {
            for (int id : {kAppPath, kBrowseApp, kStartupPath})
                disable(id);
            // A drive item keeps its command line editable although its path is fixed.
            if (item_->Kind != ToolKind::Drive)
                disable(kCommandLine);
        }
        break;
    case OtherPage:
        if (Control *global = GetDlgItem(kGlobal))
            global->ShowWindow(SW_HIDE);
        if (group || item_->Kind != ToolKind::Program)
            disable(kPromptAlways);
        if (!group)
            disable(kHideGroupTab);
        // The kNewVDM box is reused: for a group it gets another label and stays enabled, for
        // other items it is disabled. OnOK stores it in NewVDM either way.
        if (group) {
            disable(kShowAlways);
            SetDlgItemText(kNewVDM, QStringLiteral("Popup group toolbar when active"));
        } else {
            disable(kNewVDM);
        }
        if (!editable || group)
            for (int id : {kMinimized, kNormal, kMaximized})
                disable(id);
        if (group)
            for (int id : {kLow, kNormalPriority, kHigh})
                disable(id);
        break;
    case IconPage:
        loadIconList(true);
        break;
    default:
        break;
    }
}

// Applies what the page being left has changed to the item's icon. These changes are in the item
// at once, before OK.
void ItemPropertiesDialog::PageHidden(int index, const QString &)
{
    if (!item_)
        return;
    if (index == GeneralPage) {
        const QString typed = GetDlgItemText(kAppPath).left(kMaxPathChars);
        // The comparison is with the path the dialog opened with, not with the last one applied.
        // TheApp itself is not touched until OnOK; only the icon follows the new path, starting at
        // its first icon.
        if (typed != openedTheApp_) {
            const QString path = programPath(typed);
            item_->IconPath = path;
            item_->IconIndex = 0;
            ExtractItemIcon(item_, path);
            iconChanged_ = true;
            SetDlgItemText(kIconPath, path);
        }
    } else if (index == IconPage) {
        closePreview();
        // An empty chosenFile_ means nothing was picked, and the item keeps its icon.
        if (!chosenFile_.isEmpty())
            applyIcon(chosenFile_, chosenIndex_);
    }
}

void ItemPropertiesDialog::applyIcon(const QString &file, int index)
{
    // ExtractItemIcon is passed the file but no index, so the item has to carry the new index
    // before the call.
    item_->IconPath = file;
    item_->IconIndex = index;
    ExtractItemIcon(item_, file);
    iconChanged_ = true;
}

// Fills the Icon page, showing a small working dialog meanwhile because reading every icon of a
// library can take time. With fallBackToStock it also builds a new preview and replaces a file
// without icons by the stock library.
void ItemPropertiesDialog::loadIconList(bool fallBackToStock)
{
    // Until an icon is chosen the list starts from the item's own icon file, or from its program
    // when it has none. After a choice, iconFile_ stays at the file last listed.
    if (chosenFile_.isEmpty())
        iconFile_ = ExpandPath(item_->IconPath.isEmpty() ? item_->TheApp : item_->IconPath);
    Dialog working(ResId::of(1503), this);
    if (working.Create()) {
        working.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        working.ShowWindow(SW_SHOWNORMAL);
    }
    QString file = iconFile_;
    if (fallBackToStock && iconCount(file) == 0) {
        file = kStockLibrary;
        // Makes the first entry that gets painted count as the choice, so the stock icon is
        // applied on leaving the page even without a click.
        selectFirst_ = true;
    }
    if (fallBackToStock) {
        closePreview();
        if (Control *frame = GetDlgItem(kIconChosen)) {
            const QRect g = frame->geometry();
            preview_ = std::make_unique<IconPreviewWindow>();
            // The window is 38 by 38 pixels (60 - 22 and 53 - 15), room for the 32-pixel icon
            // drawn at offset 1.
            preview_->CreateEx(WS_EX_TRANSPARENT, QString(), WS_CHILD | WS_VISIBLE,
                               RECT{g.left() + 22, g.top() + 15, g.left() + 60, g.top() + 53}, this, 0);
            preview_->ShowWindow(SW_SHOW);
            // This must precede fillIconList, which overwrites iconFile_ with the file listed. If
            // the stock library stands in, the preview would otherwise show that library's icon at
            // the item's index.
            preview_->setIcon(iconAt(iconFile_, item_->IconIndex));
        }
    }
    fillIconList(file);
    if (working.IsWindow())
        working.DestroyWindow();
}

// Lists a file's icons and makes it the current iconFile_. An earlier choice in chosenFile_ is
// kept until a new entry is selected.
void ItemPropertiesDialog::fillIconList(const QString &file)
{
    iconFile_ = file;
    SetDlgItemText(kIconPath, file);
    clearIconList();
    Control *list = GetDlgItem(kIconList);
    const int count = iconCount(file);
    for (int i = 0; i < count; ++i) {
        // Entry i of the list belongs to heldIcons_[i]. The icon is stored before its entry is
        // added, so it is there as soon as the entry is drawn. The entry's text is a mere
        // placeholder, since OnDrawItem paints by index.
        heldIcons_.push_back(iconAt(file, i));
        if (list)
            list->AddString(QStringLiteral("Hi !"));
    }
}

void ItemPropertiesDialog::clearIconList()
{
    if (Control *list = GetDlgItem(kIconList))
        list->ResetContent();
    heldIcons_.clear();
}

void ItemPropertiesDialog::closePreview()
{
    // The window is destroyed before its object is released; calling this again without a preview
    // does nothing.
    if (preview_ && preview_->IsWindow())
        preview_->DestroyWindow();
    preview_.reset();
}

// ---------------------------------------------------------------------------- icon list

void ItemPropertiesDialog::OnMeasureItem(int controlId, MEASUREITEMSTRUCT *mis)
{
    if (controlId != kIconList || !mis)
        return;
    // 32 pixels of icon plus one on each side for the selection frame that OnDrawItem draws.
    mis->itemWidth = 34;
    mis->itemHeight = 34;
}

void ItemPropertiesDialog::OnDrawItem(int controlId, DRAWITEMSTRUCT *dis)
{
    // An itemID of -1 is sent for a list box without entries, where there is nothing to paint.
    if (controlId != kIconList || !dis || !dis->hDC || dis->itemID == UINT(-1))
        return;
    const int i = int(dis->itemID);
    // An index beyond the held icons, as during clearing or refilling, gets the default icon
    // instead of reading past the vector.
    const Icon icon = i < int(heldIcons_.size()) ? heldIcons_[size_t(i)] : defaultIcon();
    DeviceContext &dc = *dis->hDC;
    drawIcon(dc, icon, dis->rcItem.left + 1, dis->rcItem.top + 1);
    // A mere focus change sets neither flag, so the frame is left as it was.
    const bool drawnOrSelected = dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT);
    // Painting also records the choice: a selected entry, or the first one painted after
    // selectFirst_ was set, goes to the preview and to chosenFile_ and chosenIndex_. The flag is
    // cleared at once so that the following entries do not take over the choice.
    if (((dis->itemState & ODS_SELECTED) && drawnOrSelected) || selectFirst_) {
        selectFirst_ = false;
        Brush red(RGB(255, 0, 0));
        dc.FrameRect(dis->rcItem, &red);
        if (preview_)
            preview_->setIcon(icon);
        chosenFile_ = iconFile_;
        chosenIndex_ = i;
    } else if (drawnOrSelected) {
        // Painting the frame in the window colour wipes the red one of an entry no longer
        // selected.
        dc.FrameRect(dis->rcItem, GetSysColorBrush(COLOR_WINDOW));
    }
}

// ---------------------------------------------------------------------------- commands

BOOL ItemPropertiesDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case kInstall:
        if (code == BN_CLICKED) {
            OnInstall();
            return TRUE;
        }
        break;
    case kBrowseApp:
        if (code == BN_CLICKED) {
            OnBrowseApplication();
            return TRUE;
        }
        break;
    case kBrowseIcon:
        if (code == BN_CLICKED) {
            OnBrowseIcon();
            return TRUE;
        }
        break;
    default:
        break;
    }
    // ID 3 is the dialog's help button.
    if (id == 3 && code == BN_CLICKED) {
        OnHelp();
        return TRUE;
    }
    if (id == kIconList && code == LBN_SELCHANGE) {
        // The chosen icon follows the selection, whether or not the list has drawn it yet.
        if (Control *list = GetDlgItem(kIconList); list && list->GetCurSel() >= 0) {
            const int i = list->GetCurSel();
            chosenFile_ = iconFile_;
            chosenIndex_ = i;
            if (preview_)
                preview_->setIcon(i < int(heldIcons_.size()) ? heldIcons_[size_t(i)] : defaultIcon());
        }
        return TRUE;
    }
    return TabbedDialog::OnCommand(wParam, lParam);
}

// Takes over the edited hot key immediately, without waiting for OK.
void ItemPropertiesDialog::OnInstall()
{
    if (Control *install = GetDlgItem(kInstall))
        install->EnableWindow(false);
    if (!item_)
        return;
    item_->AppHotKey = hotKey_;
    RegisterItemHotKey(item_);
    // The button just clicked is now disabled and cannot keep the keyboard focus, so it moves to
    // OK.
    if (Control *ok = GetDlgItem(IDOK))
        GotoDlgCtrl(ok);
}

void ItemPropertiesDialog::OnBrowseApplication()
{
    OPENFILENAME ofn;
    ofn.hwndOwner = this;
    ofn.lpstrFilter = RunToolDialog::browseFilter();
    ofn.nFilterIndex = 1;
    ofn.nMaxFile = 250;
    ofn.lpstrTitle = QStringLiteral("Select An Application");
    ofn.lpstrDefExt = QStringLiteral("EXE");
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    // Only the edit field changes; the item follows when the page is left or OK is pressed. The
    // 250 characters allowed here stay below the cut at kMaxPathChars.
    if (GetOpenFileName(&ofn))
        SetDlgItemText(kAppPath, ofn.lpstrFile);
}

void ItemPropertiesDialog::OnBrowseIcon()
{
    OPENFILENAME ofn;
    ofn.hwndOwner = this;
    ofn.lpstrFilter = iconFilter();
    ofn.nFilterIndex = filterIndex_;
    ofn.nMaxFile = 300;
    ofn.lpstrTitle = QStringLiteral("Select A File To Browse");
    ofn.lpstrDefExt = QStringLiteral("EXE");
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    // Cancelling leaves the list, the choice and the remembered filter as they were.
    if (!GetOpenFileName(&ofn))
        return;
    // Kept so that the next browse in this dialog opens with the same file type. The index counts
    // the pairs of iconFilter from 1.
    filterIndex_ = ofn.nFilterIndex;
    Dialog working(ResId::of(1503), this);
    if (working.Create())
        working.ShowWindow(SW_SHOWNORMAL);
    fillIconList(ofn.lpstrFile);
    if (working.IsWindow())
        working.DestroyWindow();
}

void ItemPropertiesDialog::OnDropFiles(const QStringList &files)
{
    if (!acceptDrops_ || files.isEmpty())
        return;
    const QString file = files.first().left(kMaxDropChars);
    // A file without icons is reported and then listed all the same, which leaves the list empty
    // and the file's name in the path field.
    if (iconCount(file) == 0)
        AfxMessageBox(19, MB_ICONHAND);
    fillIconList(file);
}

LRESULT ItemPropertiesDialog::OnDropFiles(platform::DropFiles *drop)
{
    QStringList files;
    if (platform::DragQueryFile(drop, platform::kDropQueryCount, nullptr, 0) > 0) {
        QString first;
        // The inner call, without a buffer, returns the length that the outer call needs to fetch
        // the name.
        platform::DragQueryFile(drop, 0, &first, platform::DragQueryFile(drop, 0, nullptr, 0));
        files << first;
    }
    // DragFinish releases the drop data, so the name has been copied before it. The list is filled
    // afterwards, as that may stop at a message box.
    platform::DragFinish(drop);
    OnDropFiles(files);
    return 0;
}

// Help goes through the bar window when there is one, otherwise directly through the application.
void ItemPropertiesDialog::OnHelp()
{
    if (appState && appState->barWindow)
        appState->barWindow->ShowHelpTopic(kHelpContext);
    else
        BarApp::openHelp(kHelpContext);
}

// ---------------------------------------------------------------------------- OK and Cancel

void ItemPropertiesDialog::OnOK()
{
    if (!item_) {
        TabbedDialog::OnOK();
        return;
    }
    // No drop may refill the list while the dialog is closing.
    acceptDrops_ = false;
    DragAcceptFiles(FALSE);
    closePreview();

    item_->TheApp = programPath(GetDlgItemText(kAppPath).left(kMaxPathChars));
    item_->StartupPath = GetDlgItemText(kStartupPath);
    item_->CommandLine = GetDlgItemText(kCommandLine);

    item_->Name = GetDlgItemText(kTitle);
    // An empty title is filled in two steps. The program's file description comes first, with a
    // trailing " application file" cut off: "Editor application file" gives "Editor".
    if (item_->Name.isEmpty()) {
        QString description = fileDescription(ExpandPath(item_->TheApp));
        const qsizetype phrase = description.indexOf(QLatin1String(" application file"));
        // A phrase at position 0 is not cut, as that would leave the description empty.
        if (phrase > 0)
            description.truncate(phrase);
        item_->Name = description;
    }
    // Without a usable description the file name serves, up to its first dot: "C:\TOOLS\EDIT.EXE"
    // gives "EDIT", and "my.tool.exe" gives "my".
    if (item_->Name.isEmpty()) {
        QString name = afterLastSeparator(item_->TheApp);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
        item_->Name = name;
    }

    if (IsDlgButtonChecked(kNormal))
        item_->ShowState = SW_SHOWNORMAL;
    else if (IsDlgButtonChecked(kMaximized))
        item_->ShowState = SW_SHOWMAXIMIZED;
    else if (IsDlgButtonChecked(kMinimized))
        item_->ShowState = SW_SHOWMINIMIZED;
    if (IsDlgButtonChecked(kNormalPriority))
        item_->Priority = NORMAL_PRIORITY_CLASS;
    else if (IsDlgButtonChecked(kLow))
        item_->Priority = IDLE_PRIORITY_CLASS;
    else if (IsDlgButtonChecked(kHigh))
        item_->Priority = HIGH_PRIORITY_CLASS;

    item_->ShowAlways = IsDlgButtonChecked(kShowAlways) ? 1 : 0;
    item_->PAlways = IsDlgButtonChecked(isGroupItem() ? kHideGroupTab : kPromptAlways) ? 1 : 0;
    item_->NewVDM = IsDlgButtonChecked(kNewVDM) ? 1 : 0;
    if (IsDlgButtonChecked(kHideGroupTab) && appState && appState->barWindow)
        appState->barWindow->ShowGroup(0);
    // The path is only a hint; the cast makes sure that nothing but a real DriveItem is refreshed.
    // TheApp has its new value by now.
    if (item_->TheApp.contains(QLatin1String("QORDRIVE")))
        if (auto *drive = dynamic_cast<DriveItem *>(item_))
            drive->refreshDrive();

    TabbedDialog::OnOK();
    clearIconList();

    if (appState) {
        // The second argument is TRUE only if an icon was extracted again while the dialog was
        // open.
        saveAll(TRUE, iconChanged_ ? TRUE : FALSE);
        if (appState->barWindow && appState->barWindow->IsWindow())
            appState->barWindow->Invalidate();
    }

    // An item with a Source hands its values on field by field, so a new property has to be added
    // here to reach it.
    if (BarItem *source = item_->Source) {
        source->Kind = item_->Kind;
        source->Priority = item_->Priority;
        source->NewVDM = item_->NewVDM;
        source->PAlways = item_->PAlways;
        source->TheApp = item_->TheApp;
        source->Name = item_->Name;
        source->StartupPath = item_->StartupPath;
        source->CommandLine = item_->CommandLine;
        source->IconPath = item_->IconPath;
        source->ShowState = item_->ShowState;
        source->IconIndex = item_->IconIndex;
        source->AppHotKey = item_->AppHotKey;
        // The bits can only be read with the format they were made in, so planes, width, depth and
        // both buffers go over together.
        source->IconPlanes = item_->IconPlanes;
        source->IconWidthUnit = item_->IconWidthUnit;
        source->IconBitsPixel = item_->IconBitsPixel;
        source->IconBits = item_->IconBits;
        source->MaskBits = item_->MaskBits;
        source->Invalidate(nullptr, TRUE);
    }
}

// Nothing is restored here: icons applied by PageHidden and a hot key taken over by OnInstall stay
// in the item.
void ItemPropertiesDialog::OnCancel()
{
    clearIconList();
    acceptDrops_ = false;
    DragAcceptFiles(FALSE);
    closePreview();
    TabbedDialog::OnCancel();
}
