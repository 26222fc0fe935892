// The companion's own lifetime, without a bar: it sleeps while nobody asks, ends when the
// process it was started for ends, and does not start for a process that is not its parent.
#include "platform/ipc/remote_window.h"
#include "tests/support/temp_env.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString kCompanion = QStringLiteral(QD_BIN_DIR "/miniqor");

std::optional<qint64> field(qint64 pid, const char *name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qsizetype(std::strlen(name))).trimmed().toLongLong();
    return std::nullopt;
}

// Gone, or ended and waiting only to be collected.
bool ended(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
}

bool endsWithin(qint64 pid, int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (ended(pid))
            return true;
        QThread::msleep(20);
    }
    return ended(pid);
}

TEST(CompanionLifetime, SleepsUntilAskedAndEndsWithItsBar)
{
    TempEnv env;
    // A stand-in bar: a shell that starts the companion for itself, tells its pid and waits.
    QProcess bar;
    bar.start("/bin/sh", {"-c", QString("\"%1\" --bar $$ & echo $!; sleep 3").arg(kCompanion)});
    ASSERT_TRUE(bar.waitForReadyRead(5000));
    const qint64 companion = bar.readLine().trimmed().toLongLong();
    ASSERT_GT(companion, 0);
    QThread::msleep(400);
    ASSERT_FALSE(ended(companion)) << "it runs while its bar does";

    const std::optional<qint64> before = field(companion, "voluntary_ctxt_switches:");
    QThread::msleep(1500);
    const std::optional<qint64> after = field(companion, "voluntary_ctxt_switches:");
    ASSERT_TRUE(before && after);
    EXPECT_LE(*after - *before, 1) << "an idle companion woke up";
    // A request wakes it.
    const std::optional<platform::RemoteWindow> window = platform::FindWindow("MINIQOR", {});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->pid, companion);
    EXPECT_NE(platform::SendMessage(*window, 0x0400 + 45), 0u);

    ::kill(pid_t(bar.processId()), SIGKILL);
    bar.waitForFinished(5000);
    EXPECT_TRUE(endsWithin(companion, 1000)) << "the companion outlived its bar";
    if (!ended(companion))
        ::kill(pid_t(companion), SIGKILL);
}

TEST(CompanionLifetime, ForAProcessThatIsNotItsParentItDoesNotStay)
{
    TempEnv env;
    QProcess companion;
    // Our own parent is alive, but it is not the companion's parent.
    companion.start(kCompanion, {"--bar", QString::number(::getppid())});
    ASSERT_TRUE(companion.waitForStarted(5000));
    EXPECT_TRUE(companion.waitForFinished(2000));
    EXPECT_EQ(companion.exitCode(), 0);

    QProcess wrong;
    wrong.start(kCompanion, {"--bar", "12x"});
    ASSERT_TRUE(wrong.waitForFinished(2000));
    EXPECT_EQ(wrong.exitCode(), 2);
}

}  // namespace
