// The window list of the tool menus: which of the desktop's windows it offers, how its entries
// are numbered, and the switch behind the commands 30000 and up, through the bar's command table.
#include "tools/window_list.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/wait_cursor.h"
#include "tests/app/app_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <gtest/gtest.h>

using namespace platform;

namespace {

using Kind = ScriptedResponder::Kind;

const QString kProblem =
    "Problem - Couldn't find Window Handle.\nCan't switch to specified window.";

// Records the owner of each message box besides answering it.
class OwnerRecorder : public ScriptedResponder {
public:
    // The base class has to be called for its answer and its record of the request; this override
    // merely adds the owner.
    int messageBox(const MessageBoxRequest &request) override
    {
        owners.push_back(request.owner);
        return ScriptedResponder::messageBox(request);
    }
    std::vector<Window *> owners;
};

// Changes of focus and window state arrive as events, so the event queue is run in slices of up to
// 10 ms until done() holds. The condition is tested before the clock, so one that is already true
// returns at once without handling any event.
bool waitFor(const std::function<bool()> &done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The defaults describe a window the list accepts: shown, visible and unowned. A test spells out
// just the property that should rule a window out.
DesktopWindow window(DesktopWindowHandle handle, const QString &title, int showCmd = SW_SHOWNORMAL,
                     bool visible = true, DesktopWindowHandle owner = 0)
{
    return DesktopWindow{handle, title, showCmd, visible, owner};
}

class WindowList : public apptest::BarFixture {
protected:
    void SetUp() override
    {
        // Comes first, since bar() on the next line needs the bar that the base fixture sets up.
        apptest::BarFixture::SetUp();
        bar()->ShowWindow(SW_SHOWNORMAL);
        // Stands in for the desktop: a fill sees whatever the test last put into desktop. The
        // lambda notes the cursor at the moment of listing and how often it was asked.
        previous = setWindowListSource([this] {
            cursorDuringListing = WaitCursor::showing();
            ++listings;
            return desktop;
        });
        menu = Menu::CreatePopupMenu();
    }
    void TearDown() override
    {
        // The lambda holds a pointer to this fixture, so it must be taken out before the fixture
        // is destroyed.
        setWindowListSource(std::move(previous));
        appState->taskWindows.clear();
        apptest::BarFixture::TearDown();
    }

    struct Entry {
        UINT id;
        QString text;
        // Lets whole vectors of entries be compared in one EXPECT_EQ.
        bool operator==(const Entry &) const = default;
    };
    std::vector<Entry> entries() const
    {
        std::vector<Entry> out;
        for (int i = 0; i < menu->GetMenuItemCount(); ++i)
            out.push_back({menu->GetMenuItemID(i), menu->GetMenuString(i, MF_BYPOSITION)});
        return out;
    }
    QStringList messages() const { return recorder.messageTexts(); }

    std::vector<DesktopWindow> desktop;
    std::unique_ptr<Menu> menu;
    WindowListSource previous;
    bool cursorDuringListing = false;
    int listings = 0;
    OwnerRecorder recorder;
};

TEST_F(WindowList, OffersOnlyTitledShownUnownedWindowsNumberedInListOrder)
{
    const QString long89 = QString(89, 'x');
    // A title that would be cut in the middle of a character.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The smile takes two UTF-16 units, the 89th and 90th. A cut at 89 would keep half of it, so
    // the title ends after the 88 letters.
    const QString surrogateAt89 = QString(88, 'y') + smile + "tail";
    // Five of the ten pass. They are numbered without gaps, so an id minus 30000 is the index into
    // taskWindows: 30001 leads to handle 16, though three other windows stand between it and the
    // first.
    desktop = {
        window(11, "Editor"),
        window(12, ""),                                  // no title
        window(13, "Withdrawn", SW_HIDE),                // placement says hidden
        window(14, "Unmapped", SW_SHOWNORMAL, false),    // not visible
        window(15, "Dialog", SW_SHOWNORMAL, true, 11),   // owned
        window(16, "Minimised", SW_SHOWMINIMIZED),
        window(17, "Maximised", SW_SHOWMAXIMIZED),
        window(18, long89 + "overflow"),
        window(19, surrogateAt89),
        window(20, "Hidden and unmapped", SW_HIDE, false),
    };
    fillWindowMenu(menu.get());

    const std::vector<Entry> expected = {
        {30000, "Editor"},        {30001, "Minimised"},        {30002, "Maximised"},
        {30003, long89},          {30004, QString(88, 'y')},
    };
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(appState->taskWindows, (std::vector<DesktopWindowHandle>{11, 16, 17, 18, 19}));
    // The minimised window's entry must be as usable as the others, with no mark or grey text on
    // it.
    for (int i = 0; i < menu->GetMenuItemCount(); ++i)
        EXPECT_EQ(menu->GetMenuState(i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED), 0u);
}

TEST_F(WindowList, RefillingReplacesTheEntriesAndTheList)
{
    desktop = {window(1, "One"), window(2, "Two"), window(3, "Three")};
    fillWindowMenu(menu.get());
    ASSERT_EQ(menu->GetMenuItemCount(), 3);

    desktop = {window(4, "Four")};
    fillWindowMenu(menu.get());
    EXPECT_EQ(entries(), (std::vector<Entry>{{30000, "Four"}}));
    EXPECT_EQ(appState->taskWindows, (std::vector<DesktopWindowHandle>{4}));

    // Whatever else the menu held goes too, pop-ups and separators included.
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_POPUP, Menu::CreatePopupMenu(), "More");
    desktop.clear();
    fillWindowMenu(menu.get());
    EXPECT_EQ(menu->GetMenuItemCount(), 0);
    EXPECT_TRUE(appState->taskWindows.empty());
}

TEST_F(WindowList, ShowsTheWaitCursorOnlyWhileListing)
{
    ASSERT_FALSE(WaitCursor::showing());
    fillWindowMenu(menu.get());
    // Proves that the source was asked, and just once; without it cursorDuringListing could not be
    // trusted to come from this fill.
    EXPECT_EQ(listings, 1);
    EXPECT_TRUE(cursorDuringListing);
    EXPECT_FALSE(WaitCursor::showing());
}

TEST_F(WindowList, NeverNumbersAnEntryIntoTheBarMenusCommands)
{
    // Two windows more than the ids allow. The last entry gets 30000 + 9999 = 39999, and the next
    // would be 40000, outside the range. Handles count from 1, so the last one kept is 10000, and
    // taskWindows is cut along with the menu.
    for (DesktopWindowHandle h = 1; h <= 10002; ++h)
        desktop.push_back(window(h, QString::number(h)));
    fillWindowMenu(menu.get());
    ASSERT_EQ(menu->GetMenuItemCount(), 10000);
    EXPECT_EQ(menu->GetMenuItemID(9999), 39999u);
    EXPECT_EQ(appState->taskWindows.size(), 10000u);
    EXPECT_EQ(appState->taskWindows.back(), 10000u);
}

TEST_F(WindowList, SwitchingToAWindowThatIsGoneSaysSo)
{
    auto *closed = new BarWindow(5, FALSE);
    closed->ShowWindow(SW_SHOWNORMAL);
    // Taken while the window still exists. It must not be 0, because 0 is the second case below
    // and the two would otherwise test the same thing.
    const DesktopWindowHandle gone = DesktopWindowOf(closed);
    ASSERT_NE(gone, 0u);
    closed->DestroyWindow();

    for (const DesktopWindowHandle handle : {gone, DesktopWindowHandle(0)}) {
        recorder.answerMessageBox(IDOK);
        switchToWindow(handle);
    }
    const auto boxes = recorder.requestsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto &box : boxes) {
        EXPECT_EQ(box.text, kProblem);
        EXPECT_EQ(box.caption, "QorDock");
        EXPECT_EQ(box.flags, UINT(MB_OK));
    }
    // Both messages belong to the bar, although switchToWindow() is given nothing but a handle.
    EXPECT_EQ(recorder.owners, (std::vector<Window *>{bar(), bar()}));
}

TEST_F(WindowList, SwitchingRestoresAMinimisedWindowAndBringsItForward)
{
    auto *other = new BarWindow(6, FALSE);
    other->ShowWindow(SW_SHOWNORMAL);
    other->ShowWindow(SW_MINIMIZE);
    bar()->SetForegroundWindow();
    // Waits until both changes have arrived. Otherwise the checks after the switch could succeed
    // on the state from before the minimising.
    ASSERT_TRUE(waitFor([&] { return other->IsIconic() && Window::GetForegroundWindow() == bar(); }));

    switchToWindow(DesktopWindowOf(other));
    EXPECT_TRUE(waitFor([&] { return !other->IsIconic(); }));
    EXPECT_TRUE(waitFor([&] { return Window::GetForegroundWindow() == other; }));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(WindowList, TheBarsWindowCommandsSwitchToTheListedWindows)
{
    auto *popup = new BarWindow(7, FALSE);
    popup->ShowWindow(SW_SHOWNORMAL);
    auto *closing = new BarWindow(8, FALSE);
    closing->ShowWindow(SW_SHOWNORMAL);
    desktop = {window(DesktopWindowOf(popup), "Popup"), window(DesktopWindowOf(closing), "Closing")};
    fillWindowMenu(menu.get());
    ASSERT_EQ(menu->GetMenuItemCount(), 2);
    // The menu and taskWindows still hold its entry, so command 30001 now leads to a handle whose
    // window is gone.
    closing->DestroyWindow();   // it closes while the menu is open

    // With the bar in front first, the popup can come forward only through the command sent below.
    bar()->SetForegroundWindow();
    ASSERT_TRUE(waitFor([&] { return Window::GetForegroundWindow() == bar(); }));
    bar()->SendMessage(WM_COMMAND, menu->GetMenuItemID(0));
    EXPECT_TRUE(waitFor([&] { return Window::GetForegroundWindow() == popup; }));
    EXPECT_TRUE(messages().isEmpty());

    recorder.answerMessageBox(IDOK);
    bar()->SendMessage(WM_COMMAND, menu->GetMenuItemID(1));
    EXPECT_EQ(messages(), QStringList{kProblem});

    // Past the end of the list nothing happens, not even a message.
    for (const UINT id : {30002u, 39999u})
        bar()->SendMessage(WM_COMMAND, id);
    // The list has two entries, so 30002 is the first index past its end and 39999 the last id of
    // the range. The count stays at the one message from the closed window.
    EXPECT_EQ(messages().size(), 1);
}

}  // namespace
