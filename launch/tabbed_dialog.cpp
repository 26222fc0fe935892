/*
 * Builds a dialog whose stacked tab rows are computed and painted here, with the pages' controls
 * living in the one window. Setup stores titles, templates and looks; OnInitDialog then picks
 * fonts, lays out the rows, enlarges the window and creates the pages. Clicks, SelectPage,
 * NextPage, PreviousPage and the keyboard hook lead to switchTo, which asks CanChangePage, swaps
 * the visible controls and turns the current tab's row to the front. Painting, hit testing and the
 * focus window take their rectangles from tabSlots, so they agree. The hook finds its dialog
 * through a map of live windows.
 */
#include "launch/tabbed_dialog.h"

#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/paint_dc.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/stock_objects.h"
#include "platform/gdi/sys_colors.h"
#include "platform/ui/keyboard_hook.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_beep.h"
#include "platform/ui/message_box.h"

#include <algorithm>
#include <iterator>
#include <map>

using namespace platform;

namespace {

constexpr COLORREF kShadow = RGB(140, 140, 140);
constexpr COLORREF kDisabledText = RGB(80, 80, 80);
constexpr COLORREF kFocusHidden = RGB(192, 192, 192);
constexpr int kCornerCut = 5;
// Takes the place of '&' in the labels of a page that is not shown, so that Alt with a letter does
// not reach a hidden control.
constexpr QChar kHiddenMnemonic(0x01);

// Dialogs by window, entered in OnInitDialog and taken out on WM_DESTROY or at the latest in the
// destructor.
std::map<const Window *, TabbedDialog *> &dialogMap()
{
    static std::map<const Window *, TabbedDialog *> map;
    return map;
}

HHOOK tabKeyHook = 0;

// Edits and lists hold the user's text, which must not be touched; only labels carry mnemonics.
bool carriesMnemonic(const Control *control)
{
    return control->kind() == Control::Kind::Button || control->kind() == Control::Kind::Static;
}

bool carriesMnemonic(const ControlTemplate &tmpl)
{
    return tmpl.className.compare(QLatin1String("Button"), Qt::CaseInsensitive) == 0 ||
           tmpl.className.compare(QLatin1String("Static"), Qt::CaseInsensitive) == 0;
}

QString replaceFirst(QString text, QChar from, QChar to)
{
    const qsizetype at = text.indexOf(from);
    if (at >= 0)
        text[at] = to;
    return text;
}

SIZE measure(Font *font, const QString &text)
{
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    DeviceContext dc(scratch);
    if (font)
        dc.SelectObject(font);
    return dc.GetTextExtent(text);
}

}  // namespace

// ---------------------------------------------------------------------------- focus window

class TabFocusWindow : public Window {
public:
    explicit TabFocusWindow(TabbedDialog *dialog) : dialog_(dialog) {}

    void OnSetFocus(Window *) override { dialog_->setStripFocused(true); }
    void OnKillFocus(Window *) override { dialog_->setStripFocused(false); }
    void OnLButtonDown(UINT, int, int) override { SetFocus(); }
    BOOL OnEraseBkgnd(DeviceContext &) override { return TRUE; }
    void OnKeyDown(UINT vk, UINT, UINT) override
    {
        // The strip takes every key; Tab leaves it for the page's controls.
        if (vk != UINT(VK_TAB))
            return;
        const bool back = GetKeyState(VK_SHIFT) < 0;
        // Finds the first visible, enabled tab stop, or the last one with Shift. Controls of pages
        // not shown are invisible and so passed over. With no match the focus stays here.
        std::vector<Control *> order = dialog_->controls();
        if (back)
            std::reverse(order.begin(), order.end());
        for (Control *c : order)
            if ((c->GetStyle() & WS_TABSTOP) && c->IsWindowVisible() && c->IsWindowEnabled()) {
                c->SetFocus();
                return;
            }
    }

    void OnPaint() override
    {
        PaintDC dc(this);
        RECT client;
        GetClientRect(&client);
        // The tab under this window is the dialog's drawing: show it through.
        RECT onDialog;
        GetWindowRect(&onDialog);
        dialog_->ScreenToClient(&onDialog);
        DeviceContext under(dialog_->surface());
        dc.BitBlt(0, 0, client.Width(), client.Height(), &under, onDialog.left, onDialog.top, SRCCOPY);

        const int current = dialog_->currentPage();
        const QString title = dialog_->pageTitle(current);
        const SIZE extent = measure(const_cast<Font *>(dialog_->boldFont_), title);
        const int width = extent.cx + 2 * dialog_->gap_ + 2;
        const int textTop = 4;
        RECT r;
        r.left = (client.Width() - width) / 2;
        r.right = r.left + width;
        r.top = textTop - 1;
        r.bottom = textTop + dialog_->textHeight_ + 3;
        if (dialog_->stripFocused_) {
            dc.DrawFocusRect(r);
        } else {
            Brush hidden(kFocusHidden);
            dc.FrameRect(r, &hidden);
        }
    }

private:
    TabbedDialog *dialog_;
};

// ---------------------------------------------------------------------------- construction

TabbedDialog::TabbedDialog(const ResId &templateId, Window *parent, int initialPage, BOOL singlePage,
                           int cornerStyle, BOOL keepPositions)
    : Dialog(templateId, parent)
{
    init(initialPage, singlePage, cornerStyle, keepPositions);
}

TabbedDialog::TabbedDialog(const DialogTemplate &tmpl, Window *parent, int initialPage, BOOL singlePage,
                           int cornerStyle, BOOL keepPositions)
    : Dialog(tmpl, parent)
{
    init(initialPage, singlePage, cornerStyle, keepPositions);
}

void TabbedDialog::init(int initialPage, BOOL singlePage, int cornerStyle, BOOL keepPositions)
{
    requestedPage_ = initialPage;
    singlePage_ = singlePage != 0;
    cornerStyle_ = cornerStyle;
    keepPositions_ = keepPositions != 0;
}

TabbedDialog::~TabbedDialog()
{
    // Catches a dialog that goes without WM_DESTROY, since hookKey would otherwise follow a
    // dangling pointer. The focus window is dropped here while the dialog it points to still has
    // its members.
    for (auto it = dialogMap().begin(); it != dialogMap().end();)
        it = it->second == this ? dialogMap().erase(it) : std::next(it);
    focusWindow_.reset();
}

void TabbedDialog::Setup(const QStringList &titles, const QStringList &pageNames, int frameId, int initialPage,
                         const std::vector<QImage> *images, const std::vector<COLORREF> *colours,
                         const Font *normalFont, const Font *boldFont, const Font *thirdFont,
                         COLORREF currentTabColor, int maxTabsPerRow)
{
    // Images and colours are copied, but the fonts are kept as pointers and must outlive the
    // dialog's use of them. The page flags are all reset, so DisablePage has to come after Setup.
    titles_ = titles;
    pageNames_ = pageNames;
    frameId_ = frameId;
    // With three titles the last index is 2: initialPage 7 becomes 2 and -1 becomes 0. Without
    // titles it is 0, not -1.
    const int last = std::max(0, int(titles_.size()) - 1);
    requestedPage_ = initialPage < 0 ? 0 : std::min(initialPage, last);
    images_ = images ? *images : std::vector<QImage>{};
    colours_ = colours ? *colours : std::vector<COLORREF>{};
    givenNormal_ = normalFont;
    givenBold_ = boldFont;
    givenThird_ = thirdFont;
    currentTabColor_ = currentTabColor;
    maxTabsPerRow_ = std::max(1, maxTabsPerRow);
    pageFlags_.assign(size_t(titles_.size()), 0);
}

// ---------------------------------------------------------------------------- initialisation

BOOL TabbedDialog::OnInitDialog()
{
    // The order below matters: measuring needs the fonts, growing needs the row count and text
    // height, and the pages need the page area that growDialog leaves behind. Setup must have run
    // before, as the titles and the frame id come from it.
    dialogMap()[this] = this;
    rowStarts_.assign(1, 0);
    rowOrder_.assign(1, 0);
    if (pageFlags_.size() != size_t(titles_.size()))
        pageFlags_.assign(size_t(titles_.size()), 0);
    current_ = std::clamp(requestedPage_, 0, std::max(0, pageCount() - 1));
    previous_ = -1;

    makeFonts();

    focusWindow_ = std::make_unique<TabFocusWindow>(this);
    focusWindow_->CreateEx(0, QStringLiteral("TITLE"), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                           RECT{20, 20, 70, 40}, this, 0);
    focusWindow_->ShowWindow(SW_SHOW);
    Control *frame = GetDlgItem(frameId_);
    if (frame)
        frame->ShowWindow(SW_HIDE);

    measureAndLayoutRows();
    growDialog();

    pages_.clear();
    shownPage_ = -1;
    const int toAdd = singlePage_ ? std::min(1, pageCount()) : pageCount();
    for (int i = 0; i < toAdd; ++i)
        addPage(i);
    // The first page is shown directly, so neither CanChangePage nor the disabled flag is
    // consulted for it.
    showPage(current_);
    rotateRowsToCurrent();
    // From here on painting, page selection and the key hook do their work; before this they
    // return early, as the layout is incomplete.
    initialised_ = true;

    ShowWindow(SW_SHOWNORMAL);
    focusWindow_->SetFocus();
    placeFocusWindow();
    Invalidate();
    PageShown(current_, pageTitle(current_));
    // FALSE tells the dialog manager that the focus has been set already, here to the tab strip.
    return FALSE;
}

void TabbedDialog::makeFonts()
{
    LOGFONT base = Font::logFontFromQFont(dialogFont());
    auto derive = [&base](Font &font, int weight) {
        LOGFONT lf = base;
        lf.lfWeight = weight;
        font.DeleteObject();
        font.CreateFontIndirect(lf);
    };
    normalFont_ = givenNormal_;
    boldFont_ = givenBold_;
    thirdFont_ = givenThird_;
    if (!normalFont_) {
        derive(ownNormal_, FW_NORMAL);
        normalFont_ = &ownNormal_;
    }
    if (!thirdFont_) {
        derive(ownThird_, FW_NORMAL);
        thirdFont_ = &ownThird_;
    }
    if (!boldFont_) {
        derive(ownBold_, FW_BOLD);
        boldFont_ = &ownBold_;
    }
}

void TabbedDialog::measureAndLayoutRows()
{
    Font *font = const_cast<Font *>(normalFont_);
    const SIZE y = measure(font, QStringLiteral("y"));
    gap_ = y.cx;
    textHeight_ = y.cy;
    int baseWidth = 0;
    for (const QString &title : titles_) {
        // The current tab is drawn bold: its title must fit as well.
        baseWidth = std::max<int>(baseWidth, measure(font, title).cx);
        baseWidth = std::max<int>(baseWidth, measure(const_cast<Font *>(boldFont_), title).cx);
    }
    if (!images_.empty()) {
        int imageWidth = 0;
        for (const QImage &image : images_)
            imageWidth = std::max(imageWidth, image.width());
        baseWidth += imageWidth + 5;
    }

    int frameWidth = 0;
    if (Control *frame = GetDlgItem(frameId_))
        frameWidth = frame->geometry().width();

    rowStarts_.assign(1, 0);
    int x = gap_ / 2;
    int inRow = 0;
    for (int i = 0; i < pageCount(); ++i) {
        // With a frame 300 wide, a gap of 6 and a base width of 60, x starts at 3 and grows by 66
        // a tab to 267 after four; the fifth would reach 333, so it opens a new row. The inRow
        // test gives a tab wider than the frame a row to itself instead of leaving an empty one.
        if (inRow > 0 && (x + gap_ + baseWidth > frameWidth || inRow >= maxTabsPerRow_)) {
            rowStarts_.push_back(i);
            x = gap_ / 2;
            inRow = 0;
        }
        x += gap_ + baseWidth;
        ++inRow;
    }
    // The tabs are equally wide, so every row but the last is full and the second row's first tab
    // is also the number of tabs per row.
    tabsPerRow_ = rowStarts_.size() > 1 ? rowStarts_[1] : pageCount();
    const int n = std::max(1, tabsPerRow_);
    // The tabs are stretched to fill the frame: four tabs in 300 with a gap of 6 give (300 - 18) /
    // 4 - 1 = 69. A shorter last row uses the same width.
    tabWidth_ = (frameWidth - (n - 1) * gap_) / n - 1;
    rowOrder_.clear();
    for (int r = 0; r < rows(); ++r)
        rowOrder_.push_back(r);
}

void TabbedDialog::growDialog()
{
    const int band = rows() * (textHeight_ + 6) + 6;
    RECT rect;
    GetWindowRect(&rect);
    rect.bottom += band;
    // Rows further back are shifted right by kRowOffset each, so the window widens to the left by
    // that much. If this passes the screen's left edge, the window is pushed right with its width
    // kept: -4 to 300 becomes 0 to 304.
    rect.left -= kRowOffset * (rows() - 1);
    if (rect.left < 0) {
        rect.right -= rect.left;
        rect.left = 0;
    }
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (rect.bottom > screenHeight) {
        const int up = std::min<int>(rect.bottom - screenHeight, rect.top);
        rect.top -= up;
        rect.bottom -= up;
    }
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);

    Control *frame = GetDlgItem(frameId_);
    // Read before the loop, which moves the frame control too; pageArea_ below adds the band
    // itself. The pages do not exist yet, so only the dialog's own controls at or below the
    // frame's top edge move down.
    const QRect frameRect = frame ? frame->geometry() : QRect();
    if (!keepPositions_) {
        for (Control *c : controls()) {
            const QRect g = c->geometry();
            if (g.top() >= frameRect.top())
                c->MoveWindow(g.left(), g.top() + band, g.width(), g.height(), TRUE);
        }
    }
    pageArea_ = RECT{frameRect.left(), frameRect.top() + band, frameRect.left() + frameRect.width(),
                     frameRect.top() + band + frameRect.height()};
}

// ---------------------------------------------------------------------------- pages

void TabbedDialog::addPage(int index)
{
    const ResourceScript &script = pageScript_ ? *pageScript_ : resources();
    const DialogTemplate *tmpl = index < pageNames_.size() ? script.dialog(ResId::of(pageNames_[index])) : nullptr;
    if (!tmpl)
        return;   // its tab stays, selecting it shows nothing
    // The index is stored because positions in pages_ can differ from page numbers: if the
    // template of page 1 of three is missing, pages_ holds 0 and 2.
    Page page;
    page.name = pageNames_[index];
    page.index = index;
    page.flags = 3;
    page.tmpl = *tmpl;
    pages_.push_back(std::move(page));
    if (pages_.back().flags & 2)
        createPageControls(pages_.back());
}

void TabbedDialog::createPageControls(Page &page)
{
    if (page.created)
        return;
    // Set before the controls are made, so a page is built once even if some of its controls fail.
    page.created = true;
    // Pages follow one another in the z-order and the tab order, after the frame control.
    Control *after = GetDlgItem(frameId_);
    for (const Page &other : pages_)
        if (&other != &page && other.created && !other.controls.empty())
            after = other.controls.back();
    const QPoint offset(pageArea_.left, pageArea_.top);
    for (const ControlTemplate &source : page.tmpl.controls) {
        // Works on a copy, so the page's template stays unchanged. Controls start invisible and
        // with hidden mnemonics; showPageControls turns both round.
        ControlTemplate ct = source;
        ct.style &= ~WS_VISIBLE;
        if (carriesMnemonic(ct))
            ct.text = replaceFirst(ct.text, QChar('&'), kHiddenMnemonic);
        Control *control = CreateControl(ct, offset, after);
        if (!control)
            continue;
        if (thirdFont_)
            control->SetFont(*thirdFont_);
        page.controls.push_back(control);
        after = control;
    }
    // Sent when the page's controls exist, so the handler can fill them. For pages made in
    // OnInitDialog it arrives before initialised_ is set, when SelectPage does nothing.
    SendMessage(WM_COMMAND, MAKEWPARAM(0xFFFF, kPageCreatedNotification), 0);
}

TabbedDialog::Page *TabbedDialog::page(int index)
{
    // The pointer leads into pages_ and holds only until the vector grows or is cleared.
    for (Page &p : pages_)
        if (p.index == index)
            return &p;
    return nullptr;
}

const TabbedDialog::Page *TabbedDialog::page(int index) const
{
    for (const Page &p : pages_)
        if (p.index == index)
            return &p;
    return nullptr;
}

bool TabbedDialog::hasPage(int index) const { return page(index) != nullptr; }

std::vector<Control *> TabbedDialog::pageControls(int index) const
{
    const Page *p = page(index);
    return p ? p->controls : std::vector<Control *>{};
}

void TabbedDialog::hidePageControls(Page &p)
{
    for (Control *c : p.controls) {
        c->ShowWindow(SW_HIDE);
        c->EnableWindow(false);
        if (carriesMnemonic(c))
            c->SetWindowText(replaceFirst(c->GetWindowText(), QChar('&'), kHiddenMnemonic));
    }
}

void TabbedDialog::showPageControls(Page &p)
{
    // Every control is enabled, whatever its state was when the page was hidden. A derived dialog
    // that wants one disabled sets it again in PageShown, which runs after this.
    for (Control *c : p.controls) {
        c->EnableWindow(true);
        c->ShowWindow(SW_SHOW);
        if (carriesMnemonic(c))
            c->SetWindowText(replaceFirst(c->GetWindowText(), kHiddenMnemonic, QChar('&')));
    }
    linkLabels();
}

void TabbedDialog::showPage(int index)
{
    // With a single page, that one page serves every tab.
    if (singlePage_)
        index = 0;
    // In single-page mode each later switch stops here, so the shared controls stay as they are
    // and only the tabs change.
    if (shownPage_ == index && shownPage_ >= 0)
        return;
    if (Page *old = page(shownPage_))
        hidePageControls(*old);
    shownPage_ = index;
    if (Page *next = page(index)) {
        createPageControls(*next);
        showPageControls(*next);
    }
}

void TabbedDialog::destroyPages()
{
    for (Page &p : pages_)
        for (Control *c : p.controls)
            DestroyControl(c);
    pages_.clear();
    shownPage_ = -1;
}

// ---------------------------------------------------------------------------- switching

void TabbedDialog::DisablePage(int index)
{
    if (index < 0 || size_t(index) >= pageFlags_.size())
        return;
    // Only switching to the page is refused; if it is the current one, it stays shown.
    pageFlags_[size_t(index)] |= 1;
    if (IsWindow())
        invalidateTabBand();
}

bool TabbedDialog::isPageDisabled(int index) const
{
    return index >= 0 && size_t(index) < pageFlags_.size() && (pageFlags_[size_t(index)] & 1);
}

void TabbedDialog::SelectPage(int index)
{
    if (!initialised_ || index < 0 || index >= pageCount() || index == current_)
        return;
    switchTo(index);
}

void TabbedDialog::NextPage()
{
    if (!initialised_ || pageCount() == 0)
        return;
    // Wraps round: with three pages, 2 leads to (2 + 1) % 3 = 0. A disabled page is not skipped;
    // switchTo beeps and the current page stays.
    switchTo((current_ + 1) % pageCount());
}

void TabbedDialog::PreviousPage()
{
    if (!initialised_ || pageCount() == 0)
        return;
    switchTo(current_ == 0 ? pageCount() - 1 : current_ - 1);
}

void TabbedDialog::switchTo(int index)
{
    if (index == current_)
        return;
    if (isPageDisabled(index)) {
        MessageBeep(MB_OK);
        return;
    }
    // Both refusals come before any change, and CanChangePage still sees the old page as the
    // current one.
    if (!CanChangePage(index, pageTitle(index)))
        return;
    switching_ = true;
    showPage(index);
    previous_ = current_;
    current_ = index;
    // The rows are turned before the repaint and before the focus window is placed, since both
    // take positions from tabSlots.
    rotateRowsToCurrent();
    invalidateTabBand();
    // PageHidden runs when current_ already names the new page. The old page's controls still
    // exist, so their contents can be read.
    if (previous_ >= 0)
        PageHidden(previous_, pageTitle(previous_));
    switching_ = false;
    if (focusWindow_ && focusWindow_->IsWindow()) {
        placeFocusWindow();
        focusWindow_->SetFocus();
        focusWindow_->Invalidate(FALSE);
    }
    PageShown(current_, pageTitle(current_));
}

int TabbedDialog::rowOfTab(int tab) const
{
    // The starts rise, so the last one not above the tab wins: with 0, 4 and 8, tab 5 is in row 1.
    int row = 0;
    for (int r = 0; r < rows(); ++r)
        if (rowStarts_[size_t(r)] <= tab)
            row = r;
    return row;
}

void TabbedDialog::rotateRowsToCurrent()
{
    if (rowOrder_.empty())
        return;
    // Rotation keeps the rows' cyclic order: bringing row 2 forward turns 0, 1, 2 into 2, 0, 1.
    // The turn count ends the loop even if the row is not found.
    const int row = rowOfTab(current_);
    for (size_t turns = 0; turns < rowOrder_.size() && rowOrder_.front() != row; ++turns)
        std::rotate(rowOrder_.begin(), rowOrder_.begin() + 1, rowOrder_.end());
}

void TabbedDialog::invalidateTabBand()
{
    RECT band;
    // Covers the tabs, the page frame and the offset edges on the right; the topmost outline
    // starts one pixel below band.top. With a single page the controls do not change, so the area
    // ends 6 pixels into the page.
    band.left = pageArea_.left - 2;
    band.right = pageArea_.right + rows() * kRowOffset;
    band.top = pageArea_.top - rows() * (textHeight_ + 6);
    band.bottom = singlePage_ ? pageArea_.top + 6 : pageArea_.bottom + 2;
    InvalidateRect(&band, TRUE);
}

void TabbedDialog::setStripFocused(bool focused)
{
    // Called by the focus window; hookKey reads the flag to decide whether arrows and letters
    // belong to the tabs.
    stripFocused_ = focused;
    if (focusWindow_ && focusWindow_->IsWindow())
        focusWindow_->Invalidate(FALSE);
}

Window *TabbedDialog::focusWindow() const { return focusWindow_.get(); }

// ---------------------------------------------------------------------------- geometry

std::vector<TabbedDialog::TabSlot> TabbedDialog::tabSlots() const
{
    std::vector<TabSlot> tabs;
    for (int k = 0; k < int(rowOrder_.size()); ++k) {
        const int row = rowOrder_[size_t(k)];
        const int first = rowStarts_[size_t(row)];
        const int end = row + 1 < rows() ? rowStarts_[size_t(row) + 1] : pageCount();
        // With a page top of 100 and a text height of 13, the front row's text starts at 84 and
        // its outline ends at 84 + 16 = 100, on the page edge. The next row's text starts at 65,
        // and its tabs lie kRowOffset further right.
        const int textTop = pageArea_.top - (textHeight_ + 3) - k * (textHeight_ + 6);
        int x = pageArea_.left + gap_ / 2 + kRowOffset * k;
        for (int i = first; i < end; ++i) {
            TabSlot slot;
            slot.page = i;
            slot.displayRow = k;
            slot.tab = RECT{x, textTop - 2, x + tabWidth_, textTop + textHeight_ + 3};
            // The hit area takes in the gap around the tab, so neighbours in a row meet without a
            // dead strip.
            slot.hit = RECT{x - gap_ / 2, textTop, x - gap_ / 2 + tabWidth_ + gap_, textTop + textHeight_ + 3};
            slot.text = RECT{x, textTop, x + tabWidth_, textTop + textHeight_ + 3};
            tabs.push_back(slot);
            x += tabWidth_ + gap_;
        }
    }
    return tabs;
}

int TabbedDialog::pageAtPoint(int x, int y) const
{
    for (const TabSlot &slot : tabSlots())
        if (slot.hit.PtIn(POINT{x, y}))
            return slot.page;
    return -1;
}

void TabbedDialog::placeFocusWindow()
{
    if (!focusWindow_ || !focusWindow_->IsWindow())
        return;
    for (const TabSlot &slot : tabSlots()) {
        if (slot.page != current_)
            continue;
        RECT r = slot.hit;
        r.left += 3;
        r.right -= 3;
        r.top -= 4;
        r.bottom += 3;
        RECT now;
        focusWindow_->GetWindowRect(&now);
        ScreenToClient(&now);
        // OnPaint calls this too, and a needless move with repainting from there could set off the
        // next paint.
        if (now != r)
            focusWindow_->MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
        return;
    }
}

// ---------------------------------------------------------------------------- handlers

void TabbedDialog::OnLButtonDown(UINT, int x, int y)
{
    const int index = pageAtPoint(x, y);
    if (index < 0 || index == current_)
        return;
    switchTo(index);
}

void TabbedDialog::OnOK()
{
    // The current page is told first, while its controls can still be read; only then does the
    // base class handle OK.
    PageHidden(current_, pageTitle(current_));
    Dialog::OnOK();
}

// Unlike OnOK, this does not call PageHidden for the current page.
void TabbedDialog::OnCancel() { Dialog::OnCancel(); }

LRESULT TabbedDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        // Unregistering first keeps hookKey from finding a dialog that is being taken apart. The
        // page controls and the focus window go before the base class handles the message.
        dialogMap().erase(this);
        destroyPages();
        if (focusWindow_ && focusWindow_->IsWindow())
            focusWindow_->DestroyWindow();
        initialised_ = false;
    }
    return Dialog::WindowProc(message, wParam, lParam);
}

void TabbedDialog::drawTabOutline(DeviceContext &dc, const TabSlot &slot, bool current)
{
    Pen black(PS_SOLID, 1, RGB(0, 0, 0));
    Pen white(PS_SOLID, 1, RGB(255, 255, 255));
    Pen shadow(PS_SOLID, 1, kShadow);
    const RECT &t = slot.tab;
    const int cut = cornerStyle_ == 0 ? kCornerCut : 0;
    // The current tab's sides run one pixel further down, into the page's top edge.
    const int bottom = t.bottom + (current ? 1 : 0);

    Pen *old = dc.SelectObject(&black);
    dc.MoveTo(t.left, bottom);
    dc.LineTo(t.left, t.top + cut);
    dc.LineTo(t.left + cut, t.top);
    dc.LineTo(t.right - cut, t.top);
    dc.LineTo(t.right, t.top + cut);
    dc.LineTo(t.right, bottom);

    const int highlights = current ? 2 : 1;
    dc.SelectObject(&white);
    for (int i = 1; i <= highlights; ++i) {
        dc.MoveTo(t.left + i, bottom);
        // With a cut, the highlight runs parallel to the slanted corner. Without one, adding i
        // starts it at the inner corner, so it does not cross the black outline.
        dc.LineTo(t.left + i, t.top + cut + (cut ? 0 : i));
        dc.LineTo(t.left + cut + (cut ? 0 : i), t.top + i);
        dc.LineTo(t.right - cut, t.top + i);
    }
    dc.SelectObject(&shadow);
    dc.MoveTo(t.right - 1, t.top + cut + (cut ? 0 : 1));
    dc.LineTo(t.right - 1, bottom);
    // The local pens are destroyed on return and must not be selected then.
    dc.SelectObject(old);
}

void TabbedDialog::drawPageFrame(DeviceContext &dc, const std::vector<TabSlot> &tabs)
{
    Pen black(PS_SOLID, 1, RGB(0, 0, 0));
    Pen white(PS_SOLID, 1, RGB(255, 255, 255));
    Pen shadow(PS_SOLID, 1, kShadow);
    const RECT &p = pageArea_;
    Pen *old = dc.SelectObject(&black);
    dc.MoveTo(p.left, p.top);
    dc.LineTo(p.right - 1, p.top);
    dc.LineTo(p.right - 1, p.bottom - 1);
    dc.LineTo(p.left, p.bottom - 1);
    dc.LineTo(p.left, p.top);
    // Each row behind the first gets the right edge of its own sheet, 8 pixels further right and
    // ending 8 pixels higher: for k = 1 at p.right + 7 down to p.bottom - 9, for k = 2 at p.right
    // + 15 down to p.bottom - 17.
    for (int k = 1; k < rows(); ++k) {
        const int x = p.right - 1 + kRowOffset * k;
        const int rowBottom = p.top - k * (textHeight_ + 6);
        dc.SelectObject(&black);
        dc.MoveTo(x, rowBottom);
        dc.LineTo(x, p.bottom - 1 - kRowOffset * (k - 1) - kRowOffset);
        dc.LineTo(x - kRowOffset, p.bottom - 1 - kRowOffset * (k - 1) - kRowOffset);
        dc.SelectObject(&shadow);
        dc.MoveTo(x - 1, rowBottom + 1);
        dc.LineTo(x - 1, p.bottom - 2 - kRowOffset * k);
    }
    dc.SelectObject(&white);
    for (int i = 1; i <= 2; ++i) {
        dc.MoveTo(p.left + i, p.bottom - 1 - i);
        dc.LineTo(p.left + i, p.top + i);
        dc.LineTo(p.right - 1 - i, p.top + i);
    }
    dc.SelectObject(&shadow);
    for (int i = 1; i <= 2; ++i) {
        dc.MoveTo(p.left + i, p.bottom - 1 - i);
        dc.LineTo(p.right - 1 - i, p.bottom - 1 - i);
        dc.LineTo(p.right - 1 - i, p.top + i);
    }
    // The first row may stop short of the frame's end: the top edge goes on alone.
    int rowEnd = p.left;
    for (const TabSlot &slot : tabs)
        if (slot.displayRow == 0)
            rowEnd = std::max<int>(rowEnd, slot.tab.right + 1);
    if (rowEnd < p.right - 1) {
        dc.SelectObject(&black);
        dc.MoveTo(rowEnd, p.top);
        dc.LineTo(p.right, p.top);
        dc.SelectObject(&white);
        dc.MoveTo(rowEnd, p.top + 1);
        dc.LineTo(p.right - 1, p.top + 1);
    }
    // The current tab is joined to its page.
    for (const TabSlot &slot : tabs)
        if (slot.page == current_ && slot.displayRow == 0) {
            // Comes last because it paints over the black line between the tab's sides, which was
            // drawn with the frame above.
            const RECT joint{slot.tab.left + 1, p.top, slot.tab.right, p.top + 1};
            dc.FillSolidRect(joint, GetSysColor(COLOR_BTNFACE));
        }
    dc.SelectObject(old);
}

void TabbedDialog::OnPaint()
{
    // Made even when nothing is drawn, since it marks the window as painted; otherwise WM_PAINT
    // would keep coming.
    PaintDC dc(this);
    if (!initialised_)
        return;
    const std::vector<TabSlot> tabs = tabSlots();
    dc.SetBkMode(TRANSPARENT);
    Font *oldFont = dc.currentFont();
    for (const TabSlot &slot : tabs) {
        const bool current = slot.page == current_;
        // Later tests win: a disabled tab is grey even if it is the current one, the current tab's
        // colour beats the tab's own, and 0 in currentTabColor_ means none was given.
        COLORREF colour = GetSysColor(COLOR_WINDOWTEXT);
        if (size_t(slot.page) < colours_.size())
            colour = colours_[size_t(slot.page)];
        if (current && currentTabColor_ != 0)
            colour = currentTabColor_;
        if (isPageDisabled(slot.page))
            colour = kDisabledText;
        dc.SelectObject(const_cast<Font *>(current ? boldFont_ : normalFont_));
        dc.SetTextColor(colour);
        RECT text = slot.text;
        if (size_t(slot.page) < images_.size() && !images_[size_t(slot.page)].isNull()) {
            const QImage &image = images_[size_t(slot.page)];
            // Declared before the memory context, so the context is destroyed first and the bitmap
            // is no longer selected when it goes.
            Bitmap bitmap;
            if (bitmap.CreateFromImage(image)) {
                DeviceContext memory;
                memory.CreateCompatibleDC(&dc);
                memory.SelectObject(&bitmap);
                dc.BitBlt(text.left + 2, text.top, image.width(), image.height(), &memory, 0, 0, SRCCOPY);
            }
            text.left += image.width() + 5;
        }
        dc.DrawText(pageTitle(slot.page), &text, DT_CENTER | DT_SINGLELINE | DT_TOP | DT_NOPREFIX);
        drawTabOutline(dc, slot, current);
    }
    dc.SelectObject(oldFont);
    drawPageFrame(dc, tabs);
    // The focus window copies its background from the dialog, so it is repainted after the tabs
    // have been drawn.
    placeFocusWindow();
    if (focusWindow_ && focusWindow_->IsWindow())
        focusWindow_->Invalidate(FALSE);
}

// ---------------------------------------------------------------------------- keyboard hook

TabbedDialog *TabbedDialog::fromWindow(const Window *window)
{
    if (!window)
        return nullptr;
    auto it = dialogMap().find(window);
    return it == dialogMap().end() ? nullptr : it->second;
}

// Bit 30 of lParam marks a key that was already down and bit 31 a release, so any value from
// 0x40000000 up is not a first press. Returning false leaves the key to the window that has the
// focus.
bool TabbedDialog::hookKey(WPARAM vk, LPARAM lParam)
{
    // Presses only: no repeats, no releases.
    if (uint32_t(lParam) >= 0x40000000u)
        return false;
    if (!((vk >= 8 && vk <= 99) || vk == WPARAM(VK_RETURN)))
        return false;
    TabbedDialog *dialog = fromWindow(Window::GetActiveWindow());
    if (!dialog)
        dialog = fromWindow(Window::GetForegroundWindow());
    // A dialog that has ended but is not yet destroyed is still in the map, so hasEnded is asked
    // as well.
    if (!dialog || !dialog->initialised_ || dialog->hasEnded())
        return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool alt = (uint32_t(lParam) & (1u << 29)) || GetKeyState(VK_MENU) < 0;

    if (vk == WPARAM(VK_ESCAPE)) {
        dialog->OnCancel();
        return true;
    }
    if (vk == WPARAM(VK_TAB) && ctrl) {
        if (shift)
            dialog->PreviousPage();
        else
            dialog->NextPage();
        return true;
    }
    // Ctrl+Tab and Esc work from anywhere in the dialog. The keys below count only while the strip
    // has the focus, so arrows and letters typed into a page's controls reach them.
    if (alt || ctrl || !dialog->stripFocused_)
        return false;
    if (vk == WPARAM(VK_LEFT) || vk == WPARAM(VK_UP)) {
        dialog->PreviousPage();
        return true;
    }
    if (vk == WPARAM(VK_RIGHT) || vk == WPARAM(VK_DOWN)) {
        dialog->NextPage();
        return true;
    }
    // The virtual-key code of a letter is its capital, so both cases are compared with the title.
    const QChar typed{char16_t(vk)};
    const QChar lower = typed.toLower();
    const int count = dialog->pageCount();
    // Starts after the current tab and comes back to it last, so pressing S again walks through
    // the titles that share it: with Save, Size and Other it goes from 0 to 1 and back to 0. With
    // no pages the loop does not run, which keeps % count from dividing by zero.
    for (int step = 1; step <= count; ++step) {
        const int index = (dialog->current_ + step) % count;
        const QString title = dialog->pageTitle(index);
        if (!title.isEmpty() && (title[0] == typed || title[0] == lower)) {
            dialog->SelectPage(index);
            return true;
        }
    }
    return false;
}

void InstallTabKeyHook()
{
    if (tabKeyHook)
        return;
    tabKeyHook = SetWindowsHookEx(WH_KEYBOARD, [](int code, WPARAM vk, LPARAM lParam) -> LRESULT {
        // Returning 1 swallows the key; a negative code must be passed on unhandled.
        if (code >= 0 && TabbedDialog::hookKey(vk, lParam))
            return 1;
        return CallNextHookEx(tabKeyHook, code, vk, lParam);
    });
    if (!tabKeyHook)
        MessageBox(nullptr, QStringLiteral("TabKey Hook Failed Init"), QStringLiteral("QorTABS"), MB_OK);
}

void RemoveTabKeyHook()
{
    if (tabKeyHook)
        UnhookWindowsHookEx(tabKeyHook);
    // Clearing the handle lets the hook be installed again and makes a second removal do nothing.
    tabKeyHook = 0;
}
