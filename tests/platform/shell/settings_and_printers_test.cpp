/*
 * Checks two lists: the settings panels taken from installed .desktop entries, and the printers
 * made from CUPS destinations. The panel test writes its own entries into a temporary data folder
 * and compares the filtered, ordered result. The printer tests mostly convert hand-made
 * destinations, so they need no print server.
 */
#include "platform/shell/printers.h"
#include "platform/shell/settings_entries.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(SettingsEntries, SettingsCategoryWithoutPrintersAndFonts)
{
    TempEnv env;
    env.set("XDG_DATA_DIRS", env.root() + "/sys");
    env.set("LC_ALL", "C");
    env.unset("XDG_CURRENT_DESKTOP");
    // The icon name is built from the file name, so each entry can be recognised by its icon as
    // well.
    auto write = [&](const char *file, const char *name, const char *categories,
                     const char *extra = "") {
        return env.writeFile(QString("sys/applications/") + file,
                             QByteArray("[Desktop Entry]\nType=Application\nExec=x\nName=") + name
                                 + "\nIcon=icon-" + file + "\nCategories=" + categories + "\n"
                                 + extra);
    };
    const QString mouse = write("mouse.desktop", "Mouse", "Settings;HardwareSettings;");
    // Settings need not be the first category.
    const QString display = write("display.desktop", "Display", "GTK;Settings;");
    // These five must be left out: two concern printers, one fonts, one lacks the Settings
    // category and one is hidden.
    write("printers.desktop", "Printers", "Settings;");
    write("cups.desktop", "Manage Printers", "Settings;Printing;");
    write("fonts.desktop", "Fonts", "Settings;");
    write("editor.desktop", "Editor", "Utility;");
    write("hidden.desktop", "Hidden Panel", "Settings;", "NoDisplay=true\n");

    const std::vector<SettingsEntry> entries = settingsEntries();
    ASSERT_EQ(entries.size(), 2u);
    // Display comes first although it was written second, so the order is not that of creation.
    EXPECT_EQ(entries[0].name, "Display");
    EXPECT_EQ(entries[0].icon, "icon-display.desktop");
    EXPECT_EQ(entries[0].entryPath, display);
    EXPECT_EQ(entries[1].name, "Mouse");
    EXPECT_EQ(entries[1].entryPath, mouse);
}

TEST(Printers, DestinationsBecomePrinters)
{
    const Printer local = printerFromDestination("laser", "", true,
                                                 {{"printer-type", "4124"},
                                                  {"printer-info", "Office Laser"},
                                                  {"printer-location", "Room 2"}});
    EXPECT_EQ(local.name, "laser");
    EXPECT_TRUE(local.isDefault);
    EXPECT_FALSE(local.isRemote);
    EXPECT_EQ(local.description, "Office Laser");
    EXPECT_EQ(local.location, "Room 2");

    // 4126 is 4124 plus 2, and that one bit is what turns the printer into a remote one. The
    // instance is joined to the name with a slash.
    const Printer remote = printerFromDestination("shared", "duplex", false, {{"printer-type", "4126"}});
    EXPECT_EQ(remote.name, "shared/duplex");
    EXPECT_FALSE(remote.isDefault);
    EXPECT_TRUE(remote.isRemote);

    // A type that is not a number counts as having no bits set, hence not remote.
    EXPECT_FALSE(printerFromDestination("p", "", false, {{"printer-type", "junk"}}).isRemote);
}

TEST(Printers, NoServerGivesAnEmptyList)
{
    TempEnv env;
    // Names a socket that does not exist, so the connection fails whatever server the machine
    // runs.
    env.set("CUPS_SERVER", env.root() + "/no-cups.sock");
    EXPECT_TRUE(printers().empty());
}

}  // namespace
