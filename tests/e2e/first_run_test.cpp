// A first start with nothing saved: the questions of the first run are answered as a user would,
// the bar is closed, and the exported settings hold the first-run contents in their order.
#include "platform/system/drives.h"
#include "platform/win_constants.h"
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Goes through a first start by keyboard and mouse and then compares the exported settings with
// the designed contents. The test answers the dialogs in whatever order they appear and records
// it, waits for the bar, closes it, and only then runs the export. parseExport turns the exported
// text into a map from key path to values, which are left in their exported form, quotes and
// escapes included. The expected item list is partly computed, because the drive items depend on
// the machine.
const QString barTitle = "QorDock Pro V2.1";

struct ExportedKey {
    QMap<QString, QString> values;   // name -> the text after "=" as exported
};

// The sections of an exported REGEDIT4 file, by key path.
QMap<QString, ExportedKey> parseExport(const QString &content)
{
    QMap<QString, ExportedKey> keys;
    QString current;
    static const QRegularExpression section(QStringLiteral("^\\[(.*)\\]$"));
    // The name part accepts backslash escapes, so an escaped quote does not end it. The second
    // group takes the rest of the line untouched, such as dword:00000001 or a string with its
    // quotes.
    static const QRegularExpression value(QStringLiteral("^\"((?:[^\"\\\\]|\\\\.)*)\"=(.*)$"));
    for (const QString &line : content.split('\n')) {
        const QString l = line.trimmed();
        if (auto m = section.match(l); m.hasMatch()) {
            current = m.captured(1);
            // The lookup itself inserts the key, so a section without values still counts as
            // present when the map is asked for it.
            keys[current];
        } else if (auto v = value.match(l); v.hasMatch() && !current.isEmpty()) {
            // Names are stored in lower case, so lookups have to use lower case too. A name
            // repeated within a section keeps its last value, and a value ahead of the first
            // section is dropped.
            keys[current].values[v.captured(1).toLower()] = v.captured(2);
        }
    }
    return keys;
}

// Gives a string the form that parseExport leaves in its values, so the two can be compared
// directly. Backslashes go first, or those added for quotes would be doubled.
QString quoted(const QString &s)
{
    QString escaped = s;
    escaped.replace("\\", "\\\\").replace("\"", "\\\"");
    return "\"" + escaped + "\"";
}

}  // namespace

class FirstRun : public E2eTest {};

TEST_F(FirstRun, MakesTheDesignedContentsVisibleInTheExportedSettings)
{
    E2eProcess &bar = session().start(program("qordock"));
    ASSERT_TRUE(bar.started()) << text(bar.startError());

    // The settings notice and the data folder come before the bar; the first-run question
    // after it.
    QStringList answered;
    std::optional<XWindowId> barWindow;
    QDeadlineTimer deadline(30000);
    // The setup question is the last one expected, so answering it ends the loop. One dialog at
    // most is handled in a round, which keeps the recorded order true to the order of appearance.
    while (!deadline.hasExpired() && !answered.contains("QorDock Setup")) {
        // Checked in each round so that a bar that exits early fails at once with its error
        // output, without using up the 30 s.
        ASSERT_TRUE(bar.running()) << text(bar.describe()) << "\n" << text(bar.stderrText());
        if (auto dialog = desktop().findWindow("Data Path", 0)) {
            ASSERT_TRUE(desktop().activate(*dialog));
            ASSERT_TRUE(desktop().key("Return"));   // the offered data folder
            EXPECT_TRUE(desktop().waitForWindowGone(*dialog, 3000));
            answered << "Data Path";
        } else if (auto question = desktop().findWindow("QorDock Setup", 0)) {
            ASSERT_TRUE(desktop().activate(*question));
            // Unlike the other two dialogs, which take their default through Return, this question
            // is answered with its n key.
            ASSERT_TRUE(desktop().key("n"));
            EXPECT_TRUE(desktop().waitForWindowGone(*question, 3000));
            answered << "QorDock Setup";
        } else if (auto box = desktop().findWindow("QorDock", 0)) {
            ASSERT_TRUE(desktop().activate(*box));
            ASSERT_TRUE(desktop().key("Return"));
            EXPECT_TRUE(desktop().waitForWindowGone(*box, 3000));
            answered << "QorDock";
        } else {
            QThread::msleep(100);
        }
    }
    EXPECT_EQ(answered, (QStringList{"QorDock", "Data Path", "QorDock Setup"}))
        << text(desktop().describeWindows());
    const QString dataFolder = session().env().dataHome() + "/qordock";
    EXPECT_TRUE(QFileInfo(dataFolder).isDir()) << "the accepted data folder is made";

    // The title is searched for as a pattern, so it is escaped to make the dot in V2.1 match a dot
    // alone.
    barWindow = desktop().findWindow(QRegularExpression::escape(barTitle), 10000);
    ASSERT_TRUE(barWindow) << text(desktop().describeWindows());
    const auto rect = desktop().windowGeometry(*barWindow);
    ASSERT_TRUE(rect);

    // Close the bar as a user would; a confirmation is answered with its default.
    ASSERT_TRUE(desktop().activate(*barWindow));
    ASSERT_TRUE(desktop().key("alt+F4"));
    QDeadlineTimer closing(15000);
    bool clickedCloseBox = false;
    while (bar.running() && !closing.hasExpired()) {
        // Where the window manager does not pass the close request on, the bar's own close box
        // at the right end of its caption does it.
        if (!clickedCloseBox && closing.remainingTime() < 12000) {
            desktop().click(QPoint(rect->right() - 14, rect->top() + 12));
            clickedCloseBox = true;
        }
        // The confirmation may come up after either way of closing, so it is looked for in each
        // round.
        if (auto box = desktop().findWindow("QorDock", 0)) {
            desktop().activate(*box);
            desktop().key("Return");
            desktop().waitForWindowGone(*box, 3000);
        }
        QThread::msleep(100);
    }
    ASSERT_FALSE(bar.running()) << "the bar did not close\n" << text(desktop().describeWindows());

    // The export is taken after the bar's process has ended, so it includes what the bar wrote
    // while closing.
    const QString exported = session().folder() + "/settings.reg";
    const ToolResult result = session().run(program("qordock"), {"--export-registry", exported}, 20000);
    ASSERT_TRUE(result.ok()) << text(result.describe());
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QMap<QString, ExportedKey> keys = parseExport(QString::fromUtf8(file.readAll()));

    const QString settingsPath = "HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\QorDock";
    ASSERT_TRUE(keys.contains(settingsPath)) << text(QStringList(keys.keys()).join("\n"));
    const ExportedKey &settings = keys[settingsPath];

    QStringList expected;
    for (char letter = 'C'; letter <= 'J'; ++letter) {
        const UINT type = platform::GetDriveType(QString(QChar(letter)) + ":\\");
        // Only letters from C to J that report a fixed or removable drive get an item, ahead of
        // the constant ones. The test asks the same platform layer, so the expectation follows the
        // machine it runs on.
        if (type == DRIVE_FIXED || type == DRIVE_REMOVABLE)
            expected << "QORDRIVE " + QString(QChar(letter));
    }
    for (const char *item :
         {"WINHELP.EXE QorDock Help", "QORRUN RUN Tool", "QORNOTE Notes", "QOREXIT EXIT Tool",
          "QORCOMPUTER.EXE My Computer", "QORNETWORK.EXE Network Neighborhood", "EXPLORER.EXE Explorer",
          "QORGROUP Apps", "/Program Files/Accessories/MSPAINT.EXE MS Paint",
          "/Program Files/Accessories/WORDPAD.EXE WordPad", "FREECELL.EXE FreeCell Game",
          "SOL.EXE Solitaire Game", "WINMINE.EXE WinMine Game", "QORGROUP Utils",
          "CONTROL.EXE Control Panel", "REGEDIT.EXE Registry Editor", "DRVSPACE.EXE DriveSpace For Windows",
          "SCANDSKW.EXE ScanDisk For Windows", "NOTEPAD.EXE NotePad", "CALC.EXE Calculator",
          "CHARMAP.EXE Key Map", "SYSEDIT.EXE System Editor", "SNDVOL32.EXE Volume Control"})
        expected << QString::fromUtf8(item);

    // The count is written as eight hexadecimal digits. With C as the single drive there are 1 +
    // 23 = 24 items, which gives dword:00000018.
    EXPECT_EQ(settings.values.value("numapps"), QString("dword:%1").arg(expected.size(), 8, 16, QChar('0')));
    QStringList found;
    // Items are read from APP0 upwards until a number is missing. A gap would cut the list short
    // and show up in the comparison, which also checks the order.
    for (int k = 0; keys.contains(settingsPath + "\\APP" + QString::number(k)); ++k) {
        const ExportedKey &app = keys[settingsPath + "\\APP" + QString::number(k)];
        QString theApp = app.values.value("theapp");
        QString name = app.values.value("name");
        // Takes off the outer quotes and turns doubled backslashes back into single ones, giving
        // the plain text used in the expected list.
        theApp = theApp.mid(1, theApp.size() - 2).replace("\\\\", "\\");
        name = name.mid(1, name.size() - 2);
        found << theApp + " " + name;
    }
    EXPECT_EQ(found, expected);

    // The first-run options, as the closing save wrote them.
    EXPECT_EQ(settings.values.value("istopmost"), "dword:00000000");
    EXPECT_EQ(settings.values.value("showtitles"), "dword:00000002");
    EXPECT_EQ(settings.values.value("hidegroups"), "dword:00000001");
    EXPECT_EQ(settings.values.value("autosize"), "dword:00000000");
    EXPECT_EQ(settings.values.value("memtoolisgraph"), "dword:00000001");
    EXPECT_EQ(settings.values.value("restoolisgraph"), "dword:00000001");
    EXPECT_EQ(settings.values.value("foldertabs"), "hex(4):02");
    EXPECT_EQ(settings.values.value("dateformat"), "hex(4):03");
    // The notes path is the data folder accepted in the dialog, saved with a slash at its end.
    EXPECT_EQ(settings.values.value("notespath"), quoted(dataFolder + "/"));
}
