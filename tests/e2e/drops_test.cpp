// Real drags (XDND) from another program onto the running bar: programs, folders and web pages
// dropped on empty space become items that are saved, a document dropped on a button goes to
// its program.
#include "platform/ipc/dde_server.h"
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Drives the running bar with real pointer drags and judges the outcome by the settings it saves.
// SetUp starts the bar, dragOnto runs the drag source program and moves the pointer from its
// window to the target, and savedSettingsWhen exports the settings repeatedly until the expected
// text turns up. valueLine builds that text in the escaped form of the export. Where settings
// alone are not enough, a test also reads a screen pixel or the file written by a recorder script.
// The browser test uses a command and a DDE server in place of a drag.
class DropsE2e : public E2eTest {
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so its outcome has
        // to be tested here before a bar is started in a session that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        bar_ = startBarAnsweringFirstStart();
        ASSERT_TRUE(bar_) << text(desktop().describeWindows());
        QThread::msleep(500);
    }

    QString home() { return session().env().home(); }
    QString writeFile(const QString &relative, const QByteArray &contents, bool executable = false)
    {
        const QString path = home() + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        if (executable)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // A program that writes its arguments, one a line, to <path>.out.
    QString recorder(const QString &relative)
    {
        const QString out = home() + "/" + relative + ".out";
        // The script writes to a .tmp file and renames it at the end, so the .out file appears
        // with its full contents. A test can then wait for the file to exist and read it at once.
        return writeFile(relative,
                         "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out.toUtf8()
                             + ".tmp'\nmv '" + out.toUtf8() + ".tmp' '" + out.toUtf8() + "'\n",
                         true);
    }

    QRect barRect()
    {
        const std::optional<QRect> r = desktop().windowGeometry(*bar_);
        return r ? *r : QRect();
    }
    // The empty lower end of the bar's tab strip, left of the items.
    QPoint emptySpot()
    {
        const QRect r = barRect();
        return QPoint(r.left() + 14, r.bottom() - 12);
    }

    // Drags what the arguments name from a drag source window onto `to` (holding `key`, an
    // xdotool key name, when given); true when the source saw its drop accepted.
    bool dragOnto(const QStringList &what, QPoint to, const QString &key = {})
    {
        // The source window is placed at a fixed position; its centre, where the drag begins, is
        // still read from the real geometry.
        QStringList args{"--at", "420,300"};
        args << what;
        E2eProcess &source = session().start(program("qordock_drag_source"), args);
        const std::optional<XWindowId> window = desktop().findWindow("Drag Source", 10000);
        if (!window)
            return false;
        const std::optional<QRect> r = desktop().windowGeometry(*window);
        if (!r)
            return false;
        if (key.isEmpty()) {
            desktop().drag(r->center(), to);
        } else {
            const QPoint from = r->center();
            // All steps go to one xdotool run, with the key pressed before the mouse button and
            // released 0.1 s after it. The modifier is thus still down when the bar handles the
            // drop.
            QStringList steps{"mousemove", QString::number(from.x()), QString::number(from.y()),
                              "keydown", key, "sleep", "0.05", "mousedown", "1"};
            for (int i = 1; i <= 6; ++i) {
                // Six even steps give the source and the bar a series of moves to react to. For an
                // offset of 60 pixels they fall at 10, 20, 30, 40, 50 and 60, so the last one
                // lands exactly on the target.
                const QPoint p = from + (to - from) * i / 6;
                steps << "sleep" << "0.03" << "mousemove" << QString::number(p.x()) << QString::number(p.y());
            }
            steps << "sleep" << "0.05" << "mouseup" << "1" << "sleep" << "0.1" << "keyup" << key;
            const ToolResult moved = session().run("xdotool", steps);
            EXPECT_TRUE(moved.ok()) << text(moved.describe());
        }
        // The source prints its result and quits when its drag is over, so waiting for the exit
        // also makes the output complete. An output of "cancelled" makes the result false.
        const std::optional<int> exit = source.waitForExit(10000);
        EXPECT_TRUE(exit) << "the drag did not end";
        EXPECT_TRUE(source.stdoutText().startsWith("dropped")) << text(source.stdoutText())
                                                               << text(source.stderrText());
        return exit && source.stdoutText().startsWith("dropped");
    }

    // The saved settings as REGEDIT4 text, once they satisfy `done` (within 15 s).
    QString savedSettingsWhen(const std::function<bool(const QString &)> &done)
    {
        QString exported;
        QDeadlineTimer deadline(15000);
        // The body runs at least once, and the deadline is looked at only between rounds, so a
        // slow export can pass the 15 s. On a timeout the last text read is returned, which is why
        // callers check the result again.
        do {
            const QString file = session().folder() + "/settings.reg";
            // Removing the previous export first means that a run which writes nothing cannot pass
            // off old contents as new.
            QFile::remove(file);
            const ToolResult result = session().run(program("qordock"), {"--export-registry", file}, 20000);
            QFile in(file);
            if (result.ok() && in.open(QIODevice::ReadOnly))
                exported = QString::fromUtf8(in.readAll());
            if (done(exported))
                return exported;
            QThread::msleep(200);
        } while (!deadline.hasExpired());
        return exported;
    }
    static QString valueLine(const QString &name, const QString &value)
    {
        QString escaped = value;
        // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
        // added for the quotes would be doubled too. A value of "x" with its quotes becomes \"x\"
        // between the outer quotes.
        escaped.replace("\\", "\\\\").replace("\"", "\\\"");
        return "\"" + name + "\"=\"" + escaped + "\"";
    }

    std::optional<XWindowId> bar_;
};

TEST_F(DropsE2e, AProgramAndAFolderDroppedOnEmptySpaceBecomeSavedItems)
{
    const QString tool = recorder("stuff/qd-tool");
    writeFile("stuff/Tools/inside-tool", "#!/bin/sh\n", true);
    // This file sits beside the program in the dropped folder and must not turn into an item,
    // which the search for a.b in the export checks.
    writeFile("stuff/Tools/a.b", "too short a name");
    const QString inside = home() + "/stuff/Tools/inside-tool";

    ASSERT_TRUE(dragOnto({"--file", tool, "--file", home() + "/stuff/Tools"}, emptySpot()));

    // The wait is for the item made from the folder's contents; the program and the group are then
    // looked for in that same export.
    const QString saved = savedSettingsWhen([&](const QString &s) {
        return s.contains(valueLine("TheApp", inside));
    });
    EXPECT_TRUE(saved.contains(valueLine("TheApp", tool))) << text(saved);
    EXPECT_TRUE(saved.contains(valueLine("Name", "Tools")));
    EXPECT_TRUE(saved.contains(valueLine("TheApp", inside)));
    EXPECT_FALSE(saved.contains("a.b"));
    EXPECT_TRUE(bar_ && desktop().isViewable(*bar_));
    QThread::msleep(300);
    const QString folder = outputFolder() + "/DropsE2e";
    QDir().mkpath(folder);
    desktop().screenshot(folder + "/program-and-folder-dropped.png");
}

TEST_F(DropsE2e, AWebAddressDroppedOnTheBarBecomesASavedPageItem)
{
    ASSERT_TRUE(dragOnto({"--url", "https://example.org/drop/page?x=1", "--url-title", "Dropped Page"},
                         emptySpot()));
    const QString saved = savedSettingsWhen([&](const QString &s) {
        // A page item is recognised by QORURL in TheApp. Its address is kept in CommandLine,
        // inside quotes that valueLine escapes.
        return s.contains(valueLine("TheApp", "QORURL"));
    });
    EXPECT_TRUE(saved.contains(valueLine("CommandLine", "\"https://example.org/drop/page?x=1\"")))
        << text(saved);
    EXPECT_TRUE(saved.contains(valueLine("Name", "Dropped Page")));
}

TEST_F(DropsE2e, APictureDroppedWithCtrlHeldBecomesTheBackgroundAndNoItem)
{
    // A 4 x 4 24-bit bitmap file, all one colour.
    QByteArray bmp(54 + 4 * 4 * 3, '\0');
    // Writes a 32-bit number with its lowest byte first, as the bitmap format needs: 54 is stored
    // as 36 00 00 00 in hexadecimal.
    const auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The headers take 54 bytes and the pixels 4 * 4 * 3 = 48, so the size is 102. The fields
    // after it are the pixel offset 54, the info header size 40, width and height 4, one plane and
    // 24 bits a pixel. A row is 12 bytes, already a multiple of four, so no padding is needed.
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 4);
    put32(22, 4);
    bmp[26] = 1;
    bmp[28] = 24;
    for (int p = 0; p < 16; ++p) {
        bmp[54 + p * 3] = char(0x20);       // blue
        bmp[54 + p * 3 + 1] = char(0xC0);   // green
        bmp[54 + p * 3 + 2] = char(0x30);   // red
    }
    const QString picture = writeFile("pictures/green.bmp", bmp);
    const QPoint spot = emptySpot();

    ASSERT_TRUE(dragOnto({"--file", picture}, spot, "ctrl"));

    const QString saved = savedSettingsWhen([&](const QString &s) {
        return s.contains(valueLine("Background", picture));
    });
    EXPECT_TRUE(saved.contains(valueLine("Background", picture))) << text(saved);
    EXPECT_FALSE(saved.contains(valueLine("TheApp", picture))) << "no item for it";
    QThread::msleep(500);
    const std::optional<QColor> shown = desktop().pixel(spot.x(), spot.y());
    ASSERT_TRUE(shown);
    // The bytes were stored as blue, green, red, hence the turned order here. The mask drops the
    // alpha byte on both sides.
    EXPECT_EQ(shown->rgb() & 0xFFFFFF, qRgb(0x30, 0xC0, 0x20) & 0xFFFFFF);
}

TEST_F(DropsE2e, TheCommandAddsThePageABrowserServingNetscapeShows)
{
    platform::DdeServiceHandlers handlers;
    // Answers just the one topic and item with a quoted address and a quoted title; other requests
    // get no data. The test later finds these two parts as the item's CommandLine and Name.
    handlers.request = [](const QString &topic, const QString &item, UINT) -> std::optional<QByteArray> {
        if (topic != "WWW_GetWindowInfo" || item != "0xFFFFFFFF")
            return std::nullopt;
        return QByteArray("\"https://example.org/shown\",\"The Page Shown\"");
    };
    // The server has to be running before the command is sent, and it stays in scope until the
    // test ends, so it can answer during the polling.
    platform::DdeServer browser("NETSCAPE", handlers);
    ASSERT_TRUE(browser.isServing()) << text(browser.errorString());

    const ToolResult sent = session().run(program("qordock"), {"--send-command", "40044"}, 20000);
    ASSERT_TRUE(sent.ok()) << text(sent.describe());
    const QString saved = savedSettingsWhen([&](const QString &s) {
        return s.contains(valueLine("Name", "The Page Shown"));
    });
    EXPECT_TRUE(saved.contains(valueLine("CommandLine", "\"https://example.org/shown\""))) << text(saved);
}

TEST_F(DropsE2e, ADocumentDroppedOnAButtonGoesToItsProgram)
{
    const QString viewer = recorder("stuff/qd-viewer");
    ASSERT_TRUE(dragOnto({"--file", viewer}, emptySpot()));
    // Only the waiting matters here, so the text is dropped: the button must have been saved
    // before its place on the bar is worked out.
    savedSettingsWhen([&](const QString &s) { return s.contains(valueLine("TheApp", viewer)); });
    QThread::msleep(500);

    // The new button is the bar's last cell: the bottom one of its column.
    const QRect r = barRect();
    // The point lies 24 pixels in from the right and bottom edges. The bar is measured after the
    // first drop, so a change of its size is taken into account.
    const QPoint button(r.right() - 4 - 20, r.bottom() - 4 - 20);
    const QString document = writeFile("docs/letter one.txt", "Dear bar\n");
    ASSERT_TRUE(dragOnto({"--file", document}, button));

    QFile out(viewer + ".out");
    QDeadlineTimer deadline(10000);
    while (!out.exists() && !deadline.hasExpired())
        QThread::msleep(100);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "the button's program did not run";
    // The script writes one line for each argument, so this also proves that the path, with the
    // space in its name, arrived as one argument and that nothing else was passed.
    EXPECT_EQ(QString::fromUtf8(out.readAll()), document + "\n");
    // A condition that is always true takes a single export without waiting for a particular
    // change.
    const QString saved = savedSettingsWhen([](const QString &) { return true; });
    EXPECT_FALSE(saved.contains(valueLine("TheApp", document))) << "no item for the document";
}

}  // namespace
