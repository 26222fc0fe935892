#pragma once
// A program started by an end-to-end test. It runs in a process group of its own, so that
// stopping it also stops whatever it started (the bar starts its companion); its output goes
// to two files, so that a chatty program never blocks on a full pipe and the output survives
// for the failure report.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

class E2eProcess {
public:
    // Starts program at once. logStem + ".out" / ".err" receive its output. inheritFd, when
    // given, is a descriptor of this process that the child keeps open under the same number.
    E2eProcess(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment, const QString &logStem,
               std::optional<int> inheritFd = std::nullopt);
    ~E2eProcess();   // stops the process group
    E2eProcess(const E2eProcess &) = delete;
    E2eProcess &operator=(const E2eProcess &) = delete;

    bool started() const { return started_; }
    QString startError() const { return startError_; }
    qint64 pid() const { return pid_; }
    QString program() const { return program_; }
    QString describe() const;   // the command line and how it ended, for messages

    bool running();
    // The exit code, 128 + N for a death by signal N; nullopt if it still runs after timeoutMs.
    std::optional<int> waitForExit(int timeoutMs);
    // SIGTERM to the whole group, SIGKILL after graceMs; waits for the program itself.
    void kill(int graceMs = 2000);

    QString stdoutText() const;
    QString stderrText() const;
    QString stdoutPath() const { return logStem_ + ".out"; }
    QString stderrPath() const { return logStem_ + ".err"; }

private:
    void signalGroup(int signal) const;
    std::optional<int> exitResult() const;

    QProcess process_;
    QString program_;
    QStringList arguments_;
    QString logStem_;
    QString startError_;
    qint64 pid_ = 0;
    bool started_ = false;
};
