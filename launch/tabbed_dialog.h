#pragma once
// A dialog with its own folder tabs, in one or more stacked rows above a page area. Each page is
// a dialog template named by resource name whose controls are made inside this one dialog, at
// the place of the frame control, and shown or hidden as the user switches pages, so that what
// was typed on a page survives switching. The keyboard switches pages through a thread keyboard
// hook (Ctrl+Tab, Ctrl+Shift+Tab, Esc; arrows and first letters while the tab strip has the
// focus); a small child window carries the tab strip's focus and draws its focus rectangle.
#include "platform/gdi/font.h"
#include "platform/res/resource_script.h"
#include "platform/ui/dialog.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TabFocusWindow;

class TabbedDialog : public platform::Dialog {
public:
    // Fonts given as null in Setup are derived from the dialog's font.
    static constexpr int kMaxTabsPerRow = 32000;
    static constexpr int kRowOffset = 8;

    TabbedDialog(const platform::ResId &templateId, platform::Window *parent, int initialPage = 0,
                 BOOL singlePage = FALSE, int cornerStyle = 0, BOOL keepPositions = FALSE);
    TabbedDialog(const platform::DialogTemplate &tmpl, platform::Window *parent, int initialPage = 0,
                 BOOL singlePage = FALSE, int cornerStyle = 0, BOOL keepPositions = FALSE);
    ~TabbedDialog() override;

    // Called after a page has become the current one.
    virtual void PageShown(int index, const QString &title) {}
    // Called for the page that stops being current, and for the current page on OK.
    virtual void PageHidden(int index, const QString &title) {}
    // Non-zero allows leaving the current page for page index.
    virtual BOOL CanChangePage(int index, const QString &title) { return TRUE; }

    // Called by the derived dialog before its base OnInitDialog. initialPage -1 is the first
    // page; a page past the last is the last. images and colours may be null.
    void Setup(const QStringList &titles, const QStringList &pageNames, int frameId, int initialPage = -1,
               const std::vector<QImage> *images = nullptr, const std::vector<COLORREF> *colours = nullptr,
               const platform::Font *normalFont = nullptr, const platform::Font *boldFont = nullptr,
               const platform::Font *thirdFont = nullptr, COLORREF currentTabColor = 0,
               int maxTabsPerRow = kMaxTabsPerRow);
    // Where the page templates are looked up (default: the program's own resources).
    void setPageTemplates(const platform::ResourceScript *script) { pageScript_ = script; }

    // A disabled tab is drawn grey and beeps when chosen.
    void DisablePage(int index);
    bool isPageDisabled(int index) const;
    void NextPage();
    void PreviousPage();
    // Selects page index as a click on its tab would (the beep and CanChangePage included).
    void SelectPage(int index);

    int currentPage() const { return current_; }
    int previousPage() const { return previous_; }
    int pageCount() const { return int(titles_.size()); }
    QString pageTitle(int index) const { return index >= 0 && index < titles_.size() ? titles_[index] : QString(); }
    // The controls of a page that exists (empty for a page whose template was missing).
    std::vector<platform::Control *> pageControls(int index) const;
    bool hasPage(int index) const;

    // ---------------------------------------------------------------- tab geometry
    int rows() const { return int(rowStarts_.size()); }
    int tabsInFirstRow() const { return tabsPerRow_; }
    int tabWidth() const { return tabWidth_; }
    int gap() const { return gap_; }
    int textHeight() const { return textHeight_; }
    RECT pageArea() const { return pageArea_; }
    // The row numbers (in tab order: row 0 holds the first tabs) from the one nearest the page.
    const std::vector<int> &rowOrder() const { return rowOrder_; }
    struct TabSlot {
        int page = 0;
        int displayRow = 0;   // 0: the row touching the page area
        RECT hit;             // where a click selects it
        RECT tab;             // the outline
        RECT text;            // where the title is drawn
    };
    // Every tab as it is drawn now.
    std::vector<TabSlot> tabSlots() const;
    // The page whose tab holds the point (client coordinates), or -1.
    int pageAtPoint(int x, int y) const;
    bool tabStripFocused() const { return stripFocused_; }
    platform::Window *focusWindow() const;
    // The font of the tabs and of the current tab.
    const platform::Font *tabFont() const { return normalFont_; }
    const platform::Font *currentTabFont() const { return boldFont_; }

    // ---------------------------------------------------------------- handlers
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The registered dialog that a window is, or null.
    static TabbedDialog *fromWindow(const platform::Window *window);
    // The keyboard hook's work for one key: true when it was consumed.
    static bool hookKey(WPARAM vk, LPARAM lParam);

    // WM_COMMAND notification sent with control id 0xFFFF when a page's controls were made.
    static constexpr WORD kPageCreatedNotification = 0x734;

private:
    friend class TabFocusWindow;
    struct Page {
        QString name;
        int index = 0;
        unsigned flags = 0;
        platform::DialogTemplate tmpl;
        std::vector<platform::Control *> controls;
        bool created = false;
    };

    void init(int initialPage, BOOL singlePage, int cornerStyle, BOOL keepPositions);
    void makeFonts();
    void measureAndLayoutRows();
    void growDialog();
    void addPage(int index);
    void createPageControls(Page &page);
    void showPage(int index);
    void hidePageControls(Page &page);
    void showPageControls(Page &page);
    Page *page(int index);
    const Page *page(int index) const;
    void rotateRowsToCurrent();
    int rowOfTab(int tab) const;
    void invalidateTabBand();
    void switchTo(int index);
    void destroyPages();
    void placeFocusWindow();
    void drawTabOutline(platform::DeviceContext &dc, const TabSlot &slot, bool current);
    void drawPageFrame(platform::DeviceContext &dc, const std::vector<TabSlot> &tabs);
    void setStripFocused(bool focused);

    QStringList titles_;
    QStringList pageNames_;
    int frameId_ = 0;
    int current_ = 0;
    int previous_ = -1;
    int requestedPage_ = 0;
    std::vector<QImage> images_;
    std::vector<COLORREF> colours_;
    platform::Font ownNormal_, ownBold_, ownThird_;
    const platform::Font *normalFont_ = nullptr;
    const platform::Font *boldFont_ = nullptr;
    const platform::Font *thirdFont_ = nullptr;
    const platform::Font *givenNormal_ = nullptr;
    const platform::Font *givenBold_ = nullptr;
    const platform::Font *givenThird_ = nullptr;
    COLORREF currentTabColor_ = 0;
    int maxTabsPerRow_ = kMaxTabsPerRow;
    bool singlePage_ = false;
    int cornerStyle_ = 0;
    bool keepPositions_ = false;
    std::vector<uint16_t> pageFlags_;
    std::vector<int> rowStarts_;   // first tab of each row, in tab order
    std::vector<int> rowOrder_;    // rows from the one nearest the page
    int tabsPerRow_ = 0;
    int gap_ = 0;
    int textHeight_ = 0;
    int tabWidth_ = 0;
    RECT pageArea_;
    bool stripFocused_ = false;
    bool switching_ = false;
    bool initialised_ = false;
    std::unique_ptr<TabFocusWindow> focusWindow_;
    std::vector<Page> pages_;
    int shownPage_ = -1;
    const platform::ResourceScript *pageScript_ = nullptr;
};

// The Tab-key hook of the tabbed dialogs, installed for the user-interface thread at start-up
// and removed at exit. A failure to install is told to the user.
void InstallTabKeyHook();
void RemoveTabKeyHook();
