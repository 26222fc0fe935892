// Menus from templates and at run time, their states, and tracking through the scripted
// responder.
#include "dialog_fixtures.h"

#include "platform/ui/menu.h"
#include "tests/support/scripted_responder.h"

#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace dialog_test;

namespace {

MenuItemTemplate command(int id, const QString &text, UINT flags = 0)
{
    MenuItemTemplate item;
    item.kind = MenuItemTemplate::Kind::Command;
    item.id = id;
    item.text = text;
    item.flags = flags;
    return item;
}

// The id and text keep their defaults; the menu reports id 0 for such an entry.
MenuItemTemplate separator()
{
    MenuItemTemplate item;
    item.kind = MenuItemTemplate::Kind::Separator;
    return item;
}

// No id is set: a pop-up is reached by position, and asking for its id gives 0xFFFFFFFF.
MenuItemTemplate popup(const QString &text, std::vector<MenuItemTemplate> children)
{
    MenuItemTemplate item;
    item.kind = MenuItemTemplate::Kind::Popup;
    item.text = text;
    item.children = std::move(children);
    return item;
}

// The item menu's shape.
MenuTemplate itemMenu()
{
    // The tests rely on these positions: the bar has one pop-up, whose entries run from 0 to 6,
    // with separators at 2 and 5, the nested pop-up at 4 and the grayed command at 6.
    MenuTemplate t;
    t.id = ResId::of(QStringLiteral("ICON_MENU"));
    t.items = {popup("AppMenu", {
                                    command(40016, "&Launch"),
                                    command(40012, "Launch &With Parameters..."),
                                    separator(),
                                    command(40029, "&Properties...\tAlt+Enter"),
                                    popup("More", {command(40039, "Popup"), command(40032, "&Export...")}),
                                    separator(),
                                    command(40040, "Groups", MF_GRAYED),
                                }),
               };
    return t;
}

TEST(Menu, FromTemplateKeepsOrderTextsAndStates)
{
    auto bar = Menu::fromTemplate(itemMenu());
    ASSERT_EQ(bar->GetMenuItemCount(), 1);
    EXPECT_EQ(bar->GetMenuItemID(0), 0xFFFFFFFFu);
    Menu *app = bar->GetSubMenu(0);
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(app->GetMenuItemCount(), 7);
    // Ids by position: a separator answers 0 and a pop-up 0xFFFFFFFF, so neither can be mistaken
    // for one of the commands.
    const UINT ids[] = {40016, 40012, 0, 40029, 0xFFFFFFFF, 0, 40040};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(app->GetMenuItemID(i), ids[i]) << i;
    EXPECT_EQ(app->GetMenuState(2, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(app->GetMenuState(40040, MF_BYCOMMAND), MF_GRAYED);
    // For a pop-up the state packs the number of its entries above the low byte that holds the
    // flags. "More" has two entries, hence 2 << 8.
    EXPECT_EQ(app->GetMenuState(4, MF_BYPOSITION), (2u << 8) | MF_POPUP);
    // The stored text comes back whole, with the mnemonic mark and the shortcut after the tab.
    EXPECT_EQ(app->GetMenuString(40029, MF_BYCOMMAND), "&Properties...\tAlt+Enter");
    // By command, entries of pop-ups below are found too.
    EXPECT_EQ(bar->GetMenuString(40032, MF_BYCOMMAND), "&Export...");
    // An unknown command gives all bits set, which a state test with & would read as every flag
    // being on. Callers must compare with this value first.
    EXPECT_EQ(app->GetMenuState(99, MF_BYCOMMAND), 0xFFFFFFFFu);
    EXPECT_EQ(app->GetSubMenu(0), nullptr);
}

TEST(Menu, CheckGrayAppendInsertDelete)
{
    auto bar = Menu::fromTemplate(itemMenu());
    Menu *app = bar->GetSubMenu(0);
    // The return value is the state before the call, so the first call answers unchecked and the
    // identical second one checked. The entry sits in the nested pop-up and is still found from
    // its parent.
    EXPECT_EQ(app->CheckMenuItem(40039, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(app->CheckMenuItem(40039, MF_BYCOMMAND | MF_CHECKED), MF_CHECKED);
    EXPECT_TRUE(bar->GetMenuState(40039, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(app->EnableMenuItem(40040, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    // Position 0 is the entry with id 40016, as the next line confirms. The 0 returned is its
    // earlier enabled state.
    EXPECT_EQ(app->EnableMenuItem(0, MF_BYPOSITION | MF_GRAYED), 0u);
    EXPECT_EQ(app->GetMenuState(40016, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(app->CheckMenuItem(12345, MF_CHECKED), 0xFFFFFFFFu);

    // Group entries appended and taken away again, as the item menu of a group item does.
    const int before = app->GetMenuItemCount();
    EXPECT_TRUE(app->AppendMenu(MF_SEPARATOR));
    EXPECT_TRUE(app->AppendMenu(MF_STRING, 20003, "Games"));
    EXPECT_TRUE(app->AppendMenu(MF_STRING | MF_CHECKED, 20000, "Main"));
    EXPECT_EQ(app->GetMenuItemCount(), before + 3);
    EXPECT_EQ(app->GetMenuItemID(before + 2), 20000u);
    EXPECT_TRUE(app->InsertMenu(20003, MF_BYCOMMAND, 20007, "Tools"));   // before Games
    // Tools takes position 8 and pushes Games to 9 and Main to 10.
    EXPECT_EQ(app->GetMenuItemID(before + 1), 20007u);
    // Modifying replaces the id as well as the text and state, so from here the entry answers to
    // 20008 and no longer to 20007.
    EXPECT_TRUE(app->ModifyMenu(20007, MF_BYCOMMAND | MF_GRAYED, 20008, "Tools 2"));
    EXPECT_EQ(app->GetMenuState(20008, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_TRUE(app->DeleteMenu(20000, MF_BYCOMMAND));
    EXPECT_TRUE(app->DeleteMenu(20003, MF_BYCOMMAND));
    EXPECT_TRUE(app->DeleteMenu(20008, MF_BYCOMMAND));
    // The separator has no id of its own and must go by position. That works because the entries
    // after it have been deleted, which leaves it last at index before.
    EXPECT_TRUE(app->DeleteMenu(UINT(before), MF_BYPOSITION));
    EXPECT_EQ(app->GetMenuItemCount(), before);
    EXPECT_FALSE(app->DeleteMenu(20000, MF_BYCOMMAND));
    // Deleting an entry of a pop-up below through the bar.
    EXPECT_TRUE(bar->DeleteMenu(40032, MF_BYCOMMAND));
    // The nested pop-up had two entries and keeps the one with id 40039.
    EXPECT_EQ(app->GetSubMenu(4)->GetMenuItemCount(), 1);
    // RemoveMenu detaches the pop-up and hands it back with its entries intact, so it can still be
    // queried after leaving its parent.
    auto more = app->RemoveMenu(4, MF_BYPOSITION);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->GetMenuItemID(0), 40039u);
    EXPECT_EQ(app->GetMenuItemCount(), before - 1);
}

TEST(Menu, TrackPopupMenuPostsTheChosenCommandToTheOwner)
{
    RecordingWindow owner;
    ASSERT_TRUE(owner.create());
    auto bar = Menu::fromTemplate(itemMenu());
    Menu *app = bar->GetSubMenu(0);
    app->CheckMenuItem(40016, MF_CHECKED);
    ScriptedResponder responder;
    // The answer has to be queued first, because TrackPopupMenu does not return until a choice has
    // been made.
    responder.chooseMenuCommand(40039);
    EXPECT_TRUE(app->TrackPopupMenu(TPM_RIGHTBUTTON, 320, 240, &owner));
    EXPECT_TRUE(owner.commands.empty());   // posted, not sent
    // Delivers the posted command. Before this the owner's log must be empty, which is what tells
    // posting from sending.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.commands.size(), 1u);
    EXPECT_EQ(owner.commands[0].id, 40039);
    // The high word of a menu command is 0, which tells it from a control notification such as
    // EN_CHANGE.
    EXPECT_EQ(owner.commands[0].code, 0);

    const auto shown = responder.requestsOf(ScriptedResponder::Kind::Menu);
    ASSERT_EQ(shown.size(), 1u);
    // The request holds the menu as it was shown, including the check mark set before tracking and
    // the nested entries.
    const MenuRequest &menu = shown[0].menu;
    EXPECT_EQ(menu.x, 320);
    EXPECT_EQ(menu.y, 240);
    EXPECT_EQ(menu.owner, &owner);
    ASSERT_EQ(menu.items.size(), 7u);
    EXPECT_EQ(menu.items[0].flags & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(menu.items[2].flags, MF_SEPARATOR);
    EXPECT_EQ(menu.items[6].flags & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(menu.items[4].children.size(), 2u);

    // The owner hears of the menu loop around it.
    auto position = [&](UINT m) { return std::find(owner.messages.begin(), owner.messages.end(), m); };
    ASSERT_NE(position(WM_ENTERMENULOOP), owner.messages.end());
    ASSERT_NE(position(WM_EXITMENULOOP), owner.messages.end());
    // Vector iterators can be ordered, so this compares the places of the two messages in the log.
    // Both were found by the assertions above; otherwise the end iterator would take part in the
    // comparison.
    EXPECT_LT(position(WM_ENTERMENULOOP), position(WM_EXITMENULOOP));
}

TEST(Menu, ReturnCommandAndDismissal)
{
    RecordingWindow owner;
    ASSERT_TRUE(owner.create());
    auto bar = Menu::fromTemplate(itemMenu());
    Menu *app = bar->GetSubMenu(0);
    ScriptedResponder responder;
    // The answers are used up in order, one for each TrackPopupMenu call below.
    responder.chooseMenuCommand(40029).dismissMenu().chooseMenuCommand(40016);
    EXPECT_EQ(app->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 40029);
    // With TPM_RETURNCMD a dismissed menu answers 0, so 0 cannot serve as a command id.
    EXPECT_EQ(app->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 0);
    // Without TPM_RETURNCMD the return value just reports success, and the choice travels to the
    // owner as a posted command.
    EXPECT_TRUE(app->TrackPopupMenu(0, 0, 0, &owner));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(owner.commands.size(), 1u);   // only the last one was posted
    EXPECT_EQ(owner.commands[0].id, 40016);
}

TEST(Menu, ScriptNamingAGrayedOrMissingCommandFails)
{
    auto bar = Menu::fromTemplate(itemMenu());
    Menu *app = bar->GetSubMenu(0);
    // Starts at -1 so that the 0 expected below must come from the call itself.
    int result = -1;
    {
        // The block ends this responder before the next one is made, so the two scripts do not
        // mix.
        ScriptedResponder responder;
        responder.chooseMenuCommand(40040);
        // The macro catches the failure that the responder reports and requires "grayed" in its
        // message. The tracking call still returns, and its 0 reads as nothing chosen.
        EXPECT_NONFATAL_FAILURE(result = app->TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), "grayed");
    }
    EXPECT_EQ(result, 0);
    {
        ScriptedResponder responder;
        responder.chooseMenuCommand(777);
        EXPECT_NONFATAL_FAILURE(result = app->TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), "not in the menu");
    }
    EXPECT_EQ(result, 0);
}

TEST(Menu, SystemMenuCommandsArriveAsSysCommands)
{
    class SysWindow : public RecordingWindow {
    public:
        std::vector<UINT> sysCommands;
        // Records the id without calling the base class, so the test sees the command but no
        // default action follows.
        void OnSysCommand(UINT id, LPARAM) override { sysCommands.push_back(id); }
    } window;
    ASSERT_TRUE(window.create());
    Menu *system = GetSystemMenu(&window, FALSE);
    ASSERT_NE(system, nullptr);
    // Asking again returns the same menu, so entries appended through one pointer appear whenever
    // the system menu is shown.
    EXPECT_EQ(GetSystemMenu(&window, FALSE), system);
    system->AppendMenu(MF_SEPARATOR);
    system->AppendMenu(MF_STRING, 40042, "List Mode");
    ScriptedResponder responder;
    responder.chooseMenuCommand(40042);
    TrackSystemMenu(&window, 10, 10);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(window.sysCommands.size(), 1u);
    EXPECT_EQ(window.sysCommands[0], 40042u);
    // The choice must arrive through OnSysCommand alone and not as an ordinary command as well.
    EXPECT_TRUE(window.commands.empty());
    const auto shown = responder.requestsOf(ScriptedResponder::Kind::Menu);
    ASSERT_EQ(shown.size(), 1u);
    // The appended entries add to the standard ones and do not replace them.
    EXPECT_NE(shown[0].menu.find(SC_CLOSE), nullptr);
    EXPECT_TRUE(shown[0].menu.find(SC_RESTORE)->flags & MF_GRAYED);   // the window is not minimised
    // TRUE discards the changes and gives back the standard menu. The earlier pointer is not used
    // after this; the check goes through the one returned.
    Menu *reverted = GetSystemMenu(&window, TRUE);
    EXPECT_EQ(reverted->GetMenuState(40042, MF_BYCOMMAND), 0xFFFFFFFFu);
}

}  // namespace
