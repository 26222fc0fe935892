/*
 * Round-trips resource scripts through their packed form: text is parsed, packed, unpacked and
 * compared with the script it came from. A sample script and the program's own script from the
 * source tree go through the same comparison, and the sample's contents are then checked directly.
 * The second test starts from one good pack, damages a copy in one way at a time and expects
 * unpack to give nothing.
 */
#include "platform/res/resource_script.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// One of every kind of resource and statement the scripts use.
const char kScript[] = R"(#define IDM_OPEN 101
STRINGTABLE
BEGIN
  1, "Hello\tWorld"
  2, "Caf\xc3\xa9 \"quoted\""
  65535, ""
END
1 MENU
BEGIN
  POPUP "&File"
  BEGIN
    MENUITEM "&Open\tCtrl+O", IDM_OPEN
    MENUITEM SEPARATOR
    POPUP "Recent"
    BEGIN
      MENUITEM "One", 201, GRAYED, CHECKED
    END
  END
  MENUITEM "&Help", 300, MENUBARBREAK
END
KEYS ACCELERATORS
BEGIN
  "O", IDM_OPEN, VIRTKEY, CONTROL
  "^C", 102
  112, 103, VIRTKEY, SHIFT, ALT
END
10 DIALOG 0, 0, 100, 50
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "Plain"
FONT 8, "MS Sans Serif"
BEGIN
  DEFPUSHBUTTON "OK", 1, 10, 30, 40, 14
  LTEXT "Name:", -1, 5, 5, 30, 8
  EDITTEXT 100, 40, 5, 50, 12, ES_AUTOHSCROLL
END
NAMED DIALOGEX 1, 2, 120, 60, 77
STYLE WS_POPUP
EXSTYLE WS_EX_TOOLWINDOW
CAPTION "Extended"
MENU 1
CLASS "MyClass"
FONT 9, "Arial", 700, 1, 0
BEGIN
  CONTROL "Check", 200, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 5, 60, 10
  ICON "APPICON", -1, 5, 20, 20, 20
END
APPICON ICON "icons/app.svg"
7 BITMAP "bitmaps/seven.png"
)";

// A failed parse is reported with its line and message but does not stop the test; the caller then
// goes on with an empty script.
ResourceScript parsed(const QByteArray &text)
{
    ResourceError error;
    std::optional<ResourceScript> script = ResourceScript::parse(text, &error);
    EXPECT_TRUE(script) << error.line << ": " << error.message.toStdString();
    return script.value_or(ResourceScript());
}

// Reads from the source tree, not from the embedded copy, so the tree must still be there when the
// test runs.
QByteArray programScript()
{
    QFile file(QStringLiteral(QD_SOURCE_DIR "/res/qordock.rc"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

}  // namespace

TEST(ResourcePack, EveryKindOfResourceComesBackAsItWasParsed)
{
    for (const QByteArray &text : {QByteArray(kScript), programScript(), QByteArray("// nothing\n")}) {
        const ResourceScript script = parsed(text);
        const std::optional<ResourceScript> unpacked = ResourceScript::unpack(script.pack());
        ASSERT_TRUE(unpacked);
        EXPECT_TRUE(*unpacked == script);
    }
    // The sample holds what it is meant to: a comparison of empty scripts proves nothing.
    const ResourceScript sample = parsed(kScript);
    EXPECT_EQ(sample.strings().size(), 3u);
    ASSERT_EQ(sample.menus().size(), 1u);
    // Separators take an index too: items[0] is "&File", and its children are "&Open", the
    // separator and "Recent", so children[2] is "Recent".
    EXPECT_EQ(sample.menus()[0].items[0].children[2].children[0].text, QStringLiteral("One"));
    EXPECT_EQ(sample.acceleratorTables().size(), 1u);
    ASSERT_EQ(sample.dialogs().size(), 2u);
    EXPECT_TRUE(sample.dialogs()[1].extended);
    // The fifth number after DIALOGEX, which the plain DIALOG above does not have.
    EXPECT_EQ(sample.dialogs()[1].helpId, 77u);
    EXPECT_EQ(sample.pictures().size(), 2u);
    // A change deep inside is seen by the comparison the round trip relies on.
    QByteArray moved(kScript);
    // Moves the ICON control from y 20 to y 21. The searched text must match the sample exactly,
    // or nothing is replaced and the check below fails.
    moved.replace("-1, 5, 20, 20, 20", "-1, 5, 21, 20, 20");
    EXPECT_FALSE(parsed(moved) == sample);
}

TEST(ResourcePack, DamagedOrForeignBytesGiveNothing)
{
    const QByteArray pack = parsed(kScript).pack();
    // Cut short anywhere.
    for (qsizetype size = 0; size < pack.size(); ++size)
        ASSERT_FALSE(ResourceScript::unpack(pack.left(size))) << "cut at " << size;
    EXPECT_FALSE(ResourceScript::unpack(pack + '\0')) << "a byte after the end";

    QByteArray foreign = pack;
    foreign[0] = 'X';
    EXPECT_FALSE(ResourceScript::unpack(foreign)) << "another mark";
    QByteArray later = pack;
    later[7] = char(later[7] + 1);
    EXPECT_FALSE(ResourceScript::unpack(later)) << "another version";
    // A count far beyond the bytes is refused before anything is made for it.
    QByteArray huge = pack;
    // The mark and the version stay intact here, so the refusal has to come from the count.
    huge[8] = char(0x7F);
    EXPECT_FALSE(ResourceScript::unpack(huge)) << "a count beyond the bytes";
    EXPECT_FALSE(ResourceScript::unpack("not a pack at all"));
}
