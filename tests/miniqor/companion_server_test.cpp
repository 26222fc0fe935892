// The companion's window as the bar reaches it: found by class or title in the private socket
// folder, answering the resource query, its title and WM_CLOSE.
#include "miniqor/companion_server.h"
#include "platform/ipc/remote_window.h"
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace miniqor;

namespace {

// Calls answer() directly, without a socket or thread, so each result is checked against a meter
// that reads known files.
TEST(CompanionAnswer, EachMessageGetsItsDesignedResult)
{
    TempEnv env;
    // The tables give 25 of 100 ticks in user mode, 25 in the kernel and 10 of 100 files in use,
    // hence the free shares 75, 75 and 90 expected below.
    const QByteArray stat = env.writeFile("stat", "cpu 25 0 25 50\n").toLocal8Bit();
    const QByteArray files = env.writeFile("file-nr", "10 0 100\n").toLocal8Bit();
    ResourceMeter meter(stat.constData(), files.constData());

    EXPECT_EQ(answer(kResourceQuery, 0, 0, meter).result, packReply(75, 75, 90));
    const Answer title = answer(0x000D, 256, 0, meter);
    // The result is the length of the title without its NUL: "MiniQOR" has 7 characters.
    EXPECT_EQ(title.result, 7u);
    EXPECT_EQ(title.text, "MiniQOR");
    EXPECT_EQ(answer(0x000D, 4, 0, meter).text, "Min");   // room for three bytes and the NUL
    // With a size of 0 there is no room even for the NUL, and the text must come back empty.
    EXPECT_EQ(answer(0x000D, 0, 0, meter).text, "");
    EXPECT_EQ(answer(0x000E, 0, 0, meter).result, 7u);
    for (const uint32_t command : {101u, 102u, 5u}) {
        const Answer a = answer(0x0111, command, 0, meter);
        EXPECT_EQ(a.result, 0u);
        EXPECT_FALSE(a.close);
    }
    EXPECT_TRUE(answer(0x0010, 0, 0, meter).close);
    EXPECT_EQ(answer(0x000C, 0, 0, meter).result, 0u);   // WM_SETTEXT and the rest: nothing
}

// Runs the server on a second thread while the test acts as its client. The member order matters:
// env is built before server and destroyed after it.
class CompanionServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // Opening before the thread starts means the socket exists by the time a test looks for
        // it. If it fails, no thread is started and TearDown has nothing to join.
        ASSERT_TRUE(server.open(&error)) << error;
        thread = std::thread([this] { exitCode = server.run(nullptr); });
    }
    void TearDown() override
    {
        // As the bar ends it; a flag written from this thread would race with the server's
        // reads (the stop flag is for a signal handler).
        if (thread.joinable()) {
            if (const auto window = platform::FindWindow("MINIQOR", {}))
                platform::SendMessage(*window, 0x0010);
            // run() uses the server member, so the thread must end before the fixture is
            // destroyed; destroying a joinable std::thread would also terminate the process.
            thread.join();
        }
    }

    TempEnv env;
    CompanionServer server;
    std::thread thread;
    // Written by the server thread, so read it only after join(). The -1 differs from the 0 that a
    // normal end returns.
    int exitCode = -1;
};

TEST_F(CompanionServerTest, TheBarFindsItByClassOrTitleAndGetsTheResources)
{
    EXPECT_EQ(QFileInfo(QString::fromStdString(server.socketPath())).fileName(),
              QString("MINIQOR.%1").arg(::getpid()));
    EXPECT_EQ(QFileInfo(QString::fromStdString(server.socketPath())).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    const auto byClass = platform::FindWindow("MINIQOR", {});
    ASSERT_TRUE(byClass);
    const auto byTitle = platform::FindWindow({}, "MiniQOR");
    ASSERT_TRUE(byTitle);
    EXPECT_EQ(byTitle->socketPath, byClass->socketPath);
    EXPECT_EQ(platform::GetWindowText(*byClass), std::optional<QString>("MiniQOR"));

    // The figures are not known in advance, so only the layout is checked: an empty top byte and
    // three percentages of at most 100. Zero is what unhandled messages get.
    const uint32_t reply = platform::SendMessage(*byClass, kResourceQuery);
    EXPECT_NE(reply, 0u);
    EXPECT_EQ(reply >> 24, 0u);
    for (int shift : {0, 8, 16})
        EXPECT_LE((reply >> shift) & 0xFF, 100u) << shift;
}

TEST_F(CompanionServerTest, AShortRequestIsDroppedAndServingGoesOn)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address and the size less one keep the path NUL-terminated.
    std::strncpy(address.sun_path, server.socketPath().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // Three bytes and then the end of the stream: the server must give up on this client and still
    // answer the next one.
    ASSERT_EQ(::send(fd, "\x2d\x04\0", 3, MSG_NOSIGNAL), 3);
    ::close(fd);

    const auto window = platform::FindWindow("MINIQOR", {});
    ASSERT_TRUE(window);
    EXPECT_EQ(platform::GetWindowText(*window), std::optional<QString>("MiniQOR"));
}

TEST_F(CompanionServerTest, CloseEndsItAndTakesTheSocketAway)
{
    const auto window = platform::FindWindow("MINIQOR", {});
    ASSERT_TRUE(window);
    EXPECT_EQ(platform::SendMessage(*window, 0x0010), 0u);
    // Joining here makes exitCode readable and ensures that run() has returned before the socket
    // is looked for. TearDown then finds no joinable thread and sends nothing.
    thread.join();
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(window->socketPath));
    EXPECT_FALSE(platform::FindWindow("MINIQOR", {}));
}

TEST(CompanionServerOpen, RefusesAFolderOthersCanUse)
{
    TempEnv env;
    const QString dir = env.runtimeDir() + "/qordock";
    QDir().mkpath(dir);
    // Set explicitly, because the mode mkpath() gives depends on the umask. Read and search rights
    // for others are enough for a refusal, even without write.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                   QFile::ReadOther | QFile::ExeOther);
    CompanionServer server;
    std::string error;
    EXPECT_FALSE(server.open(&error));
    EXPECT_NE(error.find("not private"), std::string::npos) << error;

    // Without a runtime folder open() must fail.
    env.unset("XDG_RUNTIME_DIR");
    CompanionServer noRuntime;
    EXPECT_FALSE(noRuntime.open(&error));
}

}  // namespace
