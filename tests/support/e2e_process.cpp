/*
 * Runs a program for a test and stops it together with its process group. The constructor starts
 * it in its own session with output sent to two files, and the other methods read QProcess's state
 * to tell whether and how it ended. Destruction goes through kill(), so no explicit stop is
 * needed.
 */
#include "tests/support/e2e_process.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString readLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

}   // namespace

E2eProcess::E2eProcess(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &environment, const QString &logStem,
                       std::optional<int> inheritFd)
    : program_(program), arguments_(arguments), logStem_(logStem)
{
    process_.setProcessEnvironment(environment);
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setStandardOutputFile(stdoutPath());
    process_.setStandardErrorFile(stderrPath());
    const int fd = inheritFd.value_or(-1);
    // Runs in the child before the program is loaded. setsid() makes the group id equal to the
    // child's pid, which signalGroup() depends on. Clearing the descriptor flags removes
    // close-on-exec in the child alone.
    process_.setChildProcessModifier([fd] {
        setsid();
        if (fd >= 0)
            fcntl(fd, F_SETFD, 0);
    });
    process_.start(program, arguments);
    if (!process_.waitForStarted(10000)) {
        startError_ = process_.errorString();
        return;
    }
    started_ = true;
    pid_ = process_.processId();
}

E2eProcess::~E2eProcess()
{
    kill();
}

QString E2eProcess::describe() const
{
    QString text = program_;
    for (const QString &arg : arguments_)
        text += " '" + arg + "'";
    if (!started_)
        return text + " (did not start: " + startError_ + ")";
    if (const auto code = exitResult())
        return text + QString(" (exited with %1)").arg(*code);
    return text + " (running)";
}

// The zero wait lets QProcess notice an exit that has already happened; state() alone could still
// say running.
bool E2eProcess::running()
{
    if (!started_ || process_.state() == QProcess::NotRunning)
        return false;
    return !process_.waitForFinished(0);
}

std::optional<int> E2eProcess::waitForExit(int timeoutMs)
{
    if (!started_)
        return std::nullopt;
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs))
        return std::nullopt;
    return exitResult();
}

std::optional<int> E2eProcess::exitResult() const
{
    if (!started_ || process_.state() != QProcess::NotRunning)
        return std::nullopt;
    // For a crash QProcess gives the signal number as exit code, so SIGTERM (15) becomes 143.
    if (process_.exitStatus() == QProcess::CrashExit)
        return 128 + process_.exitCode();
    return process_.exitCode();
}

void E2eProcess::signalGroup(int signal) const
{
    // The group outlives its leader while anything it started still runs.
    if (pid_ > 0)
        ::kill(-static_cast<pid_t>(pid_), signal);
}

void E2eProcess::kill(int graceMs)
{
    if (!started_)
        return;
    signalGroup(SIGTERM);
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(graceMs)) {
        signalGroup(SIGKILL);
        process_.waitForFinished(5000);
    }
    // Sent even when the program ended in time, for group members that outlasted SIGTERM.
    signalGroup(SIGKILL);
}

QString E2eProcess::stdoutText() const
{
    return readLog(stdoutPath());
}

QString E2eProcess::stderrText() const
{
    return readLog(stderrPath());
}
