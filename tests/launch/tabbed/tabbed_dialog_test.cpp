// The tabbed dialog frame on real windows: rows of tabs and their hit rectangles, pages whose
// controls are shown and hidden, the order of the page calls, and switching by mouse and by
// real key events through the Tab-key hook.
#include "launch/tabbed_dialog.h"
#include "platform/gdi/device_context.h"
#include "platform/ui/message_beep.h"
#include "platform/ui/window.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Each test builds a TestDialog from one of the DIALOG templates below and passes run() a lambda
// with its checks. run() queues that lambda with the scripted responder and enters DoModal, so the
// checks execute while the modal dialog is alive. TestDialog hands its titles and page names to
// Setup during initialisation, then logs each page call, each CanChangePage question and each
// command, and the tests compare those logs with the order they expect. The fixture puts in the
// Tab-key hook and a counting beeper before each test and takes both out afterwards. Geometry is
// checked against the dialog's own text height, gap and row count, so the expected values follow
// the font in use.
const char kScript[] = R"(
100 DIALOG 0, 0, 200, 130
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Tabs"
FONT 8, "MS Sans Serif"
BEGIN
    GROUPBOX        "", 1385, 7, 7, 186, 90
    DEFPUSHBUTTON   "OK", 1, 90, 107, 50, 14
    PUSHBUTTON      "Cancel", 2, 143, 107, 50, 14
    PUSHBUTTON      "Above", 3, 7, 1, 20, 5
END

101 DIALOG 0, 0, 120, 130
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Narrow"
FONT 8, "MS Sans Serif"
BEGIN
    GROUPBOX        "", 1385, 7, 7, 106, 90
    DEFPUSHBUTTON   "OK", 1, 60, 107, 50, 14
END

PAGE-A DIALOG 0, 0, 186, 90
STYLE DS_CONTROL | WS_CHILD
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        2001, 7, 7, 100, 12, ES_AUTOHSCROLL
    PUSHBUTTON      "&Browse", 2002, 110, 6, 50, 14
END

PAGE-B DIALOG 0, 0, 186, 90
STYLE DS_CONTROL | WS_CHILD
FONT 8, "MS Sans Serif"
BEGIN
    PUSHBUTTON      "&Browse", 2102, 110, 6, 50, 14
    AUTOCHECKBOX    "Option", 2103, 7, 30, 80, 10, WS_TABSTOP
END

PAGE-C DIALOG 0, 0, 186, 90
STYLE DS_CONTROL | WS_CHILD
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Third page", 2201, 7, 7, 100, 10
END
)";

// Parses the script on first use and returns the same object from then on, so the address given to
// setPageTemplates stays valid for the whole run.
const ResourceScript &script()
{
    static const ResourceScript parsed = [] {
        ResourceError error;
        auto s = ResourceScript::parse(QByteArray(kScript), &error);
        if (!s)
            ADD_FAILURE() << "test script line " << error.line << ": " << error.message.toStdString();
        // A script that does not parse records a failure and becomes an empty one; the dialog
        // lookup in SetUp then stops each test.
        return s ? *s : ResourceScript{};
    }();
    return parsed;
}

// Runs the event loop in slices of up to 20 ms until the condition holds or the time is up. The
// condition is tested before the clock, so one that already holds returns true without handling an
// event, and one that came true in the last slice still counts.
bool waitFor(const std::function<bool()> &condition, int ms = 2000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class TestDialog : public TabbedDialog {
public:
    // The titles and page names are kept in members because Setup needs them only in OnInitDialog,
    // once DoModal has created the window. The page templates must be known by then too, so they
    // are set here.
    TestDialog(int id, QStringList titles, QStringList pages, int initial = -1, BOOL singlePage = FALSE)
        : TabbedDialog(*script().dialog(ResId::of(id)), nullptr, 0, singlePage), titles_(std::move(titles)),
          pages_(std::move(pages)), initial_(initial)
    {
        setPageTemplates(&script());
    }

    BOOL OnInitDialog() override
    {
        // 1385 is the GROUPBOX in dialogs 100 and 101 that marks where the tabs and pages go. The
        // disabled list is read once, here, so a test must fill it before calling run().
        Setup(titles_, pages_, 1385, initial_);
        for (int page : disabled)
            DisablePage(page);
        return TabbedDialog::OnInitDialog();
    }
    void PageShown(int index, const QString &title) override
    {
        // One log serves both shown and hidden calls, so a comparison checks their order as well
        // as their number. An entry reads like "shown 0 Alpha".
        calls.push_back("shown " + std::to_string(index) + " " + title.toStdString());
    }
    void PageHidden(int index, const QString &title) override
    {
        calls.push_back("hidden " + std::to_string(index) + " " + title.toStdString());
        // Reads the edit from inside the callback, which captures the text a page would find there
        // at the moment it is left. The null check covers a dialog in which page 0 has no such
        // control.
        if (index == 0 && GetDlgItem(2001))
            editSeenOnHide = GetDlgItemText(2001);
    }
    BOOL CanChangePage(int index, const QString &) override
    {
        // The question is logged before it is answered, so a refused switch appears in the list as
        // well.
        asked.push_back(index);
        return refuse == index ? FALSE : TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Logged ahead of the base handler, so a command that ends the dialog is recorded too.
        commands.push_back(wParam);
        return TabbedDialog::OnCommand(wParam, lParam);
    }

    std::vector<int> disabled;
    // The page CanChangePage turns down; -1 matches no page, so by default every switch is
    // allowed.
    int refuse = -1;
    std::vector<std::string> calls;
    std::vector<int> asked;
    std::vector<WPARAM> commands;
    QString editSeenOnHide;

private:
    QStringList titles_, pages_;
    int initial_;
};

class Tabbed : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The TestDialog constructor dereferences this lookup, so a missing template has to stop
        // the test before a dialog is built.
        ASSERT_NE(script().dialog(ResId::of(100)), nullptr);
        // The beeper captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed.
        previousBeeper = setBeeper([this](UINT) { ++beeps; });
        InstallTabKeyHook();
    }
    void TearDown() override
    {
        RemoveTabKeyHook();
        setBeeper(previousBeeper);
    }

    // Runs the dialog with act on it once it is initialised and active.
    int run(TestDialog &dialog, const std::function<void(TestDialog &)> &act)
    {
        // The lambda refers to act by reference, which holds because DoModal runs inside this
        // call. The cast relies on the dialog shown being the TestDialog passed to run().
        responder.answerDialog([&](Dialog &d) {
            d.SetForegroundWindow();
            // Key events go where the focus is, so the dialog has to be in front before act
            // starts. The lambda returns a value, which rules out an ASSERT here.
            EXPECT_TRUE(waitFor([&] { return Window::GetForegroundWindow() == &d; }));
            act(static_cast<TestDialog &>(d));
            // Ends a dialog that act left open. Where act has already ended it with OK or Esc, the
            // tests expect that earlier result from DoModal, not IDABORT.
            return IDABORT;
        });
        return dialog.DoModal();
    }

    // Presses the left button in the middle of a page's tab. The tab is looked up by page number
    // and not by position, because a switch can move the rows. The message goes straight to the
    // dialog, so its effects can be checked as soon as this returns.
    static void click(TestDialog &d, int page)
    {
        for (const auto &slot : d.tabSlots())
            if (slot.page == page) {
                const int x = (slot.hit.left + slot.hit.right) / 2;
                const int y = (slot.hit.top + slot.hit.bottom) / 2;
                d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
                // Leaves the loop right after the message, since the switch may have changed the
                // slots being walked.
                return;
            }
        ADD_FAILURE() << "no tab for page " << page;
    }

    static void key(TestDialog &d, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The key is pressed and released on the top-level window, not on a chosen control, so it
        // reaches whatever has the focus just as real typing would.
        QTest::keyClick(d.widget()->windowHandle(), k, mods);
    }

    // True only if the page has controls and each one is both visible and enabled. A page without
    // controls counts as not shown, so the check cannot pass on an empty list.
    static bool shown(TestDialog &d, int page)
    {
        const auto controls = d.pageControls(page);
        if (controls.empty())
            return false;
        for (Control *c : controls)
            if (!c->IsWindowVisible() || !c->IsWindowEnabled())
                return false;
        return true;
    }
    // Looks at visibility alone, which suits pages that were never shown. A page without controls
    // counts as hidden.
    static bool hidden(TestDialog &d, int page)
    {
        for (Control *c : d.pageControls(page))
            if (c->IsWindowVisible())
                return false;
        return true;
    }
    // A page that was shown and left: hidden and disabled.
    static bool leftBehind(TestDialog &d, int page)
    {
        for (Control *c : d.pageControls(page))
            if (c->IsWindowVisible() || c->IsWindowEnabled())
                return false;
        return hidden(d, page);
    }

    TempEnv env;
    ScriptedResponder responder;
    Beeper previousBeeper;
    int beeps = 0;
};

const QStringList kTitles{"Alpha", "Beta", "Gamma"};
const QStringList kPages{"PAGE-A", "PAGE-B", "PAGE-C"};

TEST_F(Tabbed, ThreeTitlesGiveOneRowOfEqualTabsFillingTheFrameAndTheDialogGrowsByTheBand)
{
    // The frame takes the pages' 186 by 90 units, and three short titles fit side by side in it.
    TestDialog dialog(100, kTitles, kPages);
    RECT before{};
    run(dialog, [&](TestDialog &d) {
        EXPECT_EQ(d.rows(), 1);
        EXPECT_EQ(d.tabsInFirstRow(), 3);
        const RECT area = d.pageArea();
        const auto tabs = d.tabSlots();
        ASSERT_EQ(tabs.size(), 3u);
        for (const auto &slot : tabs) {
            EXPECT_EQ(slot.tab.Width(), d.tabWidth());
            EXPECT_EQ(slot.displayRow, 0);
            EXPECT_EQ(slot.hit.bottom, area.top);
            EXPECT_EQ(slot.hit.Height(), d.textHeight() + 3);
        }
        EXPECT_EQ(tabs[0].hit.left, area.left);
        // The hit rectangles tile the row from the frame's left end to its right end.
        EXPECT_EQ(tabs[1].hit.left, tabs[0].hit.right);
        EXPECT_EQ(tabs[2].hit.left, tabs[1].hit.right);
        // Only near the right end: the division in the tab width drops up to 2 pixels, and the
        // gaps and borders take a few more.
        EXPECT_NEAR(tabs[2].hit.right, area.right, d.gap() + 3);
        // A gap is left at each end, the rest is shared by three, and one pixel is taken off. For
        // an area 400 wide with a gap of 4, that is (400 - 8) / 3 = 130, so each tab is 129 wide.
        EXPECT_EQ(d.tabWidth(), (area.Width() - 2 * d.gap()) / 3 - 1);

        // The frame control is hidden; what lay at or below its top moved down by the band,
        // what lay above it stayed.
        const int band = d.rows() * (d.textHeight() + 6) + 6;
        EXPECT_FALSE(d.GetDlgItem(1385)->IsWindowVisible());
        RECT ok = {};
        d.GetDlgItem(IDOK)->GetClientRect(&ok);
        // The script gives position and size, a RECT gives edges: 90 + 50 = 140 and 107 + 14 =
        // 121. MapDialogRect then turns dialog units into pixels.
        const RECT okTemplate{90, 107, 140, 121};
        RECT mapped = okTemplate;
        d.MapDialogRect(&mapped);
        EXPECT_EQ(d.GetDlgItem(IDOK)->geometry().top(), mapped.top + band);
        // The "Above" button starts at 1, higher than the frame's top at 7, so the band must not
        // move it.
        RECT above{7, 1, 27, 6};
        d.MapDialogRect(&above);
        EXPECT_EQ(d.GetDlgItem(3)->geometry().top(), above.top);
        RECT client;
        d.GetClientRect(&client);
        RECT whole{0, 0, 200, 130};
        d.MapDialogRect(&whole);
        // Only the height grows with a single row; extra width comes with further rows.
        EXPECT_EQ(client.Height(), whole.Height() + band);
        EXPECT_EQ(client.Width(), whole.Width());

        // Hit-testing: each tab's middle selects its page, the page area none.
        for (const auto &slot : tabs)
            EXPECT_EQ(d.pageAtPoint((slot.hit.left + slot.hit.right) / 2, slot.hit.top + 1), slot.page);
        EXPECT_EQ(d.pageAtPoint(area.left + 5, area.top + 5), -1);
        // The hit rectangles start textHeight + 3 above the page area, so this point lies 7 pixels
        // over the tabs.
        EXPECT_EQ(d.pageAtPoint(area.left + 5, area.top - d.textHeight() - 10), -1);
    });
}

TEST_F(Tabbed, TitlesTooWideForOneRowGiveTwoRowsAndTheChosenBackRowComesForward)
{
    const QStringList titles{"A very long first title", "A very long second title", "Third long title",
                             "Fourth long title"};
    // The fourth tab uses PAGE-A's template a second time, so every tab has a page with controls.
    const QStringList pages{"PAGE-A", "PAGE-B", "PAGE-C", "PAGE-A"};
    TestDialog dialog(101, titles, pages);
    RECT template101{0, 0, 120, 130};
    run(dialog, [&](TestDialog &d) {
        // The row count depends on how wide the font draws the titles, so the checks below are
        // written in terms of rows() and not of exactly two.
        ASSERT_GE(d.rows(), 2);
        RECT client;
        d.GetClientRect(&client);
        RECT whole = template101;
        d.MapDialogRect(&whole);
        // Each row adds its text height plus 6, and the band has 6 more. With a text height of 13,
        // two rows give 2 * 19 + 6 = 44 pixels.
        const int band = d.rows() * (d.textHeight() + 6) + 6;
        EXPECT_EQ(client.Height(), whole.Height() + band);
        // The front row adds no width: two rows widen the dialog by one offset, three rows by two.
        EXPECT_EQ(client.Width(), whole.Width() + TabbedDialog::kRowOffset * (d.rows() - 1));

        // Rows behind the first are raised and shifted right by 8 pixels each.
        const auto tabs = d.tabSlots();
        int backPage = -1;
        RECT front{}, back{};
        for (const auto &slot : tabs) {
            // Takes the first tab of the front row and the first one met in the row behind it, so
            // the difference of their left edges is the row shift alone.
            if (slot.displayRow == 0 && slot.page == tabs.front().page)
                front = slot.hit;
            if (slot.displayRow == 1 && backPage < 0) {
                backPage = slot.page;
                back = slot.hit;
            }
        }
        ASSERT_GE(backPage, 0);
        EXPECT_EQ(back.left - front.left, TabbedDialog::kRowOffset);
        // The distance between rows equals the height each row adds to the band.
        EXPECT_EQ(front.top - back.top, d.textHeight() + 6);
        EXPECT_EQ(d.currentPage(), 0);

        click(d, backPage);
        EXPECT_EQ(d.currentPage(), backPage);
        // The rows turn: the chosen one comes forward, the first goes to the back.
        for (const auto &slot : d.tabSlots()) {
            if (slot.page == backPage)
                EXPECT_EQ(slot.displayRow, 0);
            // The rows rotate and do not swap: with three rows, bringing row 1 forward makes row 2
            // the new row 1 and sends row 0 to position 2.
            if (slot.page == 0)
                EXPECT_EQ(slot.displayRow, d.rows() - 1);
        }
        EXPECT_TRUE(shown(d, backPage));
    });
}

TEST_F(Tabbed, ClickingATabSwitchesPagesAndValuesSurviveTheSwitch)
{
    TestDialog dialog(100, kTitles, kPages);
    run(dialog, [&](TestDialog &d) {
        // The initial page is shown during initialisation, so its call is already in the log when
        // act starts.
        EXPECT_EQ(d.calls, (std::vector<std::string>{"shown 0 Alpha"}));
        EXPECT_TRUE(shown(d, 0));
        EXPECT_TRUE(hidden(d, 1));
        EXPECT_TRUE(hidden(d, 2));
        EXPECT_TRUE(d.tabStripFocused());
        // The ampersand matters: hiding a page rewrites the & in its button captions, and that
        // must not touch what the user typed in an edit.
        d.SetDlgItemText(2001, "typed & kept");

        click(d, 1);
        EXPECT_EQ(d.currentPage(), 1);
        EXPECT_EQ(d.previousPage(), 0);
        EXPECT_TRUE(leftBehind(d, 0));
        EXPECT_TRUE(shown(d, 1));
        EXPECT_EQ(d.calls, (std::vector<std::string>{"shown 0 Alpha", "hidden 0 Alpha", "shown 1 Beta"}));
        // A hidden page's edits keep the user's text as typed.
        EXPECT_EQ(d.editSeenOnHide, "typed & kept");

        // The current tab and the page area do nothing.
        click(d, 1);
        const RECT area = d.pageArea();
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(area.left + 10, area.top + 10));
        // Still the three calls from the first switch: neither click hid or showed a page.
        EXPECT_EQ(d.calls.size(), 3u);

        click(d, 0);
        EXPECT_EQ(d.GetDlgItemText(2001), "typed & kept");
        EXPECT_TRUE(shown(d, 0));
        EXPECT_TRUE(d.tabStripFocused());
        // The click on the current tab is missing here, because no switch was at stake and no
        // question was asked.
        EXPECT_EQ(d.asked, (std::vector<int>{1, 0}));

        // Each page announced its controls once, when the dialog was made.
        int announced = 0;
        // The announcement arrives as a command with 0xFFFF in place of a control id. Three pages
        // give three, and the switches above add none.
        for (WPARAM w : d.commands)
            announced += LOWORD(w) == 0xFFFF && HIWORD(w) == TabbedDialog::kPageCreatedNotification;
        EXPECT_EQ(announced, 3);
    });
}

TEST_F(Tabbed, OkHidesTheCurrentPageBeforeTheDialogEnds)
{
    TestDialog dialog(100, kTitles, kPages, 2);
    const int result = run(dialog, [&](TestDialog &d) {
        EXPECT_EQ(d.currentPage(), 2);
        // The same message a click on the OK button sends.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDOK);
    // The dialog object outlives DoModal, so its log can be read after the window has ended.
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"shown 2 Gamma", "hidden 2 Gamma"}));
}

TEST_F(Tabbed, AnInitialPagePastTheLastIsTheLast)
{
    // Pages count from 0, so 9 is past the end and is brought down to 2.
    TestDialog dialog(100, kTitles, kPages, 9);
    run(dialog, [&](TestDialog &d) {
        EXPECT_EQ(d.currentPage(), 2);
        EXPECT_TRUE(shown(d, 2));
    });
}

TEST_F(Tabbed, OnePageServesEveryTabOfASinglePageDialog)
{
    TestDialog dialog(100, kTitles, {"PAGE-A"}, 2, TRUE);
    run(dialog, [&](TestDialog &d) {
        EXPECT_EQ(d.currentPage(), 2) << "the initial tab is kept";
        // The only set of controls belongs to page 0, whichever tab is current, so page 0 is the
        // one to look at throughout.
        EXPECT_TRUE(shown(d, 0));
        EXPECT_FALSE(d.hasPage(1));
        EXPECT_FALSE(d.hasPage(2));
        // Starts from tab 2, so every click is a real switch. Three switches with a hidden and a
        // shown call each, plus the initial one, give the seven entries compared below.
        for (int page : {0, 1, 2}) {
            click(d, page);
            EXPECT_EQ(d.currentPage(), page);
            EXPECT_TRUE(shown(d, 0)) << "after switching to tab " << page;
        }
        EXPECT_EQ(d.calls, (std::vector<std::string>{"shown 2 Gamma", "hidden 2 Gamma", "shown 0 Alpha",
                                                     "hidden 0 Alpha", "shown 1 Beta", "hidden 1 Beta",
                                                     "shown 2 Gamma"}));
    });
}

TEST_F(Tabbed, ADisabledPageBeepsAndIsDrawnGreyAndARefusedSwitchStays)
{
    TestDialog dialog(100, kTitles, kPages);
    dialog.disabled = {1};
    run(dialog, [&](TestDialog &d) {
        // Has any pending painting done now, ahead of the pixel checks further down.
        d.UpdateWindow();
        click(d, 1);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(d.currentPage(), 0);
        EXPECT_TRUE(d.isPageDisabled(1));
        // The next tab after page 0 is the disabled page 1. The key beeps and stays, and does not
        // skip ahead to page 2.
        key(d, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(beeps, 2);
        EXPECT_EQ(d.currentPage(), 0);
        // A disabled page is turned away before CanChangePage is asked.
        EXPECT_TRUE(d.asked.empty());

        // The grey title of the disabled tab, the window-text colour of the others: the darkest
        // pixel inside each tab's outline.
        auto darkest = [&](RECT r) {
            // Cuts 6 pixels off the left and right, so a tab's dark border is not taken for its
            // text.
            r.Inflate(-6, 0);
            DeviceContext dc(d.surface());
            int least = 255;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    const COLORREF c = dc.GetPixel(x, y);
                    // The red part is enough to compare greys, whose three parts are equal.
                    least = std::min(least, int(GetRValue(c)));
                }
            return least;
        };
        for (const auto &slot : d.tabSlots()) {
            if (slot.page == 1) {
                // The lower bound tells the grey title from normal dark text, the upper one from a
                // tab with no text drawn at all.
                EXPECT_GE(darkest(slot.text), 70);
                EXPECT_LE(darkest(slot.text), 90);
            } else {
                EXPECT_LT(darkest(slot.text), 40) << slot.page;
            }
        }

        d.refuse = 2;
        click(d, 2);
        EXPECT_EQ(d.currentPage(), 0);
        // Page 2 is enabled, so this time the question is put. The refusal comes before anything
        // is hidden, which is why the call log still has one entry.
        EXPECT_EQ(d.asked, (std::vector<int>{2}));
        EXPECT_EQ(d.calls, (std::vector<std::string>{"shown 0 Alpha"}));
        EXPECT_TRUE(shown(d, 0));
    });
}

TEST_F(Tabbed, APageWithoutTemplateKeepsItsTabAndShowsNothing)
{
    TestDialog dialog(100, kTitles, {"PAGE-A", "NO-SUCH-PAGE", "PAGE-C"});
    run(dialog, [&](TestDialog &d) {
        // The missing page keeps its number, so PAGE-C stays page 2 and does not move up.
        EXPECT_FALSE(d.hasPage(1));
        EXPECT_EQ(d.tabSlots().size(), 3u);
        click(d, 1);
        EXPECT_EQ(d.currentPage(), 1);
        // The old page is hidden even though there are no controls to take its place.
        EXPECT_TRUE(hidden(d, 0));
        EXPECT_TRUE(hidden(d, 2));
        click(d, 2);
        EXPECT_TRUE(shown(d, 2));
    });
}

TEST_F(Tabbed, CtrlTabAndCtrlShiftTabWrapAround)
{
    TestDialog dialog(100, kTitles, kPages);
    run(dialog, [&](TestDialog &d) {
        // Wherever the focus is, even in an edit.
        d.GetDlgItem(2001)->SetFocus();
        // The focus change may need events to be handled, so the keys wait until the edit really
        // has it.
        ASSERT_TRUE(waitFor([&] { return d.GetDlgItem(2001)->HasFocus(); }));
        // Qt reports Tab with Shift held as Key_Backtab. Going back from page 0 wraps to 2, and
        // going forward from 2 wraps to 0.
        key(d, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(d.currentPage(), 2);
        key(d, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(d.currentPage(), 0);
        key(d, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(d.currentPage(), 1);
        EXPECT_EQ(d.calls, (std::vector<std::string>{"shown 0 Alpha", "hidden 0 Alpha", "shown 2 Gamma",
                                                     "hidden 2 Gamma", "shown 0 Alpha", "hidden 0 Alpha",
                                                     "shown 1 Beta"}));
    });
}

TEST_F(Tabbed, ArrowsAndFirstLettersSwitchOnlyWhileTheTabStripHasTheFocus)
{
    // Two titles begin with A, so repeated presses of that letter have more than one page to find.
    TestDialog dialog(100, {"Alpha", "Beta", "Another"}, kPages);
    run(dialog, [&](TestDialog &d) {
        ASSERT_TRUE(d.tabStripFocused());
        key(d, Qt::Key_Right);
        EXPECT_EQ(d.currentPage(), 1);
        key(d, Qt::Key_Down);
        EXPECT_EQ(d.currentPage(), 2);
        key(d, Qt::Key_Left);
        EXPECT_EQ(d.currentPage(), 1);
        key(d, Qt::Key_Up);
        EXPECT_EQ(d.currentPage(), 0);
        // Up from page 0 wraps round to the last page, 2.
        key(d, Qt::Key_Up);
        EXPECT_EQ(d.currentPage(), 2);

        // The first page after the current one whose title starts with the letter.
        key(d, Qt::Key_A);
        // The search starts after page 2, wraps and meets "Alpha" at 0. The next A starts after 0,
        // passes "Beta" and stops at "Another", page 2.
        EXPECT_EQ(d.currentPage(), 0);
        key(d, Qt::Key_A);
        EXPECT_EQ(d.currentPage(), 2);
        key(d, Qt::Key_B);
        EXPECT_EQ(d.currentPage(), 1);
        key(d, Qt::Key_Z);
        // No title starts with Z, so the page stays.
        EXPECT_EQ(d.currentPage(), 1);

        // In an edit the keys are the edit's.
        click(d, 0);
        // The edit belongs to page 0, which is why that page is brought back before the focus is
        // set.
        d.GetDlgItem(2001)->SetFocus();
        ASSERT_TRUE(waitFor([&] { return !d.tabStripFocused(); }));
        key(d, Qt::Key_B);
        key(d, Qt::Key_Right);
        EXPECT_EQ(d.currentPage(), 0);
        // The B key without Shift typed a small b, and the arrow only moved the caret.
        EXPECT_EQ(d.GetDlgItemText(2001), "b");

        // A click on the strip gives it the focus back.
        RECT r;
        d.focusWindow()->GetClientRect(&r);
        // The strip's focus is held by a window of its own, so the click goes to that window, in
        // its own coordinates.
        d.focusWindow()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ASSERT_TRUE(waitFor([&] { return d.tabStripFocused(); }));
        key(d, Qt::Key_Right);
        EXPECT_EQ(d.currentPage(), 1);
    });
}

TEST_F(Tabbed, EscCancelsTheDialog)
{
    TestDialog dialog(100, kTitles, kPages);
    const int result = run(dialog, [&](TestDialog &d) {
        // With the focus in an edit, Esc has to get from a page's control to the dialog.
        d.GetDlgItem(2001)->SetFocus();
        key(d, Qt::Key_Escape);
        EXPECT_TRUE(d.hasEnded());
    });
    EXPECT_EQ(result, IDCANCEL);
    // Cancel does not hide the page: nothing is taken from it.
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"shown 0 Alpha"}));
}

TEST_F(Tabbed, WithoutTheHookTheKeysDoNotSwitch)
{
    // TearDown removes the hook again, so removing it twice has to be harmless.
    RemoveTabKeyHook();
    TestDialog dialog(100, kTitles, kPages);
    run(dialog, [&](TestDialog &d) {
        key(d, Qt::Key_Tab, Qt::ControlModifier);
        key(d, Qt::Key_Right);
        EXPECT_EQ(d.currentPage(), 0);
    });
}

TEST_F(Tabbed, MnemonicsOfHiddenPagesDoNotRespondAndComeBackWithTheirPage)
{
    TestDialog dialog(100, kTitles, kPages);
    run(dialog, [&](TestDialog &d) {
        // Looks through the logged commands for a click from this control. The log is cleared
        // after each switch below, so an earlier click cannot answer for a later one.
        auto clicked = [&](int id) {
            for (WPARAM w : d.commands)
                if (LOWORD(w) == id && HIWORD(w) == BN_CLICKED)
                    return true;
            return false;
        };
        EXPECT_EQ(d.GetDlgItem(2002)->GetWindowText(), "&Browse");
        // PAGE-A and PAGE-B both have a "&Browse" button. While a page is hidden, the & in its
        // caption is replaced by character 1, so Alt+B finds only the visible button.
        EXPECT_EQ(d.GetDlgItem(2102)->GetWindowText(), QString(QChar(1)) + "Browse");

        key(d, Qt::Key_B, Qt::AltModifier);
        EXPECT_TRUE(waitFor([&] { return clicked(2002); }));
        // Checked after the wait, by when the key has been handled and a wrong click would have
        // been logged.
        EXPECT_FALSE(clicked(2102));

        click(d, 1);
        d.commands.clear();
        EXPECT_EQ(d.GetDlgItem(2002)->GetWindowText(), QString(QChar(1)) + "Browse");
        key(d, Qt::Key_B, Qt::AltModifier);
        EXPECT_TRUE(waitFor([&] { return clicked(2102); }));
        EXPECT_FALSE(clicked(2002));

        click(d, 0);
        d.commands.clear();
        key(d, Qt::Key_B, Qt::AltModifier);
        // The first page's caption has its & back, so its button answers again.
        EXPECT_TRUE(waitFor([&] { return clicked(2002); }));
        EXPECT_FALSE(clicked(2102));
    });
}

TEST_F(Tabbed, TheFocusWindowSitsOverTheCurrentTab)
{
    TestDialog dialog(100, kTitles, kPages);
    run(dialog, [&](TestDialog &d) {
        click(d, 2);
        RECT onDialog;
        d.focusWindow()->GetWindowRect(&onDialog);
        // The window rectangle is in screen coordinates, while the slots are in the dialog's, so
        // it is converted before comparing.
        d.ScreenToClient(&onDialog);
        for (const auto &slot : d.tabSlots())
            if (slot.page == 2) {
                // The focus window is 3 pixels narrower at each side, begins 4 above the tab and
                // ends 3 below it. A tab at 100 to 200 across and 50 to 66 down gives 103 to 197
                // and 46 to 69.
                EXPECT_EQ(onDialog.left, slot.hit.left + 3);
                EXPECT_EQ(onDialog.right, slot.hit.right - 3);
                EXPECT_EQ(onDialog.top, slot.hit.top - 4);
                EXPECT_EQ(onDialog.bottom, slot.hit.bottom + 3);
            }
    });
}

}  // namespace
