// The data path dialog: what its edit offers and what OK stores.
#include "app/app_state.h"
#include "app/data_path_dialog.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

namespace {

class DataPathDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appState = new AppState;
        // Values inherited from the test machine would change what the dialog offers, so each test
        // starts without them and sets what it needs.
        env.unset("HOMEDRIVE");
        env.unset("HOMEPATH");
    }
    void TearDown() override
    {
        delete appState;
        appState = nullptr;
    }

    // Runs the dialog; the handler sees the initialised dialog and ends it.
    int run(std::function<int(platform::Dialog &)> handler)
    {
        // The answer must be queued before DoModal, which does not return until the dialog has
        // ended. A handler returns a result such as IDCANCEL to end the dialog, or 0 when it has
        // already ended it through a button or a message; the result of that then stands.
        ScriptedResponder responder;
        responder.answerDialog(std::move(handler));
        DataPathDialog dialog;
        return dialog.DoModal();
    }

    TempEnv env;
};

// nullopt leaves the variable unset, which differs from setting it to an empty text.
struct HomeCase {
    std::optional<const char *> drive;
    std::optional<const char *> path;
    const char *offered;
};

class DataPathHomeTest : public DataPathDialogTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(DataPathHomeTest, TheWindowsHomeVariablesAloneDecide)
{
    const HomeCase &c = GetParam();
    if (c.drive)
        env.set("HOMEDRIVE", *c.drive);
    if (c.path)
        env.set("HOMEPATH", *c.path);
    QString shown;
    run([&](platform::Dialog &d) {
        shown = d.GetDlgItemText(1372);
        return IDCANCEL;
    });
    EXPECT_EQ(shown.toStdString(), c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataPathHomeTest,
    ::testing::Values(HomeCase{"C:", "\\USERS\\DEFAULT", "C:\\USERS\\DEFAULT"},
                      HomeCase{"C:", "\\", ""}, HomeCase{"c:", "\\users\\default", "C:\\USERS\\DEFAULT"},
                      HomeCase{std::nullopt, "/home/Default", "/HOME/DEFAULT"},
                      HomeCase{"", std::nullopt, ""}, HomeCase{"C:", "\\Users\\Joe", ""}));

TEST_F(DataPathDialogTest, WithoutThemTheUsersDataFolderIsOfferedAndMadeWhenAccepted)
{
    // The offered path carries its final separator already, so OK stores it unchanged.
    const QString expected = env.dataHome() + "/qordock/";
    QString shown;
    EXPECT_EQ(run([&](platform::Dialog &d) {
                  shown = d.GetDlgItemText(1372);
                  d.GetDlgItem(IDOK)->Click();
                  return 0;
              }),
              IDOK);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(appState->dataPath, expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST_F(DataPathDialogTest, RelativeOrMissingDataHomeFallsBackToTheHomeFolder)
{
    // A relative XDG_DATA_HOME is invalid under the base directory specification and is treated as
    // if it were unset.
    env.set("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(DataPathDialog::userDataFolder(), env.home() + "/.local/share/qordock/");
    env.unset("XDG_DATA_HOME");
    EXPECT_EQ(DataPathDialog::userDataFolder(), env.home() + "/.local/share/qordock/");
}

struct OkCase {
    const char *typed;
    const char *stored;
};

class DataPathOkTest : public DataPathDialogTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(DataPathOkTest, OkStoresTheTextEndingInASeparator)
{
    // Typed folders lie in the test's own folder; the empty text stays empty.
    const QString prefix = *GetParam().typed ? env.root() : QString();
    const QString typed = prefix + QString::fromUtf8(GetParam().typed);
    run([&](platform::Dialog &d) {
        d.SetDlgItemText(1372, typed);
        d.GetDlgItem(IDOK)->Click();
        return 0;
    });
    EXPECT_EQ(appState->dataPath, prefix + QString::fromUtf8(GetParam().stored));
    // A folder the user typed is neither tested nor made here.
    EXPECT_FALSE(QFileInfo::exists(env.root() + "/typed"));
}

// A separator is added only where it is missing, so "/typed" and "/typed/" store the same path.
// The empty text gets one too and is stored as "/".
INSTANTIATE_TEST_SUITE_P(Cases, DataPathOkTest,
                         ::testing::Values(OkCase{"/typed", "/typed/"}, OkCase{"/typed/", "/typed/"},
                                           OkCase{"", "/"}));

// The typed text has 301 characters. The cut to 250 comes before the separator is added, so the
// stored path has 251.
TEST_F(DataPathDialogTest, TheTextIsCutAt250Characters)
{
    const QString typed = "/" + QString(300, 'd');
    run([&](platform::Dialog &d) {
        d.SetDlgItemText(1372, typed);
        d.GetDlgItem(IDOK)->Click();
        return 0;
    });
    EXPECT_EQ(appState->dataPath, typed.left(250) + "/");
}

// WM_CLOSE ends the dialog as Cancel does: the typed path is dropped, and the default folder is
// not made either.
TEST_F(DataPathDialogTest, ClosingItAnyOtherWayLeavesTheDataPathEmpty)
{
    EXPECT_EQ(run([&](platform::Dialog &d) {
                  d.SetDlgItemText(1372, "/srv/qd");
                  d.SendMessage(WM_CLOSE);
                  return 0;
              }),
              IDCANCEL);
    EXPECT_TRUE(appState->dataPath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(env.dataHome() + "/qordock"));
}

}  // namespace
