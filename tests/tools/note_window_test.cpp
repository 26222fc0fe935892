// Note windows: how they open and are titled, the file commands, the title and font commands,
// the commands on all notes, the information dialog, and the limit on open notes.
#include "tests/tools/notes_fixture.h"
#include "tools/note_info_dialog.h"

#include "items/bar_item.h"
#include "launch/launch_engine.h"
#include "platform/res/resource_script.h"
#include "platform/ui/accelerator.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/control.h"
#include "platform/ui/message_beep.h"

#include <QKeyEvent>

#include <QDate>
#include <QFileInfo>
#include <sys/stat.h>

using namespace platform;

namespace {

using Kind = ScriptedResponder::Kind;

// The field of the information dialog that shows how many notes are open.
constexpr int kCountId = 1355;

// Format 1 puts the month first, 2 the day first and 3 uses the month's short name. Any other
// number, 255 included, leaves the bare "Note " with its trailing space.
TEST_F(NotesTest, NewNotesAreTitledByTheDateFormat)
{
    const QDate day(1996, 12, 5);
    struct Case {
        int format;
        const char *title;
    } cases[] = {{1, "Note 12-5-96"}, {2, "Note 5-12-96"}, {3, "Note Dec 5"}, {0, "Note "}, {4, "Note "},
                 {255, "Note "}};
    for (const Case &c : cases)
        EXPECT_EQ(noteDateTitle(c.format, day), QString::fromLatin1(c.title)) << c.format;
    // Nothing is padded with zeros: the year 2005 becomes 5, not 05.
    EXPECT_EQ(noteDateTitle(1, QDate(2005, 1, 9)), "Note 1-9-5");

    appState->dateFormat = 0;
    EXPECT_EQ(openNote()->GetWindowText(), "Note ");
    appState->dateFormat = 2;
    EXPECT_EQ(openNote()->GetWindowText(), noteDateTitle(2, QDate::currentDate()));
}

// Follows two notes from opening to closing. A hidden note counts as open just like a visible one,
// and the list keeps the order of opening.
TEST_F(NotesTest, ANoteOpensAsDesignedAndLeavesTheListWhenClosed)
{
    NoteWindow *hidden = openNote(nullptr, FALSE);
    EXPECT_FALSE(hidden->IsWindowVisible());
    NoteWindow *shown = openNote();
    EXPECT_TRUE(shown->IsWindowVisible());
    EXPECT_EQ(appState->noteWindows, (std::vector<NoteWindow *>{hidden, shown}));

    RECT r;
    shown->GetWindowRect(&r);
    EXPECT_EQ(r, (RECT{100, 100, 300, 400}));
    // Masking first lets the window carry further style bits without failing the check.
    EXPECT_EQ(shown->GetStyle() & 0x00CF0010, 0x00CF0010u);
    EXPECT_FALSE(shown->IsTopMost());
    ASSERT_NE(shown->edit(), nullptr);
    EXPECT_EQ(shown->edit()->GetDlgCtrlID(), 999);
    EXPECT_EQ(shown->logFont, appState->notesFont);
    // An empty path marks a note without a file, and it is what makes Save ask for one.
    EXPECT_TRUE(shown->path.isEmpty());

    // The edit fills what the menu leaves of the client area, also after a resize.
    shown->MoveWindow(100, 100, 320, 250, TRUE);
    RECT client;
    shown->GetClientRect(&client);
    const QRect edit = shown->edit()->geometry();
    EXPECT_EQ(edit.width(), client.right);
    // QRect::bottom() is the last row inside the rectangle, so one is added to compare it with the
    // exclusive bottom of a RECT.
    EXPECT_EQ(edit.bottom() + 1, client.bottom);
    EXPECT_GT(edit.top(), 0) << "the menu bar sits above the text";

    shown->SendMessage(WM_COMMAND, 1017);   // "E&xit This Note"
    EXPECT_EQ(appState->noteWindows, (std::vector<NoteWindow *>{hidden}));
    // Closing by message must take a note off the list just as the menu command does, even when
    // the note was never shown.
    hidden->SendMessage(WM_CLOSE);
    EXPECT_TRUE(appState->noteWindows.empty());
}

TEST_F(NotesTest, TheNoteHasTheDesignedMenuAndKeys)
{
    NoteWindow *note = openNote();
    note->setText(QStringLiteral("x"));
    // Ctrl+E (Set title) comes from the note's key table, and asks for the title.
    responder.answerDialog([](Dialog &d) {
        d.SetDlgItemText(1304, QStringLiteral("By key"));
        d.GetDlgItem(IDOK)->Click();
        // The callbacks return -1 where a click has already ended the dialog, and a button id
        // where the return value is to end it.
        return -1;
    });
    // With Ctrl held, the text of the E key is the control character 5, E being the fifth letter.
    // The event is built the way a real key press would arrive.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier, QString(QChar(5)));
    EXPECT_TRUE(AcceleratorTable::translateKeyEvent(note, press));
    EXPECT_EQ(note->GetWindowText(), "By key");
    ASSERT_EQ(responder.requestsOf(Kind::Dialog).size(), 1u);
    EXPECT_EQ(responder.requestsOf(Kind::Dialog)[0].text, "Enter Note's Title");
}

// Opening stores the path in the note, and Save then writes to that path. The test goes round
// once: read the file, fail to write it while it is read-only, then write it after the mode is
// changed.
TEST_F(NotesTest, OpeningAFileReplacesTheTextAndSaveWritesBackThere)
{
    const QString file = env.writeFile(QStringLiteral("docs/todo.txt"), "line one\r\nline two");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);   // reading needs no more
    NoteWindow *note = openNote();
    note->setText(QStringLiteral("to be replaced"));
    responder.answerFile(file);
    note->SendMessage(WM_COMMAND, 40008);
    // ASSERT and not EXPECT, because the next line indexes the list and must not run on an empty
    // one.
    ASSERT_EQ(responder.requestsOf(Kind::FileDialog).size(), 1u);
    const FileDialogRequest asked = responder.requestsOf(Kind::FileDialog)[0].file;
    EXPECT_EQ(asked.mode, FileDialogRequest::Mode::Open);
    EXPECT_EQ(asked.title, "Select A File To Open");
    EXPECT_EQ(asked.defaultExtension, "TXT");
    EXPECT_EQ(asked.flags, DWORD(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST));
    EXPECT_EQ(parseFileFilter(asked.filter).size(), 5u);
    EXPECT_EQ(parseFileFilter(asked.filter)[4].first, "All Files (*.*)  ");
    EXPECT_EQ(note->text(), "line one\r\nline two");
    EXPECT_EQ(note->GetWindowText(), file);
    EXPECT_EQ(note->path, file);

    // Save goes to the same file without asking; a read-only one is refused with string 21.
    note->setText(QStringLiteral("changed"));
    responder.answerMessageBox(IDOK);
    note->SendMessage(WM_COMMAND, 40002);
    EXPECT_EQ(responder.messageTexts(), QStringList{platform::loadString(21)});
    // The refused save must leave the old content whole, so the file can't have been emptied
    // before the failure was noticed.
    EXPECT_EQ(readAll(file), "line one\r\nline two");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    note->SendMessage(WM_COMMAND, 40002);
    EXPECT_EQ(readAll(file), "changed");
    // Still the one request from opening: neither save asked for a name.
    EXPECT_EQ(responder.requestsOf(Kind::FileDialog).size(), 1u);
    EXPECT_EQ(note->path, file);
}

// The note first gets a real path and then a text that differs from the file. A failed open that
// touched the path, the title or the text would show.
TEST_F(NotesTest, OpenThatIsCancelledOrFailsLeavesTheNoteAsItWas)
{
    const QString kept = env.writeFile(QStringLiteral("kept.txt"), "kept");
    NoteWindow *note = openNote();
    responder.answerFile(kept);
    note->Open();
    note->setText(QStringLiteral("mine"));

    responder.cancelFile();
    note->Open();
    EXPECT_EQ(note->path, kept);

    // 70000 bytes are more than kMaxNoteText, which is 65000, so this file is refused for its
    // length, while the other one fails because it doesn't exist.
    const QString tooLong = env.writeFile(QStringLiteral("long.txt"), QByteArray(70000, 'a'));
    const QString missing = env.root() + QStringLiteral("/gone.txt");
    for (const QString &file : {tooLong, missing}) {
        // Two answers are needed for each attempt: one for the file dialog and one for the message
        // that reports the failure.
        responder.answerFile(file).answerMessageBox(IDOK);
        note->Open();
        EXPECT_EQ(note->path, kept) << file.toStdString();
        EXPECT_EQ(note->text(), "mine");
        EXPECT_EQ(note->GetWindowText(), kept);
    }
    // The messages come in the order of the loop, the long file first and the missing one second.
    const QStringList said = responder.messageTexts();
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].contains("too long")) << said[0].toStdString();
    EXPECT_TRUE(said[1].contains(missing)) << said[1].toStdString();
}

TEST_F(NotesTest, SaveOfANewNoteAsksForTheFile)
{
    NoteWindow *note = openNote();
    note->setText(QStringLiteral("first\r\nsecond"));
    const QString file = env.root() + QStringLiteral("/saved.txt");
    responder.answerFile(file);
    // The same command as for a note with a file. Here the path is still empty, so the save dialog
    // appears and its answer becomes both path and title.
    note->SendMessage(WM_COMMAND, 40002);
    ASSERT_EQ(responder.requestsOf(Kind::FileDialog).size(), 1u);
    EXPECT_EQ(responder.requestsOf(Kind::FileDialog)[0].file.mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(responder.requestsOf(Kind::FileDialog)[0].file.title, "Save Note");
    EXPECT_EQ(readAll(file), "first\r\nsecond");
    EXPECT_EQ(note->path, file);
    EXPECT_EQ(note->GetWindowText(), file);

    // Save As that is cancelled changes nothing; into a missing folder it says string 21.
    responder.cancelFile();
    note->SendMessage(WM_COMMAND, 40007);
    EXPECT_EQ(note->path, file);
    const QString nowhere = env.root() + QStringLiteral("/missing/x.txt");
    responder.answerFile(nowhere).answerMessageBox(IDOK);
    note->SendMessage(WM_COMMAND, 40007);
    EXPECT_EQ(responder.messageTexts(), QStringList{platform::loadString(21)});
    EXPECT_EQ(note->GetWindowText(), nowhere);
    EXPECT_EQ(note->text(), "first\r\nsecond");
}

// The setting noteFirstLine chooses the way: 1 takes the title from the text without asking, 0
// opens the dialog. A title from the text is cut at 99 characters, so 120 letters w lose 21.
TEST_F(NotesTest, SetTitleTakesTheFirstLineOrAsks)
{
    NoteWindow *note = openNote();
    note->setText(QString(120, QLatin1Char('w')) + QStringLiteral("\r\nsecond line"));
    appState->noteFirstLine = 1;
    note->SendMessage(WM_COMMAND, 40035);
    EXPECT_EQ(note->GetWindowText(), QString(99, QLatin1Char('w')));

    appState->noteFirstLine = 0;
    QString offered;
    responder.answerDialog([&](Dialog &d) {
        // Read before it is overwritten, to show that the dialog starts with the current title.
        offered = d.GetDlgItemText(1304);
        d.SetDlgItemText(1304, QStringLiteral("Typed title"));
        d.GetDlgItem(IDOK)->Click();
        return -1;
    });
    note->SendMessage(WM_COMMAND, 40035);
    EXPECT_EQ(offered, QString(99, QLatin1Char('w')));
    EXPECT_EQ(note->GetWindowText(), "Typed title");

    // Text typed before a cancel is thrown away.
    responder.answerDialog([](Dialog &d) {
        d.SetDlgItemText(1304, QStringLiteral("not taken"));
        return IDCANCEL;
    });
    note->SendMessage(WM_COMMAND, 40035);
    EXPECT_EQ(note->GetWindowText(), "Typed title");
}

// A note has its own copy of the font, so the choice for one reaches neither the other notes nor
// the default in appState.
TEST_F(NotesTest, FontsChangeOnlyTheNoteThatAsked)
{
    NoteWindow *note = openNote();
    NoteWindow *other = openNote();
    const LOGFONT chosen = testFont("Courier New", -20);
    responder.answerFont(chosen);
    note->SendMessage(WM_COMMAND, 40001);
    ASSERT_EQ(responder.requestsOf(Kind::Font).size(), 1u);
    // CF_INITTOLOGFONTSTRUCT makes the font dialog start from the font passed in, which for a new
    // note is still the default.
    EXPECT_EQ(responder.requestsOf(Kind::Font)[0].font.flags, DWORD(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT));
    EXPECT_EQ(responder.requestsOf(Kind::Font)[0].font.logFont, appState->notesFont);
    EXPECT_EQ(note->logFont, chosen);
    // A negative height asks for a character height in pixels, so -20 gives a pixel size of 20.
    EXPECT_EQ(note->edit()->GetFont().pixelSize(), 20);
    EXPECT_EQ(other->logFont, appState->notesFont);

    responder.cancelFont();
    note->SendMessage(WM_COMMAND, 40001);
    EXPECT_EQ(note->logFont, chosen);
}

// Note number i goes to (30 * i, 30 * i) in the order of opening and keeps its own size. The third
// is 260 by 200, so it runs from (60, 60) to (320, 260). A minimised note is restored first and
// gets back its normal size, not that of the icon.
TEST_F(NotesTest, ArrangeRestoresAndCascadesFromTheCorner)
{
    NoteWindow *a = openNote();
    NoteWindow *b = openNote();
    NoteWindow *c = openNote();
    b->MoveWindow(500, 400, 150, 120, TRUE);
    b->ShowWindow(SW_SHOWMINIMIZED);
    c->MoveWindow(10, 300, 260, 200, TRUE);
    a->SendMessage(WM_COMMAND, 40004);
    const RECT expected[] = {{0, 0, 200, 300}, {30, 30, 180, 150}, {60, 60, 320, 260}};
    for (int i = 0; i < 3; ++i) {
        NoteWindow *note = appState->noteWindows[size_t(i)];
        EXPECT_FALSE(note->IsIconic()) << i;
        RECT r;
        note->GetWindowRect(&r);
        EXPECT_EQ(r, expected[i]) << i;
    }
}

// The commands are sent to one note but act on the whole list, the sender included. After the last
// one the sender itself is closed, so its pointer isn't used again.
TEST_F(NotesTest, MinimiseRestoreAndCloseAllActOnEveryNote)
{
    NoteWindow *a = openNote();
    openNote();
    a->SendMessage(WM_COMMAND, 40024);
    for (NoteWindow *n : appState->noteWindows)
        EXPECT_TRUE(n->IsIconic());
    a->SendMessage(WM_COMMAND, 40025);
    for (NoteWindow *n : appState->noteWindows)
        EXPECT_FALSE(n->IsIconic());
    a->SendMessage(WM_COMMAND, 40006);
    EXPECT_TRUE(appState->noteWindows.empty());
}

// A minimised note counts as well, so the dialog shows 2. The button that ends the dialog comes
// last, because it changes the state of the notes.
TEST_F(NotesTest, TheInformationDialogCountsAndOnlyMinimiseAllEndsIt)
{
    openNote();
    openNote()->ShowWindow(SW_SHOWMINIMIZED);
    struct Case {
        int button;
        bool ends;
    } cases[] = {{1357, false}, {1009, false}, {1011, true}};
    for (const Case &c : cases) {
        bool ended = false;
        QString count;
        responder.answerDialog([&](Dialog &d) {
            count = d.GetDlgItemText(kCountId);
            d.GetDlgItem(c.button)->Click();
            // Has to be read inside the callback, since returning IDCANCEL ends the dialog in the
            // other two cases too.
            ended = d.hasEnded();
            return IDCANCEL;
        });
        OpenNoteInfo(nullptr);
        EXPECT_EQ(count, "2") << c.button;
        EXPECT_EQ(ended, c.ends) << c.button;
    }
    ASSERT_EQ(responder.requestsOf(Kind::Dialog).size(), 3u);
    EXPECT_EQ(responder.requestsOf(Kind::Dialog)[0].text, "Note Tool Information");
    for (NoteWindow *n : appState->noteWindows)
        EXPECT_TRUE(n->IsIconic()) << "Minimize All";
}

// The same button is pressed under two owners. What differs is only whether the owner is among the
// windows being closed.
TEST_F(NotesTest, CloseAllInTheDialogClosesEveryNoteWhoeverOwnsIt)
{
    // Owned by the bar: the notes go, the dialog stays and shows the new count.
    openNote();
    openNote();
    QString after;
    // Starts as true so that the later EXPECT_FALSE passes only if the callback really ran and
    // found the dialog open.
    bool ended = true;
    responder.answerDialog([&](Dialog &d) {
        d.GetDlgItem(1006)->Click();
        after = d.GetDlgItemText(kCountId);
        ended = d.hasEnded();
        return IDCANCEL;
    });
    OpenNoteInfo(nullptr);
    EXPECT_TRUE(appState->noteWindows.empty());
    EXPECT_EQ(after, "0");
    EXPECT_FALSE(ended);

    // Owned by a note ("&Info..."): the dialog ends with its owner.
    NoteWindow *owner = openNote();
    openNote();
    responder.answerDialog([&](Dialog &d) {
        // The click closes the owning note while its command is still being handled, and that
        // takes the dialog down. The owner pointer is dead afterwards.
        d.GetDlgItem(1006)->Click();
        ended = d.hasEnded();
        return -1;
    });
    owner->SendMessage(WM_COMMAND, 40003);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(appState->noteWindows.empty());
}

// The dialog changes the default font only. An open note keeps the font it was created with, and
// the next note takes the new one.
TEST_F(NotesTest, TheDialogsFontIsForNotesOpenedLater)
{
    NoteWindow *before = openNote();
    // A copy of the value, because the default is overwritten while the dialog is open.
    const LOGFONT original = appState->notesFont;
    const LOGFONT chosen = testFont("Arial", -16);
    responder.answerFont(chosen);
    responder.answerDialog([](Dialog &d) {
        d.GetDlgItem(1353)->Click();
        return IDCANCEL;
    });
    OpenNoteInfo(nullptr);
    EXPECT_EQ(appState->notesFont, chosen);
    ASSERT_NE(appState->notesFontObj, nullptr);
    // The font object must change together with its description, or the two would disagree.
    EXPECT_EQ(appState->notesFontObj->logFont(), chosen);
    EXPECT_EQ(before->logFont, original);
    EXPECT_EQ(createNote(nullptr, appState->notesFont, nullptr, TRUE)->logFont, chosen);
}

TEST_F(NotesTest, TheNotesToolOpensNotesAndTheirInformation)
{
    // Constructing an item of this kind registers it as the notes tool in appState, which the next
    // check confirms. No bar is needed, so the bar pointer is null.
    BarItem tool(nullptr, QStringLiteral("QORNOTE"), {}, {}, {}, 0, QStringLiteral("Notes"), 1, 0, 0, 0, 0,
                 0, -1, nullptr, 0, 0, 0x20);
    ASSERT_EQ(appState->noteItem, &tool);
    Launch(&tool, 0);
    ASSERT_EQ(appState->noteWindows.size(), 1u);
    NoteWindow *note = appState->noteWindows[0];
    EXPECT_EQ(note->item, &tool);
    EXPECT_EQ(note->logFont, appState->notesFont);
    EXPECT_TRUE(note->IsWindowVisible());

    QString count;
    responder.answerDialog([&](Dialog &d) {
        count = d.GetDlgItemText(kCountId);
        return IDCANCEL;
    });
    // For this item the properties command leads to the note information and not to an ordinary
    // item dialog.
    tool.ShowProperties();
    ASSERT_EQ(responder.requestsOf(Kind::Dialog).size(), 1u);
    EXPECT_EQ(responder.requestsOf(Kind::Dialog)[0].text, "Note Tool Information");
    EXPECT_EQ(count, "1");
    // The note points to tool, which is a local variable, so the notes are closed before it goes
    // out of scope.
    closeAllNotes();
}

// Creation up to the limit works, and the next attempt gives a message and a null pointer. The
// list stays at 90, the number that a save and a load must bring back.
TEST_F(NotesTest, TheNinetyFirstNoteIsRefusedSoNoneIsLostAtTheNextStart)
{
    for (int i = 0; i < kMaxNotes; ++i)
        ASSERT_NE(createNote(nullptr, appState->notesFont, nullptr, FALSE), nullptr) << i;
    responder.answerMessageBox(IDOK);
    EXPECT_EQ(createNote(nullptr, appState->notesFont, nullptr, TRUE), nullptr);
    EXPECT_EQ(responder.messageTexts(), QStringList{"No more than 90 notes can be open at once."});
    EXPECT_EQ(appState->noteWindows.size(), size_t(kMaxNotes));

    // All of them come back.
    saveNotesFile();
    closeAllNotes();
    loadNotesFile();
    EXPECT_EQ(appState->noteWindows.size(), size_t(kMaxNotes));
}

// The edit counts characters, the notes file bytes of UTF-8 with CR LF line breaks: what the
// note takes must come back whole from the notes file.
TEST_F(NotesTest, ANoteTakesNoMoreThanTheNotesFileKeepsWhole)
{
    int beeps = 0;
    // The beeper counts into a local variable by reference, so the previous one is put back as the
    // last step of the test.
    const platform::Beeper previous = platform::setBeeper([&beeps](UINT) { ++beeps; });
    struct Case {
        const char *unit;   // repeated to 64998 stored bytes
        int repeat;
        const char *added;
        bool taken;
    } cases[] = {
        {"\xc3\xa9", 32499, "a", true},            // two bytes a character
        {"\xc3\xa9", 32499, "\xc3\xa9", false},
        {"a\n", 21666, "b", true},                  // a line break is stored as two bytes
        {"a\n", 21666, "\n", false},
        {"\xe2\x82\xac", 21666, "\xe2\x82\xac", false},   // three bytes a character
    };
    NoteWindow *note = openNote();
    for (const Case &c : cases) {
        const QString base = QString::fromUtf8(c.unit).repeated(c.repeat);
        note->setText(base);
        // text() gives line breaks as CR LF, so its UTF-8 size is the stored size: "a\n" counts
        // three bytes, and 21666 of them make 64998.
        ASSERT_EQ(note->text().toUtf8().size(), kMaxNoteText - 2) << c.unit;
        // Cleared after the base text is set, so that only the insertion below is counted.
        beeps = 0;
        note->edit()->SetSel(1 << 30, -1);   // at the end
        note->edit()->ReplaceSel(QString::fromUtf8(c.added));
        // Replacing works in place, so it is done on a copy. The expected text needs CR LF because
        // that is what the note returns.
        const QString kept = QString(base).replace("\n", "\r\n");
        const QString expected = c.taken ? kept + QString::fromUtf8(c.added) : kept;
        EXPECT_EQ(note->text(), expected) << c.unit << " + " << c.added;
        EXPECT_EQ(beeps, c.taken ? 0 : 1) << c.unit << " + " << c.added;

        saveNotesFile();
        const NotesFileContents stored = decodeNotesFile(readAll(notesPath()));
        ASSERT_EQ(stored.notes.size(), 1u);
        // Comparing bytes would reveal a text cut in the middle of a character, which a check of
        // the length in characters could miss.
        EXPECT_EQ(stored.notes[0].text, note->text().toUtf8()) << c.unit << " + " << c.added;
    }

    // A file whose LF line breaks make it too long as a note is refused like a longer one.
    const QString lines = env.writeFile(QStringLiteral("lines.txt"), QByteArray("ab\n").repeated(21000));
    note->setText(QStringLiteral("mine"));
    responder.answerFile(lines).answerMessageBox(IDOK);
    note->Open();
    EXPECT_EQ(note->text(), "mine");
    // The note has had no file so far, and a refused one must not leave its path behind, or the
    // next Save would overwrite that file.
    EXPECT_TRUE(note->path.isEmpty());
    ASSERT_EQ(responder.messageTexts().size(), 1);
    EXPECT_TRUE(responder.messageTexts()[0].contains("too long")) << responder.messageTexts()[0].toStdString();
    platform::setBeeper(previous);
}

}  // namespace
