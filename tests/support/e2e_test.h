#pragma once
// The fixture of end-to-end tests: each test gets its own X session (skipped with the reason
// when the machine cannot have one). When a test fails, a screenshot of its desktop and the
// output of its programs are kept in the build's test output folder.
#include "tests/support/qstring_print.h"
#include "tests/support/x_session.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <ostream>
#include <string>

// A QString as failure-message text.
inline std::string text(const QString &s)
{
    return s.toStdString();
}

class E2eTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    XSession &session() { return *session_; }
    E2eDesktop &desktop() { return session_->desktop(); }

    // Starts qordock and answers the first-start questions as a user would (the settings
    // notice, the data path with a folder in the session's home, No to the setup question,
    // the tip of the day closed); the bar's window, or nothing when it did not appear within
    // 15 seconds.
    std::optional<XWindowId> startBarAnsweringFirstStart();
    // Sends the running bar its Exit command (through barProgram, this build's qordock when
    // empty) and answers Yes to the question it asks first.
    void closeBarAnsweringYes(const QString &barProgram = {});
    // The menus of the bar on the screen now: its override-redirect windows, titled "qordock".
    std::set<XWindowId> barMenus();
    // A menu of the bar that was not among before, once it shows; nothing after timeoutMs.
    std::optional<XWindowId> waitForNewMenu(const std::set<XWindowId> &before, int timeoutMs = 5000);

    // A program of this build (qordock, miniqor), by its file name.
    static QString program(const QString &name);
    // Where failure screenshots and reports go: $QD_TEST_OUTPUT_DIR, or test-output/e2e in
    // the build folder.
    static QString outputFolder();
    // Saves the screenshot and program output of a session under outputFolder()/name;
    // returns that folder.
    static QString saveFailureArtifacts(XSession &session, const QString &name);

private:
    static QString currentTestName();
    std::unique_ptr<XSession> session_;
};
