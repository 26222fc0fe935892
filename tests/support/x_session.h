#pragma once
// A private X desktop for one end-to-end test: an Xvfb server on a free display, openbox on it,
// and a fresh HOME and XDG folders. Programs started through it see only that desktop and those
// folders (never the machine's session bus). Everything it started is stopped when it ends.
#include "tests/support/e2e_desktop.h"
#include "tests/support/e2e_process.h"
#include "tests/support/startup_tip_answerer.h"
#include "tests/support/temp_env.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The outcome of a short helper program (xdotool, import ...).
struct ToolResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QString out;
    QString err;
    QString command;
    bool ok() const { return started && !timedOut && exitCode == 0; }
    QString describe() const;   // command, exit and stderr, for failure messages
};

class XSession {
public:
    // Why no session can be had on this machine (a program is missing), or nullopt.
    static std::optional<QString> unavailable();

    XSession();
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    int displayNumber() const { return display_; }
    QString display() const { return ":" + QString::number(display_); }
    const TempEnv &env() const { return env_; }
    QString folder() const;        // the session's own folder (rc file, logs, screenshots)
    QString logFolder() const;
    QProcessEnvironment childEnvironment() const { return childEnv_; }
    // Sets a variable for the programs started from now on; an empty value removes it.
    void setChildVariable(const QString &name, const QString &value)
    {
        if (value.isEmpty())
            childEnv_.remove(name);
        else
            childEnv_.insert(name, value);
    }

    qint64 serverPid() const { return server_ ? server_->pid() : 0; }
    qint64 windowManagerPid() const { return windowManager_ ? windowManager_->pid() : 0; }

    // Starts a program on this desktop; the session owns it and stops it at the end. A bar
    // (a program named qordock, started without a -- option) gets its start-up tip of the day
    // answered when its settings say it shows one, unless answerStartupTips is off.
    E2eProcess &start(const QString &program, const QStringList &arguments = {});
    bool answerStartupTips = true;
    // Waits until the bar has answered its start-up tip (true at once when it shows none), or
    // has ended.
    bool waitForStartupTip(E2eProcess &bar, int timeoutMs = 15000);
    // The session closed this bar's start-up tip.
    bool startupTipAnswered(const E2eProcess &bar) const;
    // Called before input or a --send-command is sent: while a bar whose start-up tip is due
    // shows nothing else but itself, they wait for the tip to be answered.
    void settleStartingBars(E2eDesktop &desktop) const;
    const std::vector<std::unique_ptr<E2eProcess>> &processes() const { return processes_; }

    // Runs a short helper program to its end, killed after timeoutMs.
    ToolResult run(const QString &program, const QStringList &arguments,
                   int timeoutMs = 10000) const;

    E2eDesktop &desktop() { return *desktop_; }

    // The output of every program started here, for a failure report.
    QString processReport() const;

private:
    bool startServer();
    bool startWindowManager();
    void stop();

    TempEnv env_;
    QProcessEnvironment childEnv_;
    int display_ = -1;
    QString error_;
    std::unique_ptr<E2eProcess> server_;
    std::unique_ptr<E2eProcess> windowManager_;
    std::unique_ptr<E2eDesktop> desktop_;
    std::vector<std::unique_ptr<E2eProcess>> processes_;
    std::unique_ptr<StartupTipAnswerer> tipAnswerer_;
    int logCounter_ = 0;
};
