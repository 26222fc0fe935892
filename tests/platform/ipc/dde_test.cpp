/*
 * Runs the DDE client functions against servers living in the same process and talking over Unix
 * sockets in a temporary runtime folder. A typical test creates a TempEnv, a server with recording
 * handlers and then a Client, connects, sends requests or commands, and compares the answers with
 * what the handlers saw. Other tests cover refused topics, handle ownership, size limits,
 * timeouts, the built-in fallback service, stale sockets, folder permissions, malformed frames and
 * peers of another user. Declaration order matters: the environment and the data captured by
 * handlers come before the server, so they are destroyed after it.
 */
#include "platform/ipc/dde_client.h"
#include "platform/ipc/dde_protocol.h"
#include "platform/ipc/dde_server.h"
#include "platform/ipc/ipc_protocol.h"
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// What a fake service saw, guarded: its handlers run on the server's thread.
struct Seen {
    std::mutex lock;
    std::vector<QString> topics;
    std::vector<QString> requests;
    std::vector<QByteArray> commands;
};

// Builds a service that accepts only the topic PROGMAN, answers only the item GROUPS in CF_TEXT,
// and rejects commands beginning with "[Fail". The handlers hold seen by reference, so it must
// outlive the server; groups is copied into the request handler.
DdeServiceHandlers recordingHandlers(Seen &seen, QByteArray groups = "Main\r\nTools\r\n")
{
    DdeServiceHandlers h;
    h.acceptTopic = [&seen](const QString &topic) {
        std::lock_guard g(seen.lock);
        seen.topics.push_back(topic);
        return topic == "PROGMAN";
    };
    h.request = [&seen, groups](const QString &, const QString &item, UINT format)
        -> std::optional<QByteArray> {
        std::lock_guard g(seen.lock);
        // Recorded before the format and item checks, so refused requests appear in the list too.
        seen.requests.push_back(item);
        if (format != CF_TEXT)
            return std::nullopt;
        if (item == "GROUPS")
            return groups;
        // No value means the item is not served, which the client sees as a failed transaction
        // with DMLERR_NOTPROCESSED.
        return std::nullopt;
    };
    h.execute = [&seen](const QString &, const QByteArray &command) {
        std::lock_guard g(seen.lock);
        seen.commands.push_back(command);
        return !command.startsWith("[Fail");
    };
    return h;
}

// One client instance with its service and topic handles, released at the end.
struct Client {
    DWORD instance = 0;
    HSZ service = nullptr;
    HSZ topic = nullptr;
    HCONV conversation = nullptr;
    // Uses EXPECT because gtest's fatal assertions cannot be used in a constructor; a failed
    // initialization is reported and the construction goes on.
    explicit Client(const QString &serviceName = "PROGMAN", const QString &topicName = "PROGMAN")
    {
        EXPECT_EQ(DdeInitialize(&instance, nullptr, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
        service = DdeCreateStringHandle(instance, serviceName, CP_WINANSI);
        topic = DdeCreateStringHandle(instance, topicName, CP_WINANSI);
    }
    bool connect()
    {
        conversation = DdeConnect(instance, service, topic, nullptr);
        return conversation != nullptr;
    }
    // Returns the answer's bytes, or no value when the transaction gave no data handle. The reason
    // can then be read with DdeGetLastError on the instance.
    std::optional<QByteArray> request(const QString &name, DWORD timeoutMs = 15000)
    {
        HSZ item = DdeCreateStringHandle(instance, name, CP_WINANSI);
        HDDEDATA data = DdeClientTransaction(nullptr, 0, conversation, item, CF_TEXT, XTYP_REQUEST,
                                             timeoutMs, nullptr);
        DdeFreeStringHandle(instance, item);
        if (!data)
            return std::nullopt;
        // With a null buffer DdeGetData only reports the size; the second call copies that many
        // bytes. The data handle belongs to the caller and is freed once copied.
        QByteArray bytes(qsizetype(DdeGetData(data, nullptr, 0, 0)), '\0');
        DdeGetData(data, reinterpret_cast<BYTE *>(bytes.data()), DWORD(bytes.size()), 0);
        EXPECT_TRUE(DdeFreeDataHandle(data));
        return bytes;
    }
    bool execute(const QByteArray &command, DWORD timeoutMs = 15000)
    {
        // The extra byte is the NUL that QByteArray keeps after its data, so "[ok]" travels as 5
        // bytes.
        HDDEDATA data = DdeCreateDataHandle(instance, reinterpret_cast<const BYTE *>(command.constData()),
                                            DWORD(command.size() + 1), 0, nullptr, CF_TEXT, 0);
        // With DDE_DATA_IS_HANDLE the first argument is the data handle itself, cast to a pointer,
        // and not the address of any bytes. The transaction frees the handle, so there is no free
        // here.
        return DdeClientTransaction(reinterpret_cast<const BYTE *>(data), DDE_DATA_IS_HANDLE,
                                    conversation, nullptr, 0, XTYP_EXECUTE, timeoutMs, nullptr)
               != nullptr;
    }
    ~Client()
    {
        // The conversation goes first, then the string handles, and the instance they were created
        // under last. A test that ends the conversation itself must set the field to null.
        if (conversation)
            DdeDisconnect(conversation);
        DdeFreeStringHandle(instance, service);
        DdeFreeStringHandle(instance, topic);
        DdeUninitialize(instance);
    }
};

TEST(Dde, RequestsAndCommandsReachTheServerOfTheService)
{
    TempEnv env;
    Seen seen;
    DdeServer server("PROGMAN", recordingHandlers(seen));
    ASSERT_TRUE(server.isServing()) << server.errorString().toStdString();
    EXPECT_EQ(server.socketPath(), env.runtimeDir() + "/qordock-dde/PROGMAN");
    // The mask covers the read, write and execute bits of owner, current user, group and others.
    // The process owns the folder, so Qt reports its rights under both Owner and User; equality
    // therefore means nothing is granted to group or others, that is mode 0700.
    EXPECT_EQ(QFileInfo(env.runtimeDir() + "/qordock-dde").permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                  | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);

    Client client;
    ASSERT_TRUE(client.connect());
    EXPECT_EQ(client.request("GROUPS"), QByteArray("Main\r\nTools\r\n"));
    EXPECT_EQ(client.request("Nothing"), std::nullopt);
    EXPECT_EQ(DdeGetLastError(client.instance), DMLERR_NOTPROCESSED);
    EXPECT_TRUE(client.execute("[CreateGroup(\"Tools\",0)]"));
    EXPECT_FALSE(client.execute("[Fail()]"));
    // The command reaches the server as text, without the NUL the handle carried.
    std::lock_guard g(seen.lock);
    // The lock was taken last, so it is released before the client and the server are destroyed.
    EXPECT_EQ(seen.topics, std::vector<QString>{"PROGMAN"});
    EXPECT_EQ(seen.requests, (std::vector<QString>{"GROUPS", "Nothing"}));
    EXPECT_EQ(seen.commands, (std::vector<QByteArray>{"[CreateGroup(\"Tools\",0)]", "[Fail()]"}));
}

TEST(Dde, RefusedTopicAndMissingServiceGiveNoConversation)
{
    TempEnv env;
    Seen seen;
    DdeServer server("PROGMAN", recordingHandlers(seen));
    Client wrongTopic("PROGMAN", "OTHER");
    EXPECT_FALSE(wrongTopic.connect());
    EXPECT_EQ(DdeGetLastError(wrongTopic.instance), DMLERR_NO_CONV_ESTABLISHED);

    // No server was started under this name and no built-in service is registered for it here, so
    // there is nothing to connect to.
    Client nobody("NETSCAPE", "WWW_GetWindowInfo");
    EXPECT_FALSE(nobody.connect());
    EXPECT_EQ(DdeGetLastError(nobody.instance), DMLERR_NO_CONV_ESTABLISHED);

    // Taken as a file name this would lead out of the socket folder, to PROGMAN directly under the
    // runtime folder, so such a service name must not connect.
    Client badName("../PROGMAN", "PROGMAN");
    EXPECT_FALSE(badName.connect());
}

TEST(Dde, DataHandlesGiveAtMostWhatIsAskedAndAreFreedByTheTransaction)
{
    TempEnv env;
    // Larger than the 16000 bytes asked for below, so one DdeGetData call cannot return it all.
    const QByteArray big(20000, 'x');
    Seen seen;
    DdeServer server("PROGMAN", recordingHandlers(seen, big));
    Client client;
    ASSERT_TRUE(client.connect());

    HSZ item = DdeCreateStringHandle(client.instance, "GROUPS", CP_WINANSI);
    HDDEDATA data = DdeClientTransaction(nullptr, 0, client.conversation, item, CF_TEXT,
                                         XTYP_REQUEST, 15000, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(DdeGetData(data, nullptr, 0, 0), 20000u);
    // One byte more than is requested. It starts as 0 and must stay 0, which shows that the copy
    // stopped at the limit.
    std::vector<BYTE> buffer(16001, 0);
    EXPECT_EQ(DdeGetData(data, buffer.data(), 16000, 0), 16000u);
    EXPECT_EQ(buffer[15999], 'x');
    EXPECT_EQ(buffer[16000], 0);
    // From offset 19990 only 20000 - 19990 = 10 bytes remain, so 10 are copied although 16000 were
    // allowed.
    EXPECT_EQ(DdeGetData(data, buffer.data(), 16000, 19990), 10u);
    EXPECT_TRUE(DdeFreeDataHandle(data));
    // A freed handle is recognised as such: freeing it again fails and reading from it yields 0
    // bytes.
    EXPECT_FALSE(DdeFreeDataHandle(data));
    EXPECT_EQ(DdeGetData(data, buffer.data(), 16000, 0), 0u);

    // A handle handed to an execute is the transaction's; one the application owns stays.
    const char text[] = "[ShowGroup(\"A\",1,0)]";
    HDDEDATA given = DdeCreateDataHandle(client.instance, reinterpret_cast<const BYTE *>(text),
                                         sizeof text, 0, nullptr, CF_TEXT, 0);
    EXPECT_NE(DdeClientTransaction(reinterpret_cast<const BYTE *>(given), DDE_DATA_IS_HANDLE,
                                   client.conversation, nullptr, 0, XTYP_EXECUTE, 15000, nullptr),
              nullptr);
    // Failure is the expected result, since the execute has already freed the handle.
    EXPECT_FALSE(DdeFreeDataHandle(given));
    HDDEDATA owned = DdeCreateDataHandle(client.instance, reinterpret_cast<const BYTE *>(text),
                                         sizeof text, 0, nullptr, CF_TEXT, HDATA_APPOWNED);
    EXPECT_NE(DdeClientTransaction(reinterpret_cast<const BYTE *>(owned), DDE_DATA_IS_HANDLE,
                                   client.conversation, nullptr, 0, XTYP_EXECUTE, 15000, nullptr),
              nullptr);
    // HDATA_APPOWNED keeps the handle with the application through the transaction, so this free
    // succeeds and is needed.
    EXPECT_TRUE(DdeFreeDataHandle(owned));
    DdeFreeStringHandle(client.instance, item);

    // Everything of an instance goes with it.
    HDDEDATA left = DdeCreateDataHandle(client.instance, reinterpret_cast<const BYTE *>(text),
                                        sizeof text, 0, nullptr, CF_TEXT, 0);
    // Copies kept so that the old values can still be tried after the instance has ended.
    DWORD instance = client.instance;
    HSZ service = client.service;
    EXPECT_TRUE(DdeUninitialize(instance));
    EXPECT_EQ(DdeGetData(left, buffer.data(), 100, 0), 0u);
    EXPECT_FALSE(DdeFreeStringHandle(instance, service));
    EXPECT_FALSE(DdeDisconnect(client.conversation));
    // The conversation ended with its instance; null keeps the destructor from disconnecting it
    // again.
    client.conversation = nullptr;
}

TEST(Dde, AnswerOverTheLimitIsRefused)
{
    TempEnv env;
    Seen seen;
    // One byte over the limit, the smallest answer that must be refused. The client gets no data
    // at all, not a shortened answer.
    DdeServer server("PROGMAN", recordingHandlers(seen, QByteArray(dde::kMaxReplyData + 1, 'y')));
    Client client;
    ASSERT_TRUE(client.connect());
    EXPECT_EQ(client.request("GROUPS"), std::nullopt);
    // The conversation goes on.
    EXPECT_TRUE(client.execute("[ShowGroup(\"A\",1,0)]"));
}

TEST(Dde, ServerThatDoesNotAnswerTimesOutAndTheConversationRecovers)
{
    TempEnv env;
    // Everything the handler captures is declared before the server and so destroyed after it.
    std::mutex lock;
    std::condition_variable released;
    bool hold = true;
    int calls = 0;
    DdeServiceHandlers h;
    // Only the first call blocks. Waiting on the condition variable gives up the mutex, so the
    // test can take it to change hold, and the predicate covers the case where hold is cleared
    // before the wait begins.
    h.request = [&](const QString &, const QString &, UINT) -> std::optional<QByteArray> {
        std::unique_lock g(lock);
        if (calls++ == 0)
            released.wait(g, [&] { return !hold; });
        return QByteArray("late");
    };
    DdeServer server("PROGMAN", h);
    Client client;
    ASSERT_TRUE(client.connect());
    // 200 ms is enough to time out because the handler cannot return until hold is cleared below.
    EXPECT_EQ(client.request("GROUPS", 200), std::nullopt);
    EXPECT_EQ(DdeGetLastError(client.instance), DMLERR_DATAACKTIMEOUT);
    {
        std::lock_guard g(lock);
        hold = false;
    }
    released.notify_all();
    // The late answer of the first request is not taken for the second's.
    EXPECT_EQ(client.request("Main"), QByteArray("late"));
    std::lock_guard g(lock);
    // Two calls show that the second request reached the handler itself. Both answers have the
    // same text, so the text alone would not prove it.
    EXPECT_EQ(calls, 2);
}

TEST(Dde, BuiltinServiceAnswersOnlyWhenNoProcessServesTheName)
{
    TempEnv env;
    DdeServiceHandlers builtin;
    // The prefix tells a built-in answer from a server's. acceptTopic is left unset here, and the
    // connection below still succeeds, so a service without that handler does not refuse the
    // topic.
    builtin.request = [](const QString &, const QString &item, UINT) -> std::optional<QByteArray> {
        return QByteArray("builtin ") + item.toUtf8();
    };
    builtin.execute = [](const QString &, const QByteArray &command) { return command == "[ok]"; };
    registerBuiltinDdeService("PROGMAN", builtin);
    {
        // A socket left behind by a server that ended is removed on the way.
        const QString dir = env.runtimeDir() + "/qordock-dde";
        QDir().mkpath(dir);
        // The folder has to be closed to others or it is not used at all, and the mode mkpath
        // gives depends on the umask.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(dir + "/PROGMAN");
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        // Binding creates the socket file, and closing the descriptor does not remove it. With
        // nobody listening, a connection attempt is refused, just as after a server that ended
        // without cleaning up.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);

        Client client;
        ASSERT_TRUE(client.connect());
        // Connecting removed the dead file and then fell back to the built-in service.
        EXPECT_FALSE(QFileInfo::exists(dir + "/PROGMAN"));
        EXPECT_EQ(client.request("GROUPS"), QByteArray("builtin GROUPS"));
        EXPECT_TRUE(client.execute("[ok]"));
        EXPECT_FALSE(client.execute("[no]"));
    }
    {
        Seen seen;
        DdeServer server("PROGMAN", recordingHandlers(seen));
        Client client;
        ASSERT_TRUE(client.connect());
        // The built-in service is still registered, yet the running server's answer is the one
        // that arrives.
        EXPECT_EQ(client.request("GROUPS"), QByteArray("Main\r\nTools\r\n"));
    }
    // Empty handlers take the registration back. It is process-wide, so leaving it would let later
    // tests connect without a server.
    registerBuiltinDdeService("PROGMAN", {});
    Client client;
    EXPECT_FALSE(client.connect());
}

TEST(Dde, SecondServerOfALiveNameIsRefusedAndTheSocketGoesWithTheServer)
{
    TempEnv env;
    Seen seen;
    QString path;
    {
        DdeServer first("PROGMAN", recordingHandlers(seen));
        ASSERT_TRUE(first.isServing());
        path = first.socketPath();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Read and write for the owner only, so the socket file keeps other users out even apart
        // from its folder.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        DdeServer second("PROGMAN", recordingHandlers(seen));
        EXPECT_FALSE(second.isServing());
        // The refused second server must leave the first one's socket file in place.
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The folder is made in advance with mode 0755. Nobody else can write to it, but being readable by
// others is enough for both server and client to decline it. The explicit chmod makes the mode
// independent of the umask.
TEST(Dde, FolderOpenToOthersIsNotUsed)
{
    TempEnv env;
    const QString dir = env.runtimeDir() + "/qordock-dde";
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    Seen seen;
    DdeServer server("PROGMAN", recordingHandlers(seen));
    EXPECT_FALSE(server.isServing());
    Client client;
    EXPECT_FALSE(client.connect());
}

// Each bad frame gets a raw connection of its own, and a normal client afterwards proves that the
// server still works.
TEST(Dde, MalformedFramesEndOnlyTheirOwnConversation)
{
    TempEnv env;
    Seen seen;
    DdeServer server("PROGMAN", recordingHandlers(seen));
    // The explicit length of 12 is needed because the frames contain NUL bytes; without it the
    // text would end at the first one.
    const std::vector<QByteArray> bad = {
        QByteArray("\x09\0\0\0\0\0\0\0\0\0\0\0", 12),                                 // unknown kind
        dde::encodeFrame(dde::FrameKind::Request, CF_TEXT, "GROUPS"),                // before Connect
        QByteArray("\x01\0\0\0\0\0\0\0\xff\xff\xff\x7f", 12),                         // huge length
    };
    for (const QByteArray &frame : bad) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(server.socketPath());
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the whole test program.
        ASSERT_EQ(::send(fd, frame.constData(), std::size_t(frame.size()), MSG_NOSIGNAL), frame.size());
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char reply[8];
        // 0 means the server closed the connection without sending anything. A reply would give a
        // positive count, and 5 seconds of silence would give -1.
        EXPECT_EQ(::recv(fd, reply, sizeof reply, 0), 0) << "closed unanswered";
        ::close(fd);
    }
    Client client;
    ASSERT_TRUE(client.connect());
    EXPECT_EQ(client.request("GROUPS"), QByteArray("Main\r\nTools\r\n"));
}

// A child process of another user (needs root).
pid_t forkAs(uid_t uid, int readyFd, const std::function<int()> &body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        ::_exit(body());
    }
    return pid;
}

// Gives the child's exit code, or -1 if it ended by a signal, so a crash cannot pass as 0.
int waitExit(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Dde, PeersOfAnotherUserAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing user needs root";
    TempEnv env;

    // A server of another user at the service's place gets no conversation.
    {
        const std::optional<QString> path = ddeServiceSocketPath("PROGMAN");
        ASSERT_TRUE(path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(*path);
        std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
        // Bound by the parent, because the child, running as another user, gets the finished
        // descriptor and needs no access to the folder. Only listen has to happen in the child.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = forkAs(65534, ready[1], [&] {
            // Its credentials are the listener's from here on.
            if (::listen(fd, 1) != 0)
                return 4;
            (void)::write(ready[1], "r", 1);
            const int conn = ::accept(fd, nullptr, nullptr);
            unsigned char header[dde::kHeaderSize];
            timeval tv{5, 0};
            ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            // The client must notice the foreign user before sending its Connect frame, so the
            // expected result is 0 bytes at the close of the connection.
            const ssize_t n = ::recv(conn, header, sizeof header, MSG_WAITALL);
            // A positive reply is sent regardless. A client that did not check who is listening
            // would take it as an accepted conversation, and the test would fail.
            const QByteArray yes = dde::encodeReply(true, {});
            ::send(conn, yes.constData(), std::size_t(yes.size()), MSG_NOSIGNAL);
            return n > 0 ? 1 : 0;   // 0: the client sent nothing to it
        });
        char byte;
        // Waits for the byte the child writes after listen, so the client cannot try to connect
        // too early.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        Client client;
        EXPECT_FALSE(client.connect());
        ::close(fd);
        ::close(ready[0]);
        ::close(ready[1]);
        EXPECT_EQ(waitExit(child), 0);
        ::unlink(encoded.constData());
    }

    // A client of another user is closed unanswered.
    {
        Seen seen;
        DdeServer server("PROGMAN", recordingHandlers(seen));
        ASSERT_TRUE(server.isServing());
        // The process id keeps the name apart from those of other test runs on the same machine.
        const std::string name = "qordock-dde-peer-test-" + std::to_string(::getpid());
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A leading NUL in sun_path selects Linux's abstract namespace, which has no file and no
        // file permissions. The child could not get through the service's owner-only folder, so it
        // connects here instead.
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        // The length is exact because in an abstract name every counted byte belongs to the name,
        // trailing zeros included.
        const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), size), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        const pid_t child = forkAs(65534, -1, [&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), size) != 0)
                return 4;
            const QByteArray frame = dde::encodeFrame(dde::FrameKind::Connect, 0, "PROGMAN");
            ::send(fd, frame.constData(), std::size_t(frame.size()), MSG_NOSIGNAL);
            timeval tv{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            char reply[8];
            // 1 means a full 8-byte reply came back; anything shorter, such as a plain close,
            // gives the expected 0.
            return ::recv(fd, reply, sizeof reply, MSG_WAITALL) == 8 ? 1 : 0;
        });
        const int accepted = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(accepted, 0);
        // Hands the child's connection straight to the server, which then sees a peer with uid
        // 65534.
        server.serveConnection(accepted);
        EXPECT_EQ(waitExit(child), 0);
        ::close(listener);
        std::lock_guard g(seen.lock);
        // An empty list shows that the refusal came before any handler was asked about the topic.
        EXPECT_TRUE(seen.topics.empty());
    }
}

}  // namespace
