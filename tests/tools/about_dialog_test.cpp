// The about box as the bar's "About..." command opens it.
#include "bar/bar_dialogs.h"
#include "tests/support/scripted_responder.h"
#include "tests/tools/tools_test_support.h"
#include "tools/about_dialog.h"

using namespace platform;

namespace {

using AboutBox = ToolsTest;

TEST_F(AboutBox, ShowsNameVersionAndBuildAndEndsWithOk)
{
    ScriptedResponder responder;
    QString name, version, build;
    // The script is queued before the box opens, because OpenAboutBox() returns only after the
    // dialog has ended. The texts are copied while the controls still exist.
    responder.answerDialog([&](Dialog &d) {
        name = d.GetDlgItemText(1632);
        version = d.GetDlgItemText(1633);
        build = d.GetDlgItemText(1634);
        d.GetDlgItem(IDOK)->Click();
        return -1;
    });
    OpenAboutBox(nullptr);
    // A fatal check, since front() on an empty list would be undefined.
    ASSERT_EQ(responder.requestsOf(ScriptedResponder::Kind::Dialog).size(), 1u);
    const auto request = responder.requestsOf(ScriptedResponder::Kind::Dialog).front();
    EXPECT_EQ(request.text, "About QorDock");
    EXPECT_TRUE(request.dialogId.matches(ResId::of(1523)));
    EXPECT_EQ(name, "QorDock Pro For Windows 95");
    EXPECT_EQ(version, "QorDock Pro V2.1");
    // Without this check, two empty strings would pass the comparison below.
    EXPECT_FALSE(build.isEmpty());
    EXPECT_EQ(build, AboutDialog::buildNumber());
}

TEST_F(AboutBox, OkIsWhatEndsIt)
{
    ScriptedResponder responder;
    responder.answerDialog([](Dialog &d) {
        d.GetDlgItem(IDOK)->Click();
        EXPECT_TRUE(d.hasEnded());
        return -1;
    });
    AboutDialog dialog;
    // The IDOK comes from the click: the script itself returned -1.
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

}  // namespace
