// Notes on a real desktop: the notes file brings them back at start-up with their titles,
// places and minimised state, closing the bar writes them back, and a note opened from the
// notes tool keeps what was typed into it across a restart.
#include "tests/support/e2e_test.h"
#include "tests/support/notes_file_bytes.h"
#include "tools/notes_file.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Starts the bar on a desktop with settings and a notes file under the test's home folder, closes
// it by mouse, then decodes the file it leaves behind. The settings must be imported before the
// bar starts, as they are what keeps it from asking questions. Starting the bar records its
// process, which closing it waits on. The saved notes are read only after that wait, when the bar
// can no longer be writing them. One test supplies the file itself; the other lets the bar create
// it and starts the bar a second time.
class NotesEndToEnd : public E2eTest {
protected:
    QString dataFolder() { return session().env().home() + "/qordock-data/"; }
    QString notesFile() { return dataFolder() + "QORDOCK.NOT"; }

    // A bar set up before: the notes tool alone, no questions at start or at closing.
    void importSettings()
    {
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        // Takes a name and an eight-digit hex value in one arg() call, so NumApps with 00000001
        // gives "NumApps"=dword:00000001.
        const QString dword = QStringLiteral("\"%1\"=dword:%2\n");
        const QString key = "[HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\QorDock]\n";
        QString reg = "REGEDIT4\n\n" + key;
        reg += QStringLiteral("\"NotesPath\"=\"%1\"\n").arg(dataFolder());
        reg += dword.arg("NumApps", "00000001");
        reg += dword.arg("ShowTips", "00000000");
        reg += dword.arg("ConfirmExit", "00000000");
        reg += QStringLiteral("\"DateFormat\"=hex(4):03\n");
        // With these tools off, the notes icon can be found by its colour alone in the second
        // test.
        for (const char *tool : {"ClockTool", "MemoryTool", "ResourceTool", "ConfigTool"})
            reg += dword.arg(tool, "00000000");
        // The single entry that NumApps announces; with a count of 1 its key is APP0.
        reg += "\n[HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\QorDock\\APP0]\n";
        reg += "\"TheApp\"=\"QORNOTE\"\n\"Name\"=\"Notes\"\n";
        reg += dword.arg("ICFIndex", "ffffffff") + dword.arg("Priority", "00000020");
        const QString path = session().env().writeFile("settings.reg", reg.toUtf8());
        const ToolResult imported = session().run(program("qordock"), {"--import-registry", path}, 20000);
        ASSERT_TRUE(imported.ok()) << text(imported.describe());
    }

    // Empty if no bar window appears within 15 s. The title is escaped because the dot in "V2.1"
    // would otherwise match any character, and ".*" allows for text after it. Each call points
    // bar_ at the new process, so closeBar() waits for the latest one.
    std::optional<XWindowId> startBar()
    {
        bar_ = &session().start(program("qordock"));
        return desktop().findWindow(QRegularExpression::escape("QorDock Pro V2.1") + ".*", 15000);
    }

    // Closes the bar as its user would, by the close box at the right end of its caption, and
    // waits for its end.
    void closeBar(XWindowId bar)
    {
        const std::optional<QRect> frame = desktop().windowGeometry(bar);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(desktop().activate(bar));
        // QRect::right() is the last column inside the frame: with left 0 and width 100 it is 99,
        // and the click lands at x = 86.
        ASSERT_TRUE(desktop().click(QPoint(frame->right() - 13, frame->top() + 13)));
        const std::optional<int> exit = bar_->waitForExit(15000);
        ASSERT_TRUE(exit) << "the bar still runs after closing";
        EXPECT_EQ(*exit, 0) << text(bar_->stderrText());
    }

    // Returns the whole screen as read back from the saved PNG, so callers crop it with desktop
    // coordinates. The check is an EXPECT because gtest's ASSERT macros can't be used in a
    // function that returns a value.
    QImage shot(const QString &name)
    {
        const QString folder = outputFolder() + "/NotesEndToEnd";
        QDir().mkpath(folder);
        const QString path = folder + "/" + name + ".png";
        EXPECT_TRUE(desktop().screenshot(path));
        return QImage(path);
    }

    NotesFileContents savedNotes()
    {
        QFile f(notesFile());
        return f.open(QIODevice::ReadOnly) ? decodeNotesFile(f.readAll()) : NotesFileContents{};
    }

    // Null until startBar() has run; closeBar() dereferences it without a check.
    E2eProcess *bar_ = nullptr;
};

TEST_F(NotesEndToEnd, NotesOfTheFileComeBackAndClosingTheBarWritesThemBack)
{
    importSettings();
    // Only the first 100 bytes are used: they replace the last 100 bytes of the built file, which
    // are the second record's title field. The title is then expected as 99 characters, both on
    // the window and in the saved file.
    const QByteArray longTitle(120, 'T');
    const LOGFONT times = testFont("Times New Roman", -18), courier = testFont("Courier New", -14);
    const QByteArray bytes = NotesBytes()
                                 .header(2, 2)
                                 .record(2, RECT{60, 80, 300, 380}, times, "milk\r\nbread", 0, "Groceries")
                                 .record(2, RECT{400, 120, 640, 300}, courier, "note", 1)
                                 .bytes;
    // The second title fills its whole field, with no terminator.
    const QByteArray file = bytes.left(bytes.size() - 100) + longTitle.left(100);
    QFile out(notesFile());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(file), file.size());
    // Flushes QFile's buffer, so that the bar finds the complete file when it starts.
    out.close();

    const std::optional<XWindowId> bar = startBar();
    ASSERT_TRUE(bar) << text(desktop().describeWindows());
    const std::optional<XWindowId> groceries = desktop().findWindow("Groceries", 10000);
    ASSERT_TRUE(groceries) << text(desktop().describeWindows());
    const std::optional<XWindowId> minimised =
        desktop().findWindow(QString(99, 'T'), 5000, /*anyState=*/true);
    ASSERT_TRUE(minimised) << text(desktop().describeWindows());
    QThread::msleep(500);
    // The file holds edges and the window has a size: 300 - 60 = 240 wide, 380 - 80 = 300 high.
    EXPECT_EQ(desktop().windowGeometry(*groceries), QRect(60, 80, 240, 300));
    EXPECT_FALSE(desktop().isViewable(*minimised)) << "the minimised note is shown";
    shot("loaded");

    closeBar(*bar);
    const NotesFileContents saved = savedNotes();
    ASSERT_EQ(saved.state, NotesFileContents::State::Read);
    ASSERT_EQ(saved.notes.size(), 2u);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(saved.notes[0].rect, (RECT{60, 80, 300, 380}));
    EXPECT_EQ(saved.notes[0].logFont, times);
    EXPECT_EQ(saved.notes[0].text, "milk\r\nbread");
    EXPECT_FALSE(saved.notes[0].iconic);
    EXPECT_EQ(saved.notes[0].title, "Groceries");
    EXPECT_EQ(saved.notes[1].rect, (RECT{400, 120, 640, 300}));
    EXPECT_EQ(saved.notes[1].logFont, courier);
    EXPECT_EQ(saved.notes[1].text, "note");
    EXPECT_TRUE(saved.notes[1].iconic);
    EXPECT_EQ(saved.notes[1].title, QByteArray(99, 'T'));
}

TEST_F(NotesEndToEnd, ANoteOpenedFromTheToolKeepsItsTextAcrossARestart)
{
    importSettings();
    std::optional<XWindowId> bar = startBar();
    ASSERT_TRUE(bar) << text(desktop().describeWindows());
    // Leaves the bar time to paint before its pixels are searched.
    QThread::msleep(700);
    const std::optional<QRect> barRect = desktop().windowGeometry(*bar);
    ASSERT_TRUE(barRect);

    // The notes tool's icon is the one yellow thing on the bar.
    const QImage before = shot("bar").copy(*barRect);
    QPoint sum;
    int yellow = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const QColor c(before.pixel(x, y));
            // Pure yellow (255, 255, 0) passes; white fails on blue, and the grey (192, 192, 192)
            // fails on red and green.
            if (c.red() > 200 && c.green() > 200 && c.blue() < 150) {
                sum += QPoint(x, y);
                ++yellow;
            }
        }
    // Also keeps the division below from dividing by zero.
    ASSERT_GT(yellow, 50) << "no notes tool on the bar";
    // The mean of the matching pixels, moved from bar to desktop coordinates. Matches at (10, 20)
    // and (12, 22) add up to (22, 42), and halved give (11, 21).
    const QPoint tool = barRect->topLeft() + sum / yellow;

    ASSERT_TRUE(desktop().activate(*bar));
    ASSERT_TRUE(desktop().doubleClick(tool));
    const std::optional<XWindowId> note = desktop().findWindow("Note .*", 10000);
    ASSERT_TRUE(note) << text(desktop().describeWindows());
    ASSERT_TRUE(desktop().activate(*note));
    ASSERT_TRUE(desktop().type("remember the milk"));
    QThread::msleep(500);

    // The tool counts the open note in blue.
    const QImage counted = shot("note-open").copy(QRect(tool - QPoint(16, 16), QSize(32, 32)));
    int blue = 0;
    for (int y = 0; y < counted.height(); ++y)
        for (int x = 0; x < counted.width(); ++x) {
            const QColor c(counted.pixel(x, y));
            // The whole && chain is the condition of the ?:, so each pixel adds 1 or 0. Pure blue
            // (0, 0, 255) counts, while white fails on red and green.
            blue += c.blue() > 200 && c.red() < 60 && c.green() < 60 ? 1 : 0;
        }
    EXPECT_GT(blue, 5) << "no blue count on the notes tool";

    closeBar(*bar);
    NotesFileContents saved = savedNotes();
    ASSERT_EQ(saved.notes.size(), 1u);
    EXPECT_EQ(saved.notes[0].text, "remember the milk");

    // Nothing is imported again: the second run relies on the settings and the notes file that the
    // first one left.
    bar = startBar();
    ASSERT_TRUE(bar) << text(desktop().describeWindows());
    // No double click this time, so a note window can only come from the saved file.
    const std::optional<XWindowId> again = desktop().findWindow("Note .*", 10000);
    ASSERT_TRUE(again) << text(desktop().describeWindows());
    QThread::msleep(500);
    shot("restarted");
    // Closing once more lets the restarted bar write its notes, so the file now shows what it had
    // loaded.
    closeBar(*bar);
    saved = savedNotes();
    ASSERT_EQ(saved.notes.size(), 1u);
    EXPECT_EQ(saved.notes[0].text, "remember the milk");
}

}  // namespace
