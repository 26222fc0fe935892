// The item properties dialog on a real main bar: what it shows of an item, what OK stores and
// Cancel leaves, the pages that depend on the item's kind, the icon list, the hot key, the help
// button, and a new item added from the bar's menu.
#include "app/settings_store.h"
#include "bar/bar_dialogs.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "launch/item_properties_dialog.h"
#include "launch/tabbed_dialog.h"
#include "platform/shell/icon_extract.h"
#include "platform/shell/opener_recording.h"
#include "platform/ui/drop_files.h"
#include "platform/ui/hot_key_service.h"
#include "platform/ui/message_beep.h"
#include "tools/drive_item.h"
#include "tests/app/app_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QWindow>
#include <cstring>
#include <functional>

using namespace platform;
using Kind = ScriptedResponder::Kind;

namespace {

// Polls until the condition holds or the time runs out, handling events for up to 20 ms per round.
// The condition is tested first, so one that already holds returns true without any event being
// processed.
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

// Runs the properties dialog against a real bar, with hot keys and beeps recorded instead of
// reaching the system. The recorders are members of the fixture, so the previous service and
// beeper have to be put back before it is destroyed.
class Properties : public apptest::BarFixture {
protected:
    void SetUp() override
    {
        apptest::BarFixture::SetUp();
        // Points to a folder that no test fills, which keeps the machine's own desktop entries
        // from supplying names or icons.
        env.set("XDG_DATA_DIRS", env.root() + "/no-system-data");
        previousService = setHotKeyService(&hotKeys);
        previousBeeper = setBeeper([this](UINT) { ++beeps; });
        appState->dataPath = env.root() + "/data/";
        bar()->ShowWindow(SW_SHOWNORMAL);
        InstallTabKeyHook();
    }
    // Undoes SetUp roughly in reverse. The bars are closed while the recording service is still
    // installed, so hot keys released on closing do not go to the real one.
    void TearDown() override
    {
        RemoveTabKeyHook();
        setBeeper(previousBeeper);
        closeBars();
        setHotKeyService(previousService);
        apptest::BarFixture::TearDown();
    }

    // Gives an item with known starting values: show state 1, priority 0x20, start folder "/start"
    // and arguments "-x". The Cancel test compares against these, so changing them here means
    // changing it there.
    BarItem *program(const QString &theApp, const QString &name = "Prog")
    {
        return new BarItem(bar(), theApp, "/start", "-x", "", 0, name, 1, 0, 0, 0, 0, 1, -1, nullptr, 0,
                           0, 0x20);
    }
    // The name QORGROUP makes this a group item, and the group argument is the number of the group
    // it stands for.
    BarItem *groupItem(BYTE group)
    {
        return new BarItem(bar(), "QORGROUP", "", "", "", 0, "Games", 1, 0, group, 0, 0, 1, -1, nullptr, 0,
                           0, 0x20);
    }

    // Opens the dialog for item with act on it; act ends it or the dialog is cancelled.
    int edit(BarItem *item, const std::function<void(ItemPropertiesDialog &)> &act)
    {
        // The answer has to be queued before EditItemProperties is called, because that call does
        // not return until the dialog has ended.
        responder.answerDialog([&](Dialog &d) {
            d.SetForegroundWindow();
            // Tests that send keys need the dialog to be in front. The result is ignored: after
            // two seconds act runs anyway and its own checks report the trouble.
            waitFor([&] { return Window::GetForegroundWindow() == &d; });
            // The cast is unchecked. It holds because the properties dialog is the first one
            // opened by the call below.
            auto &dialog = static_cast<ItemPropertiesDialog &>(d);
            act(dialog);
            // An act that only looks at the dialog need not close it. Cancelling here also covers
            // an ASSERT that leaves act early, which would otherwise leave the dialog open.
            if (!dialog.hasEnded())
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            // Matters little once the dialog has ended itself: after ok() the caller still gets
            // IDOK from EditItemProperties, not this value.
            return IDCANCEL;
        });
        return EditItemProperties(item);
    }

    // Looks the tab up by its page number, not by its position among the slots, and presses the
    // mouse in the middle of its hit area. A page without a tab is reported as a failure but does
    // not stop the test.
    static void clickTab(ItemPropertiesDialog &d, int page)
    {
        for (const auto &slot : d.tabSlots())
            if (slot.page == page) {
                d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                              MAKELPARAM((slot.hit.left + slot.hit.right) / 2, (slot.hit.top + slot.hit.bottom) / 2));
                return;
            }
        ADD_FAILURE() << "no tab " << page;
    }
    static void ok(ItemPropertiesDialog &d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
    static bool enabled(ItemPropertiesDialog &d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }

    // The owner's execute bit is set because a plain text file would not count as a program. The
    // script itself exits at once with success.
    QString script(const QString &name)
    {
        const QString path = env.writeFile("bin/" + name, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

    RecordingHotKeyService hotKeys;
    HotKeyService *previousService = nullptr;
    Beeper previousBeeper;
    int beeps = 0;
};

TEST(PropertiesText, TheStatusLineCountsRunningCopies)
{
    // The number of copies is written out only from two upwards; a single copy is just "Running."
    EXPECT_EQ(ItemPropertiesDialog::statusText(0), "Status: Not Locked. Not Running.");
    EXPECT_EQ(ItemPropertiesDialog::statusText(1), "Status: Not Locked. Running.");
    EXPECT_EQ(ItemPropertiesDialog::statusText(2), "Status: Not Locked. Running.(2 copies.)");
    EXPECT_EQ(ItemPropertiesDialog::statusText(3), "Status: Not Locked. Running.(3 copies.)");
}

TEST(PropertiesText, OnlyWindowsNamesWithoutAnExtensionGetOne)
{
    TempEnv env;
    const QString folder = env.root();
    const QString program = env.writeFile("tool", "#!/bin/sh\n");
    const struct {
        QString typed;
        QString stored;
    } cases[] = {
        {"D:\\TOOLS\\EDIT", "D:\\TOOLS\\EDIT.EXE"},
        {"C:\\GAMES", "C:\\GAMES.EXE"},
        {"TOOLS\\EDIT", "TOOLS\\EDIT.EXE"},
        {"C:\\A\\SETUP.exe", "C:\\A\\SETUP.exe"},
        {"NOTEPAD.EXE", "NOTEPAD.EXE"},
        // Programs and folders here have no extension and keep their names.
        {program, program},
        {folder, folder},
        {"/usr/bin/env", "/usr/bin/env"},
        {"sh", "sh"},
        {"", ""},
    };
    // A backslash marks a Windows path, which gets ".EXE" unless its last part already has an
    // extension, in whatever case that is written. Names without a backslash, including the empty
    // one, come back unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(ItemPropertiesDialog::programPath(c.typed), c.stored) << c.typed.toStdString();
}

TEST_F(Properties, TheFieldsOfTheItemAreShown)
{
    BarItem *item = program("/opt/x/prog");
    // Each value differs from what program() sets, so a control left at its default would be
    // noticed.
    item->ShowState = 3;
    item->Priority = 0x40;
    item->ShowAlways = 1;
    item->PAlways = 1;
    item->NewVDM = 1;
    item->RunningCount = 3;
    std::strcpy(item->AppHotKey.Text, "Alt+Ctrl+P");
    edit(item, [&](ItemPropertiesDialog &d) {
        EXPECT_EQ(d.GetWindowText(), "ToolBar Item Info");
        EXPECT_EQ(d.pageTitle(0), "General");
        EXPECT_EQ(d.pageTitle(1), "Icon");
        EXPECT_EQ(d.pageTitle(2), "Other");
        EXPECT_EQ(d.GetDlgItemText(1300), "/opt/x/prog");
        EXPECT_EQ(d.GetDlgItemText(1301), "/start");
        EXPECT_EQ(d.GetDlgItemText(1304), "-x");
        EXPECT_EQ(d.GetDlgItemText(1307), "Prog");
        EXPECT_EQ(d.GetDlgItemText(1309), "Alt+Ctrl+P");
        // Show state 3 selects button 1365 in the group 1360 to 1365, and priority 0x40 selects
        // 1635 in the group 1633 to 1635. One neighbour of each is checked to be off.
        EXPECT_EQ(d.IsDlgButtonChecked(1365), BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(1360), BST_UNCHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(1635), BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(1634), BST_UNCHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(1606), BST_CHECKED);
        // PAlways is shown by box 1607 for a program but by box 1608 for a group item, so 1608
        // stays clear here even though the flag is set.
        EXPECT_EQ(d.IsDlgButtonChecked(1607), BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(1608), BST_UNCHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(1609), BST_CHECKED);
        EXPECT_EQ(d.GetDlgItemText(1628), "Status: Not Locked. Running.(3 copies.)");
        EXPECT_EQ(d.currentPage(), 0);
    });
}

TEST_F(Properties, OkStoresEveryFieldAndSavesTheSettings)
{
    const QString prog = script("edit");
    BarItem *item = program("/opt/x/prog");
    const int result = edit(item, [&](ItemPropertiesDialog &d) {
        d.SetDlgItemText(1300, prog);
        d.SetDlgItemText(1301, "/work");
        // The ampersand must survive the trip through the edit field, where it could be mistaken
        // for a mnemonic mark.
        d.SetDlgItemText(1304, "--new & more");
        d.SetDlgItemText(1307, "Editor");
        // Switching pages is part of the test: leaving the first page with a changed path is what
        // sets the item's icon path.
        clickTab(d, 2);
        // Button 1363 is stored as show state 2 and button 1633 as priority 0x80, as checked
        // below.
        d.CheckRadioButton(1360, 1365, 1363);
        d.CheckRadioButton(1633, 1635, 1633);
        d.CheckDlgButton(1606, BST_CHECKED);
        d.CheckDlgButton(1607, BST_CHECKED);
        ok(d);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(item->TheApp, prog);   // a program here keeps its name as typed
    EXPECT_EQ(item->StartupPath, "/work");
    EXPECT_EQ(item->CommandLine, "--new & more");
    EXPECT_EQ(item->Name, "Editor");
    EXPECT_EQ(item->ShowState, 2);
    EXPECT_EQ(item->Priority, 0x80u);
    EXPECT_EQ(item->ShowAlways, 1);
    EXPECT_EQ(item->PAlways, 1);
    EXPECT_EQ(item->NewVDM, 0);
    // Leaving the page with a new path took the icon from it.
    EXPECT_EQ(item->IconPath, prog);
    EXPECT_EQ(item->IconIndex, 0);
    // The user key exists only once settings have been written, so this proves that OK saved and
    // did not just change the item in memory.
    EXPECT_TRUE(apptest::userKeyExists());
}

TEST_F(Properties, OkRefreshesADriveItem)
{
    auto *drive = new DriveItem("C", 0, 0, "C", nullptr);
    // Pending disk queries have to finish before the text is cleared. A late answer could
    // otherwise fill it again, and the final check would pass without OK having refreshed
    // anything.
    ASSERT_TRUE(waitForDiskQueries(10000));
    drive->totalText.clear();
    edit(drive, [&](ItemPropertiesDialog &d) {
        EXPECT_TRUE(enabled(d, 1304)) << "a drive's path can be edited";
        d.SetDlgItemText(1304, "c");
        ok(d);
    });
    // The refresh after OK also gets its sizes from a query in the background, so the total is not
    // there until that is done.
    ASSERT_TRUE(waitForDiskQueries(10000));
    EXPECT_EQ(drive->CommandLine, "C") << "upper-cased by the refresh";
    EXPECT_TRUE(drive->totalText.endsWith("MB") || drive->totalText.endsWith("KB")) << drive->totalText.toStdString();
}

TEST_F(Properties, CancelChangesNothingAndSavesNothing)
{
    BarItem *item = program("/opt/x/prog");
    const int result = edit(item, [&](ItemPropertiesDialog &d) {
        d.SetDlgItemText(1300, "/elsewhere");
        d.SetDlgItemText(1301, "/work");
        d.SetDlgItemText(1304, "-y");
        // An empty title would be replaced by a derived one on OK. Cancel must not do that either,
        // so the old name is expected below.
        d.SetDlgItemText(1307, "");
        d.CheckRadioButton(1360, 1365, 1365);
        d.CheckDlgButton(1606, BST_CHECKED);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(item->TheApp, "/opt/x/prog");
    EXPECT_EQ(item->StartupPath, "/start");
    EXPECT_EQ(item->CommandLine, "-x");
    EXPECT_EQ(item->Name, "Prog");
    EXPECT_EQ(item->ShowState, 1);
    EXPECT_EQ(item->ShowAlways, 0);
    EXPECT_EQ(item->IconPath, "");
    // Together with the matching check in the OK test, this shows that writing the settings
    // depends on how the dialog was closed.
    EXPECT_FALSE(apptest::userKeyExists());
}

TEST_F(Properties, EscCancelsThroughTheTabKeyHook)
{
    BarItem *item = program("/opt/x/prog");
    const int result = edit(item, [&](ItemPropertiesDialog &d) {
        d.SetDlgItemText(1307, "Changed");
        // The key goes to the native window, as a real key press would, so it passes the hook that
        // SetUp installed.
        QTest::keyClick(d.widget()->windowHandle(), Qt::Key_Escape);
        // Has to be checked inside the callback. If Esc did nothing, edit() would cancel the
        // dialog itself and the result would still be IDCANCEL.
        EXPECT_TRUE(d.hasEnded());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(item->Name, "Prog");
}

TEST_F(Properties, AWindowsPathWithoutExtensionGetsOneAndTheIconComesFromIt)
{
    BarItem *item = program("/opt/x/prog");
    edit(item, [&](ItemPropertiesDialog &d) {
        d.SetDlgItemText(1300, "D:\\TOOLS\\EDIT");
        // The item's icon path changes as soon as the page is left, before OK is pressed, and it
        // already carries the added ".EXE".
        clickTab(d, 2);
        EXPECT_EQ(item->IconPath, "D:\\TOOLS\\EDIT.EXE");
        EXPECT_EQ(item->IconIndex, 0);
        EXPECT_TRUE(d.iconChanged());
        EXPECT_EQ(d.GetDlgItemText(1603), "D:\\TOOLS\\EDIT.EXE");
        ok(d);
    });
    EXPECT_EQ(item->TheApp, "D:\\TOOLS\\EDIT.EXE");
}

TEST_F(Properties, AnEmptyTitleComesFromTheProgramsDescriptionOrItsFileName)
{
    const QString prog = script("viewer");
    env.writeFile("data-home/applications/viewer.desktop",
                  ("[Desktop Entry]\nType=Application\nName=Viewer application file\nExec=" + prog + "\n").toUtf8());
    // The desktop entry is found through this folder, which must be set before the dialog looks
    // for the program's description.
    env.set("XDG_DATA_HOME", env.root() + "/data-home");
    const struct {
        QString path;
        QString name;
    } cases[] = {
        {prog, "Viewer"},
        {"D:\\TOOLS\\VIEW.V2.EXE", "VIEW"},
        {"/opt/y/other.bin", "other"},
    };
    for (const auto &c : cases) {
        // A fresh item for each case keeps the name and icon path set by one round from affecting
        // the next.
        BarItem *item = program("/opt/x/prog");
        edit(item, [&](ItemPropertiesDialog &d) {
            d.SetDlgItemText(1300, c.path);
            d.SetDlgItemText(1307, "");
            ok(d);
        });
        EXPECT_EQ(item->Name, c.name) << c.path.toStdString();
    }
}

TEST_F(Properties, AGroupItemOffersItsOwnOptions)
{
    BarItem *item = groupItem(4);
    // For a group the flag appears in box 1608 instead of 1607, the reverse of a program item.
    item->PAlways = 1;
    edit(item, [&](ItemPropertiesDialog &d) {
        EXPECT_EQ(d.IsDlgButtonChecked(1608), BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(1607), BST_UNCHECKED);
        clickTab(d, 2);
        // Box 1609 is shared: for a group it carries this caption and for a program the one about
        // memory space. Both meanings are stored in NewVDM, which is why that field is 1 after OK.
        EXPECT_EQ(d.GetDlgItemText(1609), "Popup group toolbar when active");
        EXPECT_TRUE(enabled(d, 1609));
        EXPECT_TRUE(enabled(d, 1608));
        EXPECT_FALSE(enabled(d, 1607));
        EXPECT_FALSE(enabled(d, 1606));
        // Show state and priority apply to starting a program, so their radio buttons are greyed
        // for a group.
        for (int id : {1363, 1360, 1365, 1635, 1634, 1633})
            EXPECT_FALSE(enabled(d, id)) << id;
        EXPECT_FALSE(d.GetDlgItem(1641)->IsWindowVisible());
        d.CheckDlgButton(1609, BST_CHECKED);
        ok(d);
    });
    EXPECT_EQ(item->PAlways, 1);
    EXPECT_EQ(item->NewVDM, 1);
}

TEST_F(Properties, AProgramItemCannotHideGroupTabsOrPopUp)
{
    BarItem *item = program("/opt/x/prog");
    edit(item, [&](ItemPropertiesDialog &d) {
        clickTab(d, 2);
        EXPECT_EQ(d.GetDlgItemText(1609), "Run in Separate Memory Space");
        // The memory space box is visible but greyed for a program, so its stored value can be
        // seen and not changed here.
        EXPECT_FALSE(enabled(d, 1609));
        EXPECT_FALSE(enabled(d, 1608));
        EXPECT_TRUE(enabled(d, 1607));
        EXPECT_TRUE(enabled(d, 1606));
        for (int id : {1363, 1360, 1365, 1635, 1634, 1633})
            EXPECT_TRUE(enabled(d, id)) << id;
        EXPECT_FALSE(d.GetDlgItem(1641)->IsWindowVisible());
    });
}

TEST_F(Properties, AShortcutItemHasAGreyIconTabThatBeepsAndAFixedPath)
{
    const QString entry = env.writeFile("links/app.desktop", "[Desktop Entry]\nType=Application\nName=A\nExec=true\n");
    // The path of a .desktop file is what turns an ordinary item into a shortcut item; nothing
    // else about it differs from the other tests.
    BarItem *item = program(entry);
    edit(item, [&](ItemPropertiesDialog &d) {
        EXPECT_TRUE(d.isPageDisabled(1));
        clickTab(d, 1);
        // The click on a disabled tab has to give exactly one beep and leave the dialog on page 0.
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(d.currentPage(), 0);
        // Path, browse button, start folder and arguments belong to the shortcut and are locked.
        // The title in 1307 can still be edited.
        for (int id : {1300, 1618, 1301, 1304})
            EXPECT_FALSE(enabled(d, id)) << id;
        EXPECT_TRUE(enabled(d, 1307));
        clickTab(d, 2);
        for (int id : {1363, 1360, 1365})
            EXPECT_FALSE(enabled(d, id)) << id;
    });
}

TEST_F(Properties, ChoosingAnIconInTheListAppliesItOnLeavingThePage)
{
    BarItem *item = program("/opt/x/prog");
    item->IconPath = "SHELL32.DLL";
    // Index -1 asks for the number of icons instead of a picture. The count is read at run time,
    // so the test does not depend on how many stock icons there are.
    const int stockIcons = ExtractIcon("SHELL32.DLL", -1).count;
    // Index 3 is chosen below, so at least four icons are needed.
    ASSERT_GT(stockIcons, 3);
    edit(item, [&](ItemPropertiesDialog &d) {
        clickTab(d, 1);
        EXPECT_EQ(d.iconFile(), "SHELL32.DLL");
        EXPECT_EQ(d.heldIconCount(), stockIcons);
        EXPECT_EQ(d.GetDlgItem(1605)->GetCount(), stockIcons);
        EXPECT_EQ(d.GetDlgItemText(1603), "SHELL32.DLL");
        ASSERT_NE(d.previewWindow(), nullptr);
        Control *list = d.GetDlgItem(1605);
        list->SetCurSel(3);
        // As in Windows, setting the selection from code does not notify the parent. The message a
        // user's click would cause is therefore sent by hand, otherwise the dialog would not see
        // the choice.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1605, LBN_SELCHANGE), 0);
        EXPECT_EQ(d.chosenIconFile(), "SHELL32.DLL");
        EXPECT_EQ(d.chosenIconIndex(), 3);
        // Comparing the rendered pictures proves that the preview shows icon 3 and not just that
        // the index was noted.
        EXPECT_EQ(d.previewIcon()->render(32), ExtractIcon("SHELL32.DLL", 3).icon.render(32));
        // Leaving the icon page removes the preview window and applies the choice to the item, so
        // the preview must not be used after this.
        clickTab(d, 2);
        EXPECT_EQ(d.previewWindow(), nullptr);
        ok(d);
    });
    EXPECT_EQ(item->IconPath, "SHELL32.DLL");
    EXPECT_EQ(item->IconIndex, 3);
}

TEST_F(Properties, AnIconFileWithoutIconsShowsTheStockIconsAndDroppedFilesWithoutIconsAreReported)
{
    const QString text = env.writeFile("notes.txt", "no icons here\n");
    BarItem *item = program("/opt/x/prog");
    item->IconPath = text;
    // The answer is queued first because the message box opens in the middle of OnDropFiles and
    // would wait for one.
    responder.answerMessageBox(IDOK);
    edit(item, [&](ItemPropertiesDialog &d) {
        clickTab(d, 1);
        // An item whose own icon file has no icons opens the page with the stock list and without
        // a message.
        EXPECT_EQ(d.iconFile(), "SHELL32.DLL");
        EXPECT_GT(d.heldIconCount(), 0);

        // A file the user drops is treated differently from the item's own: there is no fallback
        // to the stock icons. The message appears, the list is emptied and the dropped file stays
        // the current one.
        d.OnDropFiles({text});
        const auto boxes = responder.requestsOf(Kind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "No icons exist in this file.");
        EXPECT_EQ(d.iconFile(), text);
        EXPECT_EQ(d.heldIconCount(), 0);
        EXPECT_EQ(d.GetDlgItem(1605)->GetCount(), 0);
        EXPECT_EQ(d.GetDlgItemText(1603), text);
    });
    // Cancelled: the item's icon stays.
    EXPECT_EQ(item->IconPath, text);
}

TEST_F(Properties, FilesDroppedOnTheDialogLoadTheFirstOnesIcons)
{
    const QString text = env.writeFile("notes.txt", "no icons here\n");
    BarItem *item = program("/opt/x/prog");
    responder.answerMessageBox(IDOK);
    edit(item, [&](ItemPropertiesDialog &d) {
        EXPECT_TRUE(d.widget()->acceptDrops());
        clickTab(d, 1);
        // The drop object lives on the stack and its address travels in the message. That works
        // because SendMessage returns only after the handler has run.
        platform::DropFiles drop({{text, "/second/file"}, {}}, POINT{5, 5}, true, false);
        d.SendMessage(WM_DROPFILES, WPARAM(&drop), 0);
        // The handler has to mark the drop as finished. Of the two files only the first is used,
        // so the nonexistent second one causes no further message.
        EXPECT_TRUE(drop.finished);
        EXPECT_EQ(d.iconFile(), text);
        EXPECT_EQ(responder.messageTexts(), QStringList{"No icons exist in this file."});
    });
}

TEST_F(Properties, TheIconBrowserRemembersItsFilterAndLoadsTheChosenFile)
{
    BarItem *item = program("/opt/x/prog");
    item->IconPath = "SHELL32.DLL";
    const QString text = env.writeFile("plain.txt", "x\n");
    // The answers are used in order: the first browse picks the text file with filter 4, the
    // second the stock file with filter 2. The first choice has no icons, so a message box may be
    // shown in between.
    responder.answerFile(text, 4).answerFile("SHELL32.DLL", 2);
    edit(item, [&](ItemPropertiesDialog &d) {
        clickTab(d, 1);
        d.GetDlgItem(1602)->Click();
        EXPECT_EQ(d.iconFile(), text);
        EXPECT_EQ(d.heldIconCount(), 0);
        d.GetDlgItem(1602)->Click();
        EXPECT_EQ(d.iconFile(), "SHELL32.DLL");
    });
    const auto asked = responder.requestsOf(Kind::FileDialog);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].file.title, "Select A File To Browse");
    // The first browse starts at filter 1. The second starts at 4, the filter the user left with
    // the time before, and not at 1 again.
    EXPECT_EQ(asked[0].file.filterIndex, 1);
    EXPECT_EQ(asked[1].file.filterIndex, 4);
}

TEST_F(Properties, TheApplicationBrowserFillsThePath)
{
    BarItem *item = program("/opt/x/prog");
    const QString prog = script("chosen");
    responder.answerFile(prog);
    edit(item, [&](ItemPropertiesDialog &d) {
        // Browsing only fills the edit field. The dialog is then cancelled by edit(), so the item
        // itself is not checked.
        d.GetDlgItem(1618)->Click();
        EXPECT_EQ(d.GetDlgItemText(1300), prog);
    });
    const auto asked = responder.requestsOf(Kind::FileDialog);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].file.title, "Select An Application");
}

TEST_F(Properties, InstallRegistersTheHotKeyAtOnceAndCancelKeepsIt)
{
    BarItem *item = program("/opt/x/prog");
    edit(item, [&](ItemPropertiesDialog &d) {
        QWindow *window = d.widget()->windowHandle();
        d.GetDlgItem(1309)->SetFocus();
        // Key events go to the control that has the focus, and the focus may arrive only after
        // some events are handled. Sending keys earlier would lose them.
        ASSERT_TRUE(waitFor([&] { return d.GetDlgItem(1309)->HasFocus(); }));
        // The modifiers are pressed one by one and held while E is clicked, as on a real keyboard,
        // then released in reverse order. The result is virtual key 0x45, the letter E, with Alt
        // and Ctrl.
        QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(window, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyRelease(window, Qt::Key_Alt, Qt::ControlModifier);
        QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(d.workingHotKey().VirtualKey, 0x45u);
        EXPECT_EQ(d.workingHotKey().KeyFlags, HOTKEY_ALT | HOTKEY_CTRL);
        // Nothing is registered before "Install".
        EXPECT_EQ(hotKeys.find(bar(), item->HotKeyId), nullptr);
        ASSERT_TRUE(enabled(d, 1015));
        d.GetDlgItem(1015)->Click();
        EXPECT_FALSE(enabled(d, 1015));
        // The Install button has just been disabled and cannot keep the focus, so it moves to OK,
        // possibly after a few events.
        EXPECT_TRUE(d.GetDlgItem(IDOK)->HasFocus() || waitFor([&] { return d.GetDlgItem(IDOK)->HasFocus(); }));
        // Cancel comes after Install on purpose: the key was stored and registered at the click,
        // and cancelling must not take it back.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(item->AppHotKey.VirtualKey, 0x45u);
    EXPECT_EQ(item->AppHotKey.KeyFlags, HOTKEY_ALT | HOTKEY_CTRL);
    const auto *registered = hotKeys.find(bar(), item->HotKeyId);
    ASSERT_NE(registered, nullptr);
    // The item keeps the keys as HOTKEY_ flags while the service takes MOD_ flags. Those sets use
    // different bits, so the values have to be translated on registering and not passed on.
    EXPECT_EQ(registered->modifiers, UINT(MOD_ALT | MOD_CONTROL));
    EXPECT_EQ(registered->vk, 0x45u);
}

TEST_F(Properties, HelpOpensTheItemPropertiesTopic)
{
    // Created before the dialog opens, so that the click on Help is recorded instead of opening a
    // real page.
    RecordingOpener opener;
    BarItem *item = program("/opt/x/prog");
    edit(item, [&](ItemPropertiesDialog &d) { d.GetDlgItem(3)->Click(); });
    const auto calls = opener.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].target.endsWith("#context-35")) << calls[0].target.toStdString();
}

TEST_F(Properties, ANewItemFromTheMenuIsKeptOnOkWithItsIconFromThePath)
{
    const QString prog = script("newone");
    const size_t before = bar()->Items.size();
    // edit() cannot be used here because the item does not exist yet; the menu command creates it
    // and opens the dialog itself.
    responder.answerDialog([&](Dialog &d) {
        EXPECT_EQ(d.GetWindowText(), "ToolBar Item Info");
        EXPECT_EQ(d.GetDlgItemText(1300), "");
        d.SetDlgItemText(1300, prog);
        // OK is sent without changing the page first, so the icon and the empty title must be
        // derived from the path on OK as well.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return IDOK;
    });
    // The call returns only after the dialog has been answered, so the item list can be checked
    // straight away.
    bar()->SendMessage(WM_COMMAND, 40020);
    ASSERT_EQ(bar()->Items.size(), before + 1);
    // A new item goes to the end of the list. Its title is the script's file name, and show state
    // 1 and priority 0x20 are the values it starts with.
    BarItem *added = bar()->Items.back();
    EXPECT_EQ(added->TheApp, prog);
    EXPECT_EQ(added->Name, "newone");
    EXPECT_EQ(added->IconPath, prog);
    EXPECT_EQ(added->ShowState, 1);
    EXPECT_EQ(added->Priority, 0x20u);
    EXPECT_FALSE(added->IconBits.empty());
}

TEST_F(Properties, ANewItemFromTheMenuIsRemovedOnCancel)
{
    const size_t before = bar()->Items.size();
    responder.answerDialog([&](Dialog &d) {
        // A path is typed before cancelling, so the test shows that even a filled-in new item is
        // dropped.
        d.SetDlgItemText(1300, "/opt/x/never");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return IDCANCEL;
    });
    bar()->SendMessage(WM_COMMAND, 40020);
    EXPECT_EQ(bar()->Items.size(), before);
    EXPECT_FALSE(apptest::userKeyExists());
}

TEST_F(Properties, ACopyOnAPopupBarPassesItsChangesToItsSource)
{
    BarItem *source = program("/opt/x/prog");
    auto *popup = new BarWindow(3, FALSE);
    // The copy is tied to its source and placed on another bar. OK on the copy must therefore also
    // change the source, or the edit would be missing from the main bar.
    auto *copy = new BarItem(*source, popup, TRUE);
    edit(copy, [&](ItemPropertiesDialog &d) {
        d.SetDlgItemText(1307, "Renamed");
        d.SetDlgItemText(1304, "-z");
        ok(d);
    });
    EXPECT_EQ(source->Name, "Renamed");
    EXPECT_EQ(source->CommandLine, "-z");
}

}  // namespace
