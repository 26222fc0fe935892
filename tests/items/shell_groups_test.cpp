// Groups and items filled from the desktop's settings entries, printers and folders.
#include "items/new_group.h"
#include "items/shell_groups.h"
#include "tests/items/bar_fixture.h"

namespace {

class ShellGroupsTest : public BarFixture {
protected:
    // The entries differ in file name and Name alone and all carry the Settings category, so an
    // entry left out of a group was left out for one of those two.
    void settingsEntry(const QString &file, const QString &name)
    {
        env.writeFile("data/applications/" + file,
                      ("[Desktop Entry]\nType=Application\nName=" + name
                       + "\nExec=true\nIcon=preferences-system\nCategories=Settings;\n")
                          .toUtf8());
    }
};

// Two items exist beforehand, so five means the group item plus two entries. The new group gets 5,
// one above the highest number in use, 4. The editor entry lacks the Settings category and stays
// out.
TEST_F(ShellGroupsTest, SettingsGroupHoldsEverySettingsEntryButPrintersAndFonts)
{
    program("/usr/bin/a", 0, nullptr, "a");
    group("Old", 4);
    settingsEntry("display.desktop", "Display");
    settingsEntry("printers.desktop", "Printers");
    settingsEntry("fonts.desktop", "Fonts");
    settingsEntry("mouse.desktop", "Mouse and Touchpad");
    settingsEntry("printer-setup.desktop", "Network Printers Setup");
    env.writeFile("data/applications/editor.desktop",
                  "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\nCategories=Utility;\n");
    // A group other than the main one is shown, which tells BelongsTo 0 below apart from simply
    // taking the group on display.
    mainBar->CurrentGroup = 4;

    AddControlPanelGroup();
    ASSERT_EQ(mainBar->Items.size(), 5u);
    const BarItem *settings = mainBar->Items[2];
    EXPECT_EQ(settings->TheApp, "QORGROUP");
    EXPECT_EQ(settings->Name, "Settings");
    EXPECT_EQ(settings->Group, 5);
    EXPECT_EQ(settings->BelongsTo, 0);
    QStringList names;
    for (size_t i = 3; i < mainBar->Items.size(); ++i) {
        const BarItem *item = mainBar->Items[i];
        names << item->Name;
        EXPECT_EQ(item->TheApp, "CONTROL.EXE");
        EXPECT_EQ(item->BelongsTo, 5);
        EXPECT_EQ(item->CommandLine, item->IconPath);
        EXPECT_TRUE(item->CommandLine.endsWith(".desktop")) << item->CommandLine.toStdString();
        EXPECT_EQ(item->Priority, 0x20u);
        EXPECT_EQ(item->ICFIndex, -1);
        EXPECT_EQ(item->ShowState, 1);
        EXPECT_EQ(item->Shown, 1) << "the new group is the one shown";
    }
    EXPECT_EQ(mainBar->Items[0]->Shown, 0);
    // An entry whose name merely contains Printers is left out too, though its file is not
    // printers.desktop.
    EXPECT_EQ(names, (QStringList{"Display", "Mouse and Touchpad"}));
    EXPECT_EQ(mainBar->CurrentGroup, 5);
}

TEST_F(ShellGroupsTest, PrintersGroupWithoutAPrintServerIsEmpty)
{
    // The socket path does not exist, so printers set up on the machine that runs the test cannot
    // join the group.
    env.set("CUPS_SERVER", env.root() + "/no-cups-socket");
    AddPrintersGroup();
    ASSERT_EQ(mainBar->Items.size(), 1u);
    EXPECT_EQ(mainBar->Items[0]->Name, "Printers");
    EXPECT_EQ(mainBar->Items[0]->Group, 1);
}

TEST_F(ShellGroupsTest, NoGroupNumberLeftMeansNothingIsAdded)
{
    // Numbers 1 to 254 are free, yet 255 in use is enough to refuse a new group: gaps are not
    // filled.
    group("Last", 255);
    settingsEntry("display.desktop", "Display");
    AddControlPanelGroup();
    AddPrintersGroup();
    EXPECT_EQ(mainBar->Items.size(), 1u);
    // Null is the answer with or without a name, so a caller has to test the result before using
    // it.
    EXPECT_EQ(addNewGroup(mainBar, "Another"), nullptr);
    EXPECT_EQ(addNewGroup(mainBar, ""), nullptr);
}

struct FolderCase {
    int kind;
    const char *theApp;
    const char *name;
    int iconIndex;
    int toolKind;
};

class ShellFolderTest : public ShellGroupsTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(ShellFolderTest, OneItemOnTheMainGroup)
{
    const FolderCase &c = GetParam();
    // Starts away from the main group so that the last check sees the call switch back to 0.
    mainBar->CurrentGroup = 3;
    BarItem *item = AddShellFolderItem(c.kind);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->TheApp, c.theApp);
    EXPECT_EQ(item->Name, c.name);
    EXPECT_EQ(item->IconIndex, c.iconIndex);
    EXPECT_EQ(item->IconPath, "SHELL32.DLL");
    EXPECT_EQ(item->CommandLine, "SHELL32.DLL");
    EXPECT_EQ(item->BelongsTo, 0);
    EXPECT_EQ(item->Kind, c.toolKind);
    EXPECT_EQ(mainBar->CurrentGroup, 0);
}

// Kind 99 is not one of the folders and gets the same item as 12, the computer.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ShellFolderTest,
    ::testing::Values(FolderCase{12, "QORCOMPUTER.EXE", "My Computer", 44, ToolKind::Computer},
                      FolderCase{13, "QORNETWORK.EXE", "Network Neighborhood", 17, ToolKind::Network},
                      FolderCase{14, "QORFONTS.EXE", "Fonts", 18, ToolKind::Fonts},
                      FolderCase{99, "QORCOMPUTER.EXE", "My Computer", 44, ToolKind::Computer}));

}  // namespace
