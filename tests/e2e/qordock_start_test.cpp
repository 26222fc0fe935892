// The real qordock program on a private desktop: its options, and the bar coming up.
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString barTitle = "QorDock Pro V2.1";

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

struct OptionCase {
    QStringList arguments;
    int exitCode;
    bool helpOnStdout;     // else the help (and the complaint) go to stderr
    QString complaint;     // expected in stderr besides the help
};

void PrintTo(const OptionCase &c, std::ostream *os)
{
    *os << c.arguments.join(' ').toStdString();
}

}   // namespace

class QorDockOptions : public E2eTest, public ::testing::WithParamInterface<OptionCase> {};

// The options need no display (they also serve scripts without one) and never touch the
// user's settings.
TEST_P(QorDockOptions, PrintTheHelpAndExit)
{
    const OptionCase &c = GetParam();
    const ToolResult result = session().run(
        "env", QStringList{"-u", "DISPLAY", program("qordock")} + c.arguments, 20000);
    ASSERT_TRUE(result.started && !result.timedOut) << text(result.describe());
    EXPECT_EQ(result.exitCode, c.exitCode) << text(result.describe());

    const QString help = c.helpOnStdout ? result.out : result.err;
    for (const char *option : {"--help", "--export-registry FILE", "--import-registry FILE"})
        EXPECT_TRUE(help.contains(option)) << option << " missing from:\n" << text(help);
    if (c.helpOnStdout)
        EXPECT_TRUE(result.err.isEmpty()) << text(result.err);
    else
        EXPECT_TRUE(result.err.contains(c.complaint)) << text(result.err);

    EXPECT_EQ(filesBelow(session().env().configHome()), QStringList());
    EXPECT_EQ(filesBelow(session().env().dataHome()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    All, QorDockOptions,
    ::testing::Values(OptionCase{{"--help"}, 0, true, {}}, OptionCase{{"-h"}, 0, true, {}},
                      OptionCase{{"--bogus"}, 2, false, "--bogus"},
                      OptionCase{{"--export-registry"}, 2, false, "--export-registry"}));

class QorDockStart : public E2eTest {};

// On a first start with nothing saved the bar asks its first questions (the settings notice,
// the data folder) before it shows itself; they are answered as a user would.
TEST_F(QorDockStart, ShowsTheBarWindow)
{
    E2eProcess &bar = session().start(program("qordock"));
    ASSERT_TRUE(bar.started()) << text(bar.startError());

    const QString dataFolder = session().env().home() + "/qordock-data";
    QStringList answered;
    std::optional<XWindowId> barWindow;
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        ASSERT_TRUE(bar.running()) << text(bar.describe()) << "\n" << text(bar.stderrText());
        barWindow = desktop().findWindow(QRegularExpression::escape(barTitle), 0);
        if (barWindow)
            break;
        if (auto dialog = desktop().findWindow("Data Path", 0)) {
            ASSERT_TRUE(desktop().activate(*dialog));
            ASSERT_TRUE(desktop().type(dataFolder));
            ASSERT_TRUE(desktop().key("Return"));
            EXPECT_TRUE(desktop().waitForWindowGone(*dialog, 3000));
            answered << "Data Path";
        } else if (auto box = desktop().findWindow("QorDock", 0)) {
            ASSERT_TRUE(desktop().activate(*box));
            ASSERT_TRUE(desktop().key("Return"));
            EXPECT_TRUE(desktop().waitForWindowGone(*box, 3000));
            answered << "QorDock";
        } else {
            QThread::msleep(100);
        }
    }
    ASSERT_TRUE(barWindow) << "no window \"" << text(barTitle) << "\" within 15 s; answered: "
                           << text(answered.join(", ")) << "\n"
                           << text(desktop().describeWindows());

    // Then the first-run question; "No" opens nothing (Yes would open the help book).
    if (auto question = desktop().findWindow("QorDock Setup", 3000)) {
        ASSERT_TRUE(desktop().activate(*question));
        ASSERT_TRUE(desktop().key("alt+n"));
        EXPECT_TRUE(desktop().waitForWindowGone(*question, 3000));
    }

    const auto rect = desktop().windowGeometry(*barWindow);
    ASSERT_TRUE(rect);
    EXPECT_FALSE(rect->isEmpty());
    EXPECT_TRUE(QRect(0, 0, 1024, 768).intersects(*rect)) << rect->x() << "," << rect->y();

    const QString folder = outputFolder() + "/QorDockStart.ShowsTheBarWindow";
    QDir().mkpath(folder);
    ASSERT_TRUE(desktop().screenshot(folder + "/bar.png"));
    const QImage shot(folder + "/bar.png");
    ASSERT_FALSE(shot.isNull());
    // A painted bar shows more than one colour (face, edges, caption, items).
    const QImage barPixels = shot.copy(*rect);
    QSet<QRgb> colours;
    for (int y = 0; y < barPixels.height() && colours.size() < 2; ++y)
        for (int x = 0; x < barPixels.width() && colours.size() < 2; ++x)
            colours.insert(barPixels.pixel(x, y));
    EXPECT_GE(colours.size(), 2) << "the bar's rectangle is one flat colour";
    EXPECT_TRUE(bar.running()) << text(bar.describe());
    // The work begun on threads at start-up leaves Qt's main thread where it belongs.
    EXPECT_FALSE(bar.stderrText().contains("main() thread")) << text(bar.stderrText());

    // Printing, sounds and default applications bring libraries of their own, opened when first
    // used: a bar that has only started has none of them.
    QFile maps(QString("/proc/%1/maps").arg(bar.pid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char *library : {"/libgio-2.0.so", "/libcups.so", "/libcanberra.so"})
        EXPECT_FALSE(mapped.contains(library)) << library << " is loaded at start-up";
}
