/*
 * Sets up a private X desktop for one test and takes it down again. The constructor prepares
 * childEnv_, starts Xvfb, stores the display number it reports and adds DISPLAY to childEnv_;
 * openbox comes after that because it needs the display. A failure puts its text in error_ and
 * ends what had been started. start() and run() hand childEnv_ to the programs they launch, so a
 * change to it reaches only later launches. Its HOME entry also serves as the mark by which stop()
 * finds processes that have left their process group.
 */
#include "tests/support/x_session.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

// Xvfb and openbox are each given this much time, one after the other, so a failing start can take
// about twice as long.
constexpr int startTimeoutMs = 15000;

// Enough of an openbox configuration to manage windows plainly: one desktop, new windows
// focused, no key bindings that could swallow the keys a test sends.
const char *const openboxRc = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name></theme>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
</openbox_config>
)";

// Keeps the end of a long text: with the default limit, 5000 characters become the last 4000
// behind three dots.
QString tail(const QString &text, int chars = 4000)
{
    return text.size() <= chars ? text : "..." + text.right(chars);
}

// Reads the display number that Xvfb writes, with a newline, once it accepts connections.
std::optional<int> readDisplayNumber(int fd, int timeoutMs)
{
    QByteArray text;
    QDeadlineTimer deadline(timeoutMs);
    // One read may bring only part of the line, so bytes collect until the newline: "1" and then
    // "07\n" give 107. The deadline covers the whole wait, not a single read.
    while (!text.contains('\n')) {
        pollfd p{fd, POLLIN, 0};
        const int left = static_cast<int>(deadline.remainingTime());
        // The test for left comes before poll() because a negative timeout would make poll() wait
        // without end.
        if (left <= 0 || poll(&p, 1, left) <= 0)
            return std::nullopt;
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return std::nullopt;   // Xvfb ended without a display
        text.append(buffer, n);
    }
    bool ok = false;
    const int number = text.left(text.indexOf('\n')).trimmed().toInt(&ok);
    return ok && number >= 0 ? std::optional<int>(number) : std::nullopt;
}

// Processes of this user whose environment holds the entry (NAME=value) exactly.
std::vector<pid_t> processesWithEnvironment(const QByteArray &entry)
{
    std::vector<pid_t> pids;
    const QStringList names = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool number = false;
        // Folders of /proc without a numeric name are not processes. The test's own process is
        // left out, or the caller would signal itself.
        const pid_t pid = name.toInt(&number);
        if (!number || pid == getpid())
            continue;
        // Opening fails for processes of other users and for those that ended since the listing;
        // they are skipped.
        QFile environ("/proc/" + name + "/environ");
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        // Entries are compared whole between the zero bytes, so HOME=/tmp/a does not match a
        // process with HOME=/tmp/ab.
        if (environ.readAll().split('\0').contains(entry))
            pids.push_back(pid);
    }
    return pids;
}

// The bar starts its companion and the programs it launches in sessions of their own, out of
// reach of the signals to its process group; all of them still carry the session's HOME.
void endProcessesOfSession(const QString &home)
{
    const QByteArray entry = "HOME=" + QFile::encodeName(home);
    std::vector<pid_t> pids = processesWithEnvironment(entry);
    for (pid_t pid : pids)
        ::kill(pid, SIGTERM);
    QDeadlineTimer deadline(2000);
    while (!pids.empty() && !deadline.hasExpired()) {
        QThread::msleep(50);
        // Reading the list anew drops processes that have ended and picks up ones started
        // meanwhile. Those late ones get no SIGTERM, only the SIGKILL below if they are still
        // there after two seconds.
        pids = processesWithEnvironment(entry);
    }
    for (pid_t pid : pids)
        ::kill(pid, SIGKILL);
}

}   // namespace

QString ToolResult::describe() const
{
    QString text = command;
    if (!started)
        return text + ": did not start";
    // After a timeout exitCode still holds its initial -1, which says nothing, so it is not
    // printed.
    if (timedOut)
        text += ": timed out";
    else
        text += QString(": exit %1").arg(exitCode);
    if (!err.trimmed().isEmpty())
        text += "; stderr: " + tail(err.trimmed(), 1000);
    return text;
}

std::optional<QString> XSession::unavailable()
{
    for (const char *program : {"Xvfb", "openbox"}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return QString("%1 is not installed (Debian packages xvfb and openbox); "
                           "end-to-end tests need it")
                .arg(program);
    }
    return std::nullopt;
}

XSession::XSession()
{
    // The copy keeps variables such as PATH, without which programs could not be found by name;
    // the ones tied to the real desktop are then removed or replaced.
    childEnv_ = QProcessEnvironment::systemEnvironment();
    // Nothing of the machine's own desktop session may reach the programs under test.
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "XAUTHORITY",
                             "SESSION_MANAGER", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "QT_QPA_PLATFORMTHEME", "DISPLAY"})
        childEnv_.remove(name);
    childEnv_.insert("HOME", env_.home());
    childEnv_.insert("XDG_CONFIG_HOME", env_.configHome());
    childEnv_.insert("XDG_DATA_HOME", env_.dataHome());
    childEnv_.insert("XDG_CONFIG_DIRS", env_.configDirs());
    childEnv_.insert("XDG_RUNTIME_DIR", env_.runtimeDir());
    childEnv_.insert("QT_QPA_PLATFORM", "xcb");

    // Made before the first possible return, so desktop() has an object to refer to even when the
    // session failed to start.
    desktop_ = std::make_unique<E2eDesktop>(*this);
    QDir().mkpath(logFolder());
    if (auto why = unavailable()) {
        error_ = *why;
        return;
    }
    if (!startServer() || !startWindowManager())
        stop();
}

XSession::~XSession()
{
    // After a failed start this is the second call of stop(); the pointers it resets are already
    // empty then.
    stop();
}

QString XSession::folder() const
{
    return env_.root() + "/session";
}

QString XSession::logFolder() const
{
    return folder() + "/logs";
}

bool XSession::startServer()
{
    int fds[2];
    // Close-on-exec keeps the pipe out of unrelated programs. The write end goes to Xvfb by its
    // number in the arguments and as the last argument of E2eProcess.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = "cannot make a pipe for Xvfb";
        return false;
    }
    // -displayfd lets Xvfb pick a free display itself: tests run in parallel.
    server_ = std::make_unique<E2eProcess>(
        "Xvfb",
        QStringList{"-displayfd", QString::number(fds[1]), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp"},
        childEnv_, logFolder() + "/Xvfb", fds[1]);
    // This process must give up its own write end: while it stays open, read() cannot report the
    // end of the pipe if Xvfb dies, and the wait would last the full timeout.
    close(fds[1]);
    const auto number = server_->started() ? readDisplayNumber(fds[0], startTimeoutMs)
                                           : std::nullopt;
    close(fds[0]);
    if (!number) {
        server_->kill();
        error_ = "Xvfb gave no display: " + server_->describe() + "\n" +
                 tail(server_->stderrText());
        return false;
    }
    // display() is built from display_, so the number is stored first: 7 gives ":7" for DISPLAY
    // and for the connection.
    display_ = *number;
    childEnv_.insert("DISPLAY", display());
    if (!desktop_->connect(display())) {
        error_ = "cannot connect to Xvfb on " + display();
        return false;
    }
    return true;
}

bool XSession::startWindowManager()
{
    const QString rcPath = folder() + "/openbox-rc.xml";
    QFile rc(rcPath);
    if (!rc.open(QIODevice::WriteOnly | QIODevice::Truncate) || rc.write(openboxRc) < 0) {
        error_ = "cannot write " + rcPath;
        return false;
    }
    // Closing writes out the buffered text, so openbox finds the whole file when it starts.
    rc.close();
    windowManager_ = std::make_unique<E2eProcess>(
        "openbox", QStringList{"--config-file", rcPath, "--sm-disable"}, childEnv_,
        logFolder() + "/openbox");
    QDeadlineTimer deadline(startTimeoutMs);
    // The name "Openbox" alone is not enough: windowManagerManages() must also agree within the
    // time that is left, and its refusal ends the loop. An openbox that exits ends the wait early
    // too.
    while (windowManager_->running()) {
        if (desktop_->windowManagerName() == "Openbox") {
            if (desktop_->windowManagerManages(static_cast<int>(deadline.remainingTime())))
                return true;
            break;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    error_ = "openbox did not come up on " + display() + ": " + windowManager_->describe() +
             "\n" + tail(windowManager_->stderrText());
    return false;
}

void XSession::stop()
{
    // The order goes from the dependent to what it depends on: the answerer before the bars it
    // watches, programs newest first, then leftovers found by HOME. The desktop connection and
    // openbox go while the server is still up, and the server goes last.
    tipAnswerer_.reset();
    while (!processes_.empty())
        processes_.pop_back();   // each stops its process group
    endProcessesOfSession(env_.home());
    if (desktop_)
        desktop_->disconnect();
    windowManager_.reset();
    server_.reset();
}

E2eProcess &XSession::start(const QString &program, const QStringList &arguments)
{
    // The counter keeps logs apart when a program is started twice: a first and second qordock get
    // the stems 1-qordock and 2-qordock.
    const QString stem = QString("%1/%2-%3")
                             .arg(logFolder())
                             .arg(++logCounter_)
                             .arg(QFileInfo(program).fileName());
    // Only the file name counts, so a full path to qordock is a bar as well, while qordock with
    // --send-command is not. An argument with a single dash does not change that.
    const bool isBar = QFileInfo(program).fileName() == QLatin1String("qordock") &&
                       std::none_of(arguments.begin(), arguments.end(),
                                    [](const QString &a) { return a.startsWith("--"); });
    // The settings are read before the bar can change them.
    const bool tipDue = isBar && answerStartupTips && display_ >= 0 &&
                        StartupTipAnswerer::tipExpected(env_);
    // The vector holds pointers, so the reference returned here stays valid when later starts make
    // the vector grow.
    processes_.push_back(std::make_unique<E2eProcess>(program, arguments, childEnv_, stem));
    E2eProcess &process = *processes_.back();
    if (tipDue && process.started()) {
        if (!tipAnswerer_)
            tipAnswerer_ = std::make_unique<StartupTipAnswerer>(*this, display());
        tipAnswerer_->watch(process.pid());
    }
    return process;
}

bool XSession::waitForStartupTip(E2eProcess &bar, int timeoutMs)
{
    if (!tipAnswerer_ || !tipAnswerer_->watching(bar.pid()))
        return true;
    QDeadlineTimer deadline(timeoutMs);
    // The answer is checked before the bar's state, so a bar that answered its tip and then ended
    // still gives true.
    while (!tipAnswerer_->answered(bar.pid())) {
        if (!bar.running() || deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// A bar without a tip gives false here, whereas waitForStartupTip() gives true for it.
bool XSession::startupTipAnswered(const E2eProcess &bar) const
{
    return tipAnswerer_ && tipAnswerer_->answered(bar.pid());
}

void XSession::settleStartingBars(E2eDesktop &desktop) const
{
    if (!tipAnswerer_)
        return;
    for (const auto &process : processes_) {
        const qint64 pid = process->pid();
        if (!tipAnswerer_->watching(pid))
            continue;
        // Each watched bar has its own 15 seconds. When they run out the caller goes on without an
        // error.
        QDeadlineTimer deadline(15000);
        while (!tipAnswerer_->answered(pid) && !deadline.hasExpired() && process->running()) {
            // Only the finished bar is up: its tip comes next. Any other window of the bar
            // (a question, a notice, the data path) is what the input is for.
            bool barUp = false;
            bool other = false;
            for (const XWindowInfo &w : desktop.listWindows()) {
                // Hidden or untitled windows and windows of other processes tell nothing about
                // this bar.
                if (!w.viewable || w.title.isEmpty() || desktop.windowPid(w.id) != pid)
                    continue;
                if (w.title.startsWith(QLatin1String("QorDock Pro V2.1")))
                    barUp = true;
                else if (w.title != StartupTipAnswerer::tipTitle())
                    other = true;
            }
            // The tip's own window sets neither flag, so the wait goes on while it is open beside
            // the bar. With no bar window yet, or with another window open, the input goes ahead
            // at once.
            if (!barUp || other)
                break;
            QThread::msleep(50);
        }
    }
}

ToolResult XSession::run(const QString &program, const QStringList &arguments,
                         int timeoutMs) const
{
    // A command for a bar waits, as input does, until the bar has answered its start-up tip.
    if (desktop_ && arguments.contains(QLatin1String("--send-command")))
        settleStartingBars(*desktop_);
    ToolResult result;
    result.command = program + " " + arguments.join(' ');
    QProcess process;
    process.setProcessEnvironment(childEnv_);
    // A helper that reads its standard input meets the end of file at once instead of waiting
    // until the timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return result;
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        // The short wait after the kill lets the process end, so that the output it wrote so far
        // can still be collected; exitCode stays -1.
        process.kill();
        process.waitForFinished(2000);
    } else {
        // QProcess gives no valid exit code after a crash, so -1 is stored and ok() is false.
        result.exitCode =
            process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString XSession::processReport() const
{
    QString report;
    auto add = [&](const E2eProcess *p) {
        // The server or window manager is null when the start failed before reaching it, or after
        // stop().
        if (!p)
            return;
        report += "== " + p->describe() + "\n";
        const QString out = p->stdoutText().trimmed();
        const QString err = p->stderrText().trimmed();
        if (!out.isEmpty())
            report += "-- stdout:\n" + tail(out) + "\n";
        if (!err.isEmpty())
            report += "-- stderr:\n" + tail(err) + "\n";
    };
    add(server_.get());
    add(windowManager_.get());
    for (const auto &p : processes_)
        add(p.get());
    return report;
}
