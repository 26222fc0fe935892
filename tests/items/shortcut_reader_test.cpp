// Reading desktop entries into item fields.
#include "items/shortcut_reader.h"
#include "tests/support/temp_env.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class ShortcutReaderTest : public ::testing::Test {
protected:
    // An empty function brings back the default lookup. One test installs a lambda that refers to
    // its own local variable, which must not be called after that test has returned.
    void TearDown() override { setShortcutFindExecutable({}); }
    TempEnv env;
};

TEST_F(ShortcutReaderTest, AProgramEntryGivesItsFields)
{
    const QString program = env.writeFile("bin/editor", "#!/bin/sh\n");
    // The execute bit makes this a program; the plain text file in TheDefaultLookupAsksTheDesktop
    // becomes an argument instead of the target.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString link = env.writeFile("links/My Editor.desktop",
                                       ("[Desktop Entry]\nType=Application\nName=Editor\nExec=" + program
                                        + " --new-window \"two words\" %F\nPath=/srv/work\nIcon=accessories-text-editor\n")
                                           .toUtf8());
    ShortcutFields f;
    EXPECT_EQ(ReadShortcut(nullptr, link, &f), SHORTCUT_OK);
    EXPECT_EQ(f.target, program);
    // The field code %F is dropped, and the double-quoted pair comes back in single quotes so that
    // it still splits as one argument.
    EXPECT_EQ(f.arguments, "--new-window 'two words'");
    EXPECT_EQ(f.startDirectory, "/srv/work");
    EXPECT_EQ(f.iconPath, "accessories-text-editor");
    EXPECT_EQ(f.iconIndex, 0);
    // Taken from the file name without its extension; the entry's own Name is Editor.
    EXPECT_EQ(f.name, "My Editor");
}

TEST_F(ShortcutReaderTest, AnUnreadableShortcutLeavesTheOutputsEmpty)
{
    const QString garbage = env.writeFile("links/Broken.desktop", "not a desktop entry at all\n");
    // One file exists but has no entry in it, the other does not exist; both give the same code.
    for (const QString &link : {garbage, env.root() + "/links/Missing.desktop"}) {
        ShortcutFields f;
        // A leftover value shows that a failed read clears the fields and does not just skip them.
        f.target = "stale";
        EXPECT_EQ(ReadShortcut(nullptr, link, &f), SHORTCUT_UNREADABLE);
        EXPECT_TRUE(f.target.isEmpty());
        EXPECT_TRUE(f.arguments.isEmpty());
        EXPECT_TRUE(f.startDirectory.isEmpty());
        EXPECT_TRUE(f.iconPath.isEmpty());
        EXPECT_EQ(f.name, link) << "the name stays the path";
    }
    // With no place for the fields the call still returns its code.
    EXPECT_EQ(ReadShortcut(nullptr, garbage, nullptr), SHORTCUT_UNREADABLE);
}

TEST_F(ShortcutReaderTest, AnEntryWithoutExecHasNoTarget)
{
    const QString link = env.writeFile("links/Nothing.desktop",
                                       "[Desktop Entry]\nType=Application\nName=Nothing\nIcon=x\n");
    ShortcutFields f;
    // A missing Exec is no failure, so a caller must look at target before starting anything.
    EXPECT_EQ(ReadShortcut(nullptr, link, &f), SHORTCUT_OK);
    EXPECT_TRUE(f.target.isEmpty());
    EXPECT_TRUE(f.arguments.isEmpty());
    EXPECT_EQ(f.iconPath, "x");
    EXPECT_EQ(f.name, "Nothing");
}

TEST_F(ShortcutReaderTest, ADocumentBecomesTheArgumentOfTheProgramThatOpensIt)
{
    // The upper-case extension is recognised and cut from the name as well.
    const QString link = env.writeFile("links/Page.DESKTOP",
                                       "[Desktop Entry]\nType=Link\nName=Page\nURL=https://example.org/a b.html\n");
    QString asked;
    setShortcutFindExecutable([&](const QString &document) {
        asked = document;
        return QStringLiteral("/usr/bin/browser");
    });
    ShortcutFields f;
    EXPECT_EQ(ReadShortcut(nullptr, link, &f), SHORTCUT_OK);
    // The lookup gets the address as it stands in the entry; the quotes appear in arguments alone.
    EXPECT_EQ(asked, "https://example.org/a b.html");
    EXPECT_EQ(f.target, "/usr/bin/browser");
    EXPECT_EQ(f.arguments, "'https://example.org/a b.html'") << "kept one argument when split";
    EXPECT_EQ(f.name, "Page");

    setShortcutFindExecutable({});
    EXPECT_EQ(ReadShortcut(nullptr, link, &f), SHORTCUT_OK);
    EXPECT_TRUE(f.target.isEmpty()) << "no program is known for the document";
}

}  // namespace

namespace {

// Without a replacement the desktop's default application for the document's type is asked;
// in a fresh environment a text file has none, and a program is its own.
TEST_F(ShortcutReaderTest, TheDefaultLookupAsksTheDesktop)
{
    const QString document = env.writeFile("docs/notes.txt", "text\n");
    const QString link = env.writeFile("links/Notes.desktop",
                                       ("[Desktop Entry]\nType=Application\nName=Notes\nExec=" + document + "\n").toUtf8());
    // Hides the applications installed on the machine, which could otherwise offer a default for
    // text files.
    env.set("XDG_DATA_DIRS", env.root() + "/no-system-data");
    ShortcutFields f;
    EXPECT_EQ(ReadShortcut(nullptr, link, &f), SHORTCUT_OK);
    EXPECT_EQ(f.arguments, document);
    EXPECT_TRUE(f.target.isEmpty()) << f.target.toStdString();
}

}  // namespace
