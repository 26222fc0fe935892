// The notes file: its bytes as written, what each version reads back as, the headers that load
// nothing, damaged files, and the files and folders that cannot be written.
#include "tests/tools/notes_fixture.h"

#include <QDate>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

using namespace platform;

namespace {

using Kind = ScriptedResponder::Kind;
using State = NotesFileContents::State;

// The place as edges. MoveWindow takes a width and a height instead, so a note moved to 40, 50
// with size 220 by 280 ends at 40 + 220 = 260 and 50 + 280 = 330.
const RECT kPlace{40, 50, 260, 330};

// The bytes are compared with a file built by hand before they are decoded. A round trip alone
// would also pass if writer and reader shared the same mistake.
TEST_F(NotesTest, SavedNotesAreStoredByteForByteAndReadBackFieldByField)
{
    const QString title = QStringLiteral("Shopping");
    NoteWindow *first = openNote(&title);
    first->MoveWindow(40, 50, 220, 280, TRUE);
    first->setText(QStringLiteral("milk\r\nbread"));
    // Without a title the note gets a date title, which the expected bytes below give in format 3.
    // It is moved before it is minimised, because the file must hold the normal place (300 + 200 =
    // 500, 20 + 150 = 170) with the minimised state beside it as a flag of 1.
    NoteWindow *second = openNote();
    second->logFont = testFont("Courier New", -13);
    second->MoveWindow(300, 20, 200, 150, TRUE);
    second->ShowWindow(SW_MINIMIZE);

    saveNotesFile();
    const QByteArray expected =
        NotesBytes()
            .header(2, 2)
            .record(2, kPlace, appState->notesFont, "milk\r\nbread", 0, "Shopping")
            .record(2, RECT{300, 20, 500, 170}, testFont("Courier New", -13), "", 1,
                    noteDateTitle(3, QDate::currentDate()).toUtf8())
            .bytes;
    const QByteArray written = readAll(notesPath());
    // Compared as hex so that a failure shows the zero bytes and the binary fields legibly.
    EXPECT_EQ(written.toHex(), expected.toHex());

    const NotesFileContents back = decodeNotesFile(written);
    ASSERT_EQ(back.state, State::Read);
    EXPECT_EQ(back.version, 2);
    ASSERT_EQ(back.notes.size(), 2u);
    EXPECT_EQ(back.notes[0].rect, kPlace);
    EXPECT_EQ(back.notes[0].logFont, appState->notesFont);
    EXPECT_EQ(back.notes[0].text, "milk\r\nbread");
    EXPECT_FALSE(back.notes[0].iconic);
    EXPECT_EQ(back.notes[0].title, "Shopping");
    EXPECT_EQ(back.notes[1].rect, (RECT{300, 20, 500, 170}));
    EXPECT_EQ(back.notes[1].logFont, testFont("Courier New", -13));
    EXPECT_TRUE(back.notes[1].iconic);
}

TEST_F(NotesTest, TitlesAndTextsAreCutWhereTheFieldsEnd)
{
    const QString longTitle = QString(120, QLatin1Char('t'));
    NoteWindow *note = openNote(&longTitle);
    EXPECT_EQ(note->GetWindowText(), longTitle);   // the window keeps it all
    saveNotesFile();
    const QByteArray written = readAll(notesPath());
    // Eight bytes of header (version and count), then a record with an empty text: 16 for the
    // rectangle, 60 for the font, 4 for the text length, 0 of text, 4 for the minimised flag and
    // 100 for the title, 184 in all. The title field therefore begins 84 bytes into the record. A
    // longer text moves it back by its own length.
    ASSERT_EQ(written.size(), 8 + 184);
    const QByteArray field = written.mid(8 + 84, 100);
    EXPECT_EQ(field.left(99), QByteArray(99, 't'));
    EXPECT_EQ(field[99], '\0');

    // Cut at a character boundary: a two-byte character never loses its second byte.
    NoteRecord record;
    // 98 + 2 makes 100 bytes, but the field holds 99 and a closing zero. A plain cut at 99 would
    // leave half of the last character, so the whole character goes and 98 bytes come back. The
    // text does the same at its own limit: 64998 + 2 = 65000 bytes is one too many, and 64998
    // remain.
    record.title = QByteArray(98, 'a') + QStringLiteral("\u00e9").toUtf8();
    record.text = QByteArray(64998, 'x') + QStringLiteral("\u00e9").toUtf8();
    const NotesFileContents back = decodeNotesFile(encodeNotesFile({record}));
    ASSERT_EQ(back.notes.size(), 1u);
    EXPECT_EQ(back.notes[0].title, QByteArray(98, 'a'));
    EXPECT_EQ(back.notes[0].text, QByteArray(64998, 'x'));
}

TEST_F(NotesTest, HeadersThatLoadNothing)
{
    const LOGFONT lf = appState->notesFont;
    // The cases with a wrong count or version still carry one whole, valid record, so it is the
    // header alone that gets them rejected. A count of 91 must not be treated as a damaged file
    // from which one note could be saved.
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"short version", QByteArray("\x02\x00", 2)},
        {"no count", NotesBytes().i32(2).bytes},
        {"count 0", NotesBytes().header(2, 0).bytes},
        {"count 91", NotesBytes().header(2, 91).record(2, kPlace, lf, "x").bytes},
        {"count -1", NotesBytes().header(2, -1).record(2, kPlace, lf, "x").bytes},
        {"version 3", NotesBytes().header(3, 1).record(2, kPlace, lf, "x").bytes},
        {"version -1", NotesBytes().header(-1, 1).record(2, kPlace, lf, "x").bytes},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(decodeNotesFile(c.bytes).state, State::Rejected) << c.name;
        writeNotes(c.bytes);
        loadNotesFile();
        EXPECT_TRUE(appState->noteWindows.empty()) << c.name;
    }
    EXPECT_TRUE(responder.requests().empty()) << "a rejected file is passed over in silence";

    // A notes file that does not exist also gives no notes.
    QFile::remove(notesPath());
    loadNotesFile();
    EXPECT_TRUE(appState->noteWindows.empty());
}

TEST_F(NotesTest, OlderVersionsLoadWithDefaultTitlesAndShown)
{
    // Records of these versions are written without a flag or title, so the loader has to fill in
    // both: the note is shown normally, and its title is today's date in the format set in
    // dateFormat.
    for (int version : {0, 1}) {
        appState->dateFormat = 1;
        writeNotes(NotesBytes()
                       .header(version, 2)
                       .record(version, kPlace, testFont("Arial", -12), "first\r\nnote")
                       .record(version, RECT{10, 10, 210, 110}, appState->notesFont, "")
                       .bytes);
        loadNotesFile();
        ASSERT_EQ(appState->noteWindows.size(), 2u) << version;
        NoteWindow *first = appState->noteWindows[0];
        EXPECT_EQ(first->GetWindowText(), noteDateTitle(1, QDate::currentDate())) << version;
        EXPECT_EQ(first->text(), "first\r\nnote");
        EXPECT_EQ(first->logFont, testFont("Arial", -12));
        EXPECT_FALSE(first->IsIconic());
        EXPECT_TRUE(first->IsWindowVisible());
        RECT r;
        first->GetWindowRect(&r);
        EXPECT_EQ(r, kPlace);
        // The next version must start with no notes open, since the check above expects exactly
        // the two from its own file.
        closeAllNotes();
    }
}

TEST_F(NotesTest, ANoteSavedMinimisedComesBackMinimisedAtItsNormalPlace)
{
    NoteWindow *note = openNote();
    note->MoveWindow(40, 50, 220, 280, TRUE);
    note->setText(QStringLiteral("kept"));
    note->ShowWindow(SW_SHOWMINIMIZED);
    saveNotesFile();
    // With the windows gone, what comes back can only have come from the file.
    closeAllNotes();

    loadNotesFile();
    ASSERT_EQ(appState->noteWindows.size(), 1u);
    NoteWindow *back = appState->noteWindows[0];
    EXPECT_TRUE(back->IsIconic());
    // While the note is minimised its normal place is asked for separately. The restore below then
    // shows that the window really returns there.
    EXPECT_EQ(normalRect(back), kPlace);
    back->ShowWindow(SW_RESTORE);
    RECT r;
    back->GetWindowRect(&r);
    EXPECT_EQ(r, kPlace);
    EXPECT_EQ(back->text(), "kept");
}

TEST_F(NotesTest, ADamagedFileKeepsTheNotesBeforeTheDamageAndSaysSo)
{
    const LOGFONT lf = appState->notesFont;
    // The header announces two notes but only one record follows. Each case adds a spoilt second
    // one, so one note can be read in each.
    const QByteArray good = NotesBytes().header(2, 2).record(2, kPlace, lf, "kept", 0, "Kept").bytes;
    const QByteArray second = NotesBytes().record(2, kPlace, lf, "second text", 0, "Lost").bytes;
    // The second record is 195 bytes: 80 up to the end of the text length, 11 of text, 4 for the
    // flag and 100 for the title. Cutting at 10 stops inside the rectangle, at 84 after four
    // letters of the text, and one byte before the end inside the title. The case of 65001 has all
    // the bytes it announces (text, then 4 + 100), so only the limit on the length can refuse it.
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"ends in the rectangle", good + second.left(10)},
        {"ends in the text", good + second.left(84)},
        {"ends in the title", good + second.left(second.size() - 1)},
        {"length over 65000", good + NotesBytes().i32(0).i32(0).i32(9).i32(9).logFont(lf).i32(65001).bytes +
                                  QByteArray(65001 + 104, 'z')},
        {"negative length", good + NotesBytes().i32(0).i32(0).i32(9).i32(9).logFont(lf).i32(-1).bytes},
    };
    for (const Case &c : cases) {
        // A responder for each case, so that its one message is counted from zero.
        ScriptedResponder answers;
        answers.answerMessageBox(IDOK);
        writeNotes(c.bytes);
        loadNotesFile();
        ASSERT_EQ(appState->noteWindows.size(), 1u) << c.name;
        EXPECT_EQ(appState->noteWindows[0]->GetWindowText(), "Kept") << c.name;
        EXPECT_EQ(appState->noteWindows[0]->text(), "kept") << c.name;
        ASSERT_EQ(answers.messageTexts().size(), 1) << c.name;
        EXPECT_EQ(answers.messageTexts()[0],
                  QStringLiteral("The notes file\n%1\nis damaged: 1 of its 2 notes could be read.\n"
                                 "The file as it was is kept as\n%1.damaged")
                      .arg(notesPath()))
            << c.name;
        // The copy holds the whole file, the unreadable part included. Each case expects its own
        // bytes here, so a copy left by an earlier case has to be replaced.
        EXPECT_EQ(readAll(notesPath() + ".damaged"), c.bytes) << c.name;
        closeAllNotes();
    }
    // The length may reach the reader's whole block.
    EXPECT_EQ(decodeNotesFile(NotesBytes().header(2, 1).record(2, kPlace, lf, QByteArray(65000, 'a')).bytes).state,
              State::Read);
}

TEST_F(NotesTest, LatinOneTextsOfOlderFilesKeepTheirLetters)
{
    // Neither 0xE9 at the end of a text nor 0xFC is valid UTF-8, so these bytes can only be read
    // one letter to a byte, as Latin-1.
    writeNotes(NotesBytes().header(2, 1).record(2, kPlace, appState->notesFont, "caf\xe9", 0, "Men\xfc").bytes);
    loadNotesFile();
    ASSERT_EQ(appState->noteWindows.size(), 1u);
    EXPECT_EQ(appState->noteWindows[0]->text(), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(appState->noteWindows[0]->GetWindowText(), QStringLiteral("Men\u00fc"));
}

TEST_F(NotesTest, AReadOnlyNotesFileIsReadAndNotOverwritten)
{
    const QByteArray stored = NotesBytes().header(2, 1).record(2, kPlace, appState->notesFont, "old", 0, "Old").bytes;
    writeNotes(stored);
    // Replacing a file by renaming another over it needs write permission on the folder only. A
    // save that works that way must therefore look at the file's own permission, or the read-only
    // file would be replaced without a word.
    ASSERT_EQ(::chmod(QFile::encodeName(notesPath()).constData(), 0444), 0);
    loadNotesFile();
    ASSERT_EQ(appState->noteWindows.size(), 1u);
    appState->noteWindows[0]->setText(QStringLiteral("new text"));

    responder.answerMessageBox(IDOK);
    saveNotesFile();
    ASSERT_EQ(responder.messageTexts().size(), 1);
    EXPECT_EQ(responder.messageTexts()[0], platform::loadString(21) + "\n" + notesPath() + "\nError Reported: " +
                                               QString::number(EACCES) + "\n\nThe notes are kept in\n" +
                                               keptNotesPath());
    // The flags also carry the choice of buttons, so the mask picks out the icon alone.
    EXPECT_EQ(responder.requestsOf(Kind::MessageBox)[0].flags & MB_ICONMASK, UINT(MB_ICONHAND));
    EXPECT_EQ(readAll(notesPath()), stored);
    ASSERT_EQ(appState->noteWindows.size(), 1u);
    EXPECT_EQ(appState->noteWindows[0]->text(), "new text");
    // What could not be written where it belongs is not lost when the bar then exits.
    const NotesFileContents kept = decodeNotesFile(readAll(keptNotesPath()));
    ASSERT_EQ(kept.notes.size(), 1u);
    EXPECT_EQ(kept.notes[0].text, "new text");
}

TEST_F(NotesTest, NotesThatCanBeKeptNowhereAreReportedWithoutAPlace)
{
    // The folder beside the settings cannot be made below a plain file either.
    const QString plainFile = env.writeFile(QStringLiteral("plain"), "x");
    // This closes the second way out: the fallback folder lies under the settings folder, which is
    // now a plain file. The message must then end after the error number and name no place where
    // notes are kept.
    env.set("XDG_CONFIG_HOME", plainFile);
    appState->dataPath = plainFile + QStringLiteral("/data/");
    openNote()->setText(QStringLiteral("nowhere"));
    responder.answerMessageBox(IDOK);
    saveNotesFile();
    ASSERT_EQ(responder.messageTexts().size(), 1);
    EXPECT_EQ(responder.messageTexts()[0], platform::loadString(21) + "\n" + appState->dataPath + "QORDOCK.NOT" +
                                               "\nError Reported: " + QString::number(ENOTDIR));
    EXPECT_EQ(readAll(plainFile), "x");
}

TEST_F(NotesTest, AMissingDataFolderIsMadeAndAnUnusableOneIsReported)
{
    appState->dataPath = env.root() + QStringLiteral("/new folder/");
    openNote()->setText(QStringLiteral("still here"));
    saveNotesFile();
    EXPECT_EQ(decodeNotesFile(readAll(notesPath())).notes.size(), 1u);

    // A folder below a plain file can be neither made nor written.
    const QString plainFile = env.writeFile(QStringLiteral("plain"), "x");
    // Unlike in the test above, the settings folder is still usable here, so the notes go there
    // and the message says where.
    appState->dataPath = plainFile + QStringLiteral("/data/");
    responder.answerMessageBox(IDOK);
    saveNotesFile();
    ASSERT_EQ(responder.messageTexts().size(), 1);
    EXPECT_EQ(responder.messageTexts()[0], platform::loadString(21) + "\n" + appState->dataPath + "QORDOCK.NOT" +
                                               "\nError Reported: " + QString::number(ENOTDIR) +
                                               "\n\nThe notes are kept in\n" + keptNotesPath());
    EXPECT_EQ(readAll(plainFile), "x");
    EXPECT_EQ(appState->noteWindows[0]->text(), "still here");
    EXPECT_EQ(decodeNotesFile(readAll(keptNotesPath())).notes.size(), 1u);

    // No data folder chosen yet: open notes are kept beside the settings, and that is said; no
    // notes, no word.
    QFile::remove(keptNotesPath());
    appState->dataPath.clear();
    responder.answerMessageBox(IDOK);
    saveNotesFile();
    // The responder still holds the message from the unusable folder, so this is the second one,
    // at index 1. With no data folder the message gives the bare file name.
    ASSERT_EQ(responder.messageTexts().size(), 2);
    EXPECT_EQ(responder.messageTexts()[1], platform::loadString(21) + "\nQORDOCK.NOT\nError Reported: " +
                                               QString::number(ENOENT) + "\n\nThe notes are kept in\n" +
                                               keptNotesPath());
    EXPECT_EQ(decodeNotesFile(readAll(keptNotesPath())).notes.size(), 1u);
    closeAllNotes();
    saveNotesFile();
    // Still two: with no notes open there is nothing to lose, so the missing folder is not
    // reported.
    EXPECT_EQ(responder.messageTexts().size(), 2);
}

TEST_F(NotesTest, SavingReplacesTheOldFileOnlyWhenTheNewOneIsComplete)
{
    // The old file is never loaded, so only the new note is open. Finding one note afterwards
    // shows that the save replaces the file's contents and does not add to them.
    writeNotes(NotesBytes().header(2, 1).record(2, kPlace, appState->notesFont, "old", 0, "Old").bytes);
    openNote()->setText(QStringLiteral("new"));
    saveNotesFile();
    const NotesFileContents back = decodeNotesFile(readAll(notesPath()));
    ASSERT_EQ(back.notes.size(), 1u);
    EXPECT_EQ(back.notes[0].text, "new");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(appState->dataPath).entryList(QDir::Files | QDir::Hidden), QStringList{"QORDOCK.NOT"});
}

TEST_F(NotesTest, PlacesBeyondAnyScreenAreKeptWithinReach)
{
    // The width, 4000000000, does not fit in a signed 32-bit number, whose largest value is
    // 2147483647. The edges have to be brought within range before one is subtracted from the
    // other.
    writeNotes(NotesBytes()
                   .header(2, 1)
                   .record(2, RECT{-2000000000, 5, 2000000000, 6}, appState->notesFont, "far", 0, "Far")
                   .bytes);
    loadNotesFile();
    ASSERT_EQ(appState->noteWindows.size(), 1u);
    RECT r;
    appState->noteWindows[0]->GetWindowRect(&r);
    EXPECT_EQ(r.left, -32000);
    EXPECT_LE(r.right - r.left, 8192);
}

}  // namespace
