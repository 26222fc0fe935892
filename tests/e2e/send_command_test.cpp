// qordock --send-command reaches the running bar through its socket, and says so when there is
// no bar.
#include "platform/ipc/remote_window.h"
#include "tests/support/e2e_test.h"

#include <gtest/gtest.h>

namespace {

using SendCommandEndToEnd = E2eTest;

TEST_F(SendCommandEndToEnd, ReachesTheRunningBar)
{
    ASSERT_TRUE(startBarAnsweringFirstStart()) << text(desktop().describeWindows());
    ASSERT_FALSE(session().processes().empty());
    // Taken before any other command is run, while the bar is still the last process of the
    // session.
    E2eProcess &bar = *session().processes().back();

    const std::optional<platform::RemoteWindow> remote = platform::FindWindow("QorDock", {});
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->pid, bar.pid());
    const std::optional<QString> title = platform::GetWindowText(*remote);
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->startsWith("QorDock Pro V2.1")) << text(*title);
    // The first lookup went by class with no title, this one by title with no class; both must
    // lead to the same process.
    EXPECT_EQ(platform::FindWindow({}, *title)->pid, bar.pid());

    const ToolResult sent = session().run(program("qordock"), {"--send-command", "40019"}, 20000);
    EXPECT_TRUE(sent.ok()) << text(sent.describe());
    EXPECT_TRUE(bar.running());
}

// No bar is started here. The exit codes tell the two failures apart: 1 when the command is valid
// but nobody receives it, 2 when the number itself is refused. 70000 gives 2 although no bar runs
// either.
TEST_F(SendCommandEndToEnd, WithoutABarItFails)
{
    const ToolResult sent = session().run(program("qordock"), {"--send-command", "40019"}, 20000);
    EXPECT_EQ(sent.exitCode, 1) << text(sent.describe());
    EXPECT_TRUE(sent.err.contains("qordock: no bar is running")) << text(sent.err);
    const ToolResult bad = session().run(program("qordock"), {"--send-command", "70000"}, 20000);
    EXPECT_EQ(bad.exitCode, 2) << text(bad.describe());
}

}  // namespace
