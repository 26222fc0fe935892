// A new user's first start of the real bar, leaving it through its close box, and the second
// start that finds the settings the first one left.
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kBarTitle = QRegularExpression::escape("QorDock Pro V2.1");
const QString kSettingsSection =
    "[HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\QorDock]";

class StartUpEndToEnd : public E2eTest {
protected:
    // Runs qordock until its bar is up, answering what it asks on the way; returns the titles of
    // the windows answered, in order.
    QStringList startAndAnswer(E2eProcess &bar, std::optional<XWindowId> *barWindow)
    {
        QStringList answered;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (!bar.running())
                break;
            if (auto found = desktop().findWindow(kBarTitle, 0)) {
                *barWindow = found;
                break;
            }
            if (auto box = desktop().findWindow("QorDock", 0)) {
                EXPECT_TRUE(desktop().activate(*box));
                EXPECT_TRUE(desktop().key("Return"));
                EXPECT_TRUE(desktop().waitForWindowGone(*box, 5000));
                answered << "QorDock";
            } else if (auto dialog = desktop().findWindow("Data Path", 0)) {
                EXPECT_TRUE(desktop().activate(*dialog));
                EXPECT_TRUE(desktop().key("ctrl+a"));
                EXPECT_TRUE(desktop().type(session().env().home() + "/qordock-data"));
                EXPECT_TRUE(desktop().key("Return"));
                EXPECT_TRUE(desktop().waitForWindowGone(*dialog, 5000));
                answered << "Data Path";
            } else {
                QThread::msleep(100);
            }
        }
        return answered;
    }

    QString exportSettings(const QString &name)
    {
        const QString file = session().env().root() + "/" + name;
        const ToolResult result =
            session().run(program("qordock"), {"--export-registry", file}, 20000);
        EXPECT_TRUE(result.ok()) << text(result.describe());
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }
};

TEST_F(StartUpEndToEnd, AFreshUserIsToldOnceAndTheSettingsOutliveTheBar)
{
    E2eProcess &first = session().start(program("qordock"));
    ASSERT_TRUE(first.started()) << text(first.startError());
    std::optional<XWindowId> bar;
    const QStringList answered = startAndAnswer(first, &bar);
    ASSERT_TRUE(bar) << "answered: " << text(answered.join(", ")) << "\n"
                     << text(desktop().describeWindows()) << "\n" << text(first.stderrText());
    EXPECT_EQ(answered, QStringList({"QorDock", "Data Path"}));

    // After the bar is up comes the setup question; No opens nothing.
    const auto setup = desktop().findWindow("QorDock Setup", 10000);
    ASSERT_TRUE(setup) << text(desktop().describeWindows());
    ASSERT_TRUE(desktop().activate(*setup));
    ASSERT_TRUE(desktop().key("alt+n"));
    ASSERT_TRUE(desktop().waitForWindowGone(*setup, 5000));

    // Nothing is written until the bar is closed.
    const ToolResult before = session().run(
        program("qordock"), {"--export-registry", session().env().root() + "/before.reg"}, 20000);
    EXPECT_NE(before.exitCode, 0) << text(before.describe());
    EXPECT_TRUE(before.err.contains("no saved settings")) << text(before.describe());

    // The close box sits at the right end of the bar's own caption.
    const std::optional<QRect> frame = desktop().windowGeometry(*bar);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(desktop().click(QPoint(frame->right() - 13, frame->top() + 13)));
    // Closing asks first; Yes ends the program.
    const auto question = desktop().findWindow("QorDock", 10000);
    ASSERT_TRUE(question) << text(desktop().describeWindows());
    ASSERT_TRUE(desktop().activate(*question));
    ASSERT_TRUE(desktop().key("alt+y"));
    const std::optional<int> exit = first.waitForExit(15000);
    ASSERT_TRUE(exit) << text(first.describe());
    EXPECT_EQ(*exit, 0) << text(first.stderrText());

    const QString saved = exportSettings("after.reg");
    EXPECT_TRUE(saved.contains(kSettingsSection)) << text(saved);
    EXPECT_TRUE(saved.contains("\"NotesPath\"=\"" + session().env().home() + "/qordock-data/\""))
        << text(saved);
    EXPECT_TRUE(saved.contains("\"NumApps\"=dword:")) << text(saved);
    EXPECT_TRUE(saved.contains("\"ShowTitles\"=dword:00000002")) << text(saved);

    // The second start finds them: no notice, no questions, the bar comes straight up.
    E2eProcess &second = session().start(program("qordock"));
    ASSERT_TRUE(second.started()) << text(second.startError());
    std::optional<XWindowId> secondBar;
    const QStringList askedAgain = startAndAnswer(second, &secondBar);
    ASSERT_TRUE(secondBar) << text(desktop().describeWindows()) << "\n" << text(second.stderrText());
    EXPECT_TRUE(askedAgain.isEmpty()) << text(askedAgain.join(", "));
    QThread::msleep(500);
    EXPECT_FALSE(desktop().findWindow("QorDock|QorDock Setup|Data Path", 0))
        << text(desktop().describeWindows());
    EXPECT_TRUE(second.running());
}

}  // namespace
