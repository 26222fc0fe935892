// The real programs on a private Xvfb desktop with openbox, against a bare Qt window of the
// bar's size started the same way.
// - Start-up: from exec to a mapped bar window. Each repetition starts both, one after the
//   other, so that both see the same machine; the figure is the bar's time, "ratio" the bar
//   over the floor.
// - Idle: the bar with its clock, resource and memory tools and the two-second poll of its
//   companion, left alone (QD_IDLE_SECONDS, default 60): processor time a minute of the bar and
//   of the companion, and the bar's resident memory over the bare window's.
#include "tests/support/x_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

QString program(const QString &name)
{
    return QStringLiteral(QD_BIN_DIR) + "/" + name;
}

QString hexDword(quint32 v)
{
    return QString("dword:%1").arg(v, 8, 16, QLatin1Char('0'));
}

// The bar's place (8, 4)-(436, 500); the bare window is given the same size.
const QString kMainRect = "08,00,00,00,04,00,00,00,b4,01,00,00,f4,01,00,00";
const QStringList kBareWindow = {"bare_qt_window", "428", "496"};
const QStringList kBareWindowWithText = kBareWindow + QStringList{"QorDock"};

// A settings file of a bar that has been used before: data folder chosen, tips and the exit
// question off, the three tool windows on, and `count` program items in the main group.
QString settingsText(int count, const QString &dataFolder)
{
    const QString key = "[HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\QorDock";
    QString t = "REGEDIT4\n\n" + key + "]\n";
    t += "\"NumApps\"=" + hexDword(quint32(count)) + "\n";
    t += "\"MainRect\"=hex:" + kMainRect + "\n";
    t += "\"NotesPath\"=\"" + dataFolder + "/\"\n";
    t += "\"ShowTips\"=dword:00000000\n\"ConfirmExit\"=dword:00000000\n";
    t += "\"ClockTool\"=dword:00000001\n\"MemoryTool\"=dword:00000001\n";
    t += "\"ResourceTool\"=dword:00000001\n\"ConfigTool\"=dword:00000001\n";
    t += "\"ShowTitles\"=dword:00000002\n\"AutoSize\"=dword:00000002\n";
    const QString zeros16 = "00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00";
    QStringList hotKey(44, "00");
    for (int i = 0; i < count; ++i) {
        t += "\n" + key + "\\APP" + QString::number(i) + "]\n";
        t += "\"ShowState\"=hex(4):01\n\"TheApp\"=\"/bin/true\"\n";
        t += "\"Name\"=\"Program " + QString::number(i) + "\"\n";
        t += "\"StartupPath\"=\"\"\n\"CommandLine\"=\"\"\n\"IconPath\"=\"/bin/true\"\n";
        t += "\"IconIndex\"=dword:00000000\n\"Group\"=hex(4):00\n\"BelongsTo\"=hex(4):00\n";
        t += "\"ShowAlways\"=dword:00000000\n\"PAlways\"=dword:00000000\n";
        t += "\"ICFIndex\"=dword:ffffffff\n\"NewVDM\"=dword:00000000\n";
        t += "\"Priority\"=dword:00000020\n\"PopupRect\"=hex:" + zeros16 + "\n";
        t += "\"AppHotKey\"=hex:" + hotKey.join(',') + "\n";
    }
    return t;
}

// Notes the time of every window mapped at the top of the desktop (a window manager's frame, or
// a window it does not manage) on a thread of its own, as the map arrives: the desktop is looked
// at after each map, and a map that arrives while it is being looked at would otherwise be
// timed only when that look has ended. Polling the desktop instead would keep the X server busy
// answering while the measured program talks to it.
class MapWatcher {
public:
    explicit MapWatcher(const QString &display)
        : connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(connection_) || ::pipe2(stopPipe_, O_CLOEXEC) != 0)
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        clock_.start();
        thread_ = std::thread([this] { watch(); });
    }
    ~MapWatcher()
    {
        if (thread_.joinable()) {
            [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], "x", 1);
            thread_.join();
        }
        for (int fd : stopPipe_)
            if (fd >= 0)
                ::close(fd);
        xcb_disconnect(connection_);
    }
    MapWatcher(const MapWatcher &) = delete;
    MapWatcher &operator=(const MapWatcher &) = delete;

    // Milliseconds since the watcher was made.
    double now() const { return double(clock_.nsecsElapsed()) / 1e6; }

    // Waits up to timeoutMs for a map not yet waited for.
    void waitForMap(int timeoutMs)
    {
        std::unique_lock lock(mutex_);
        if (mapped_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return maps_ > taken_; }))
            taken_ = maps_;
    }

    // The time of the latest map, or nullopt when there was none.
    std::optional<double> lastMap()
    {
        std::lock_guard lock(mutex_);
        return maps_ > 0 ? std::optional<double>(lastMapMs_) : std::nullopt;
    }

private:
    void watch()
    {
        pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        while (!xcb_connection_has_error(connection_)) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    std::lock_guard lock(mutex_);
                    lastMapMs_ = now();
                    ++maps_;
                    mapped_.notify_all();
                }
                free(event);
            }
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
        }
    }

    xcb_connection_t *connection_;
    int stopPipe_[2] = {-1, -1};
    QElapsedTimer clock_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable mapped_;
    long maps_ = 0, taken_ = 0;
    double lastMapMs_ = 0;
};

// One desktop per item count, its settings imported and its icon cache warmed by a first start.
class StartupDesktop {
public:
    explicit StartupDesktop(int items)
    {
        if (auto why = XSession::unavailable()) {
            error_ = *why;
            return;
        }
        session_ = std::make_unique<XSession>();
        if (!session_->ok()) {
            error_ = session_->error();
            return;
        }
        // The settings turn the tips off; looking that up in them would be timed with the start.
        session_->answerStartupTips = false;
        const QString data = session_->env().home() + "/qordock-data";
        QDir().mkpath(data);
        const QString reg = session_->folder() + "/settings.reg";
        QFile file(reg);
        if (!file.open(QIODevice::WriteOnly) || file.write(settingsText(items, data).toUtf8()) < 0) {
            error_ = "cannot write " + reg;
            return;
        }
        file.close();
        const ToolResult imported = session_->run(program("qordock"), {"--import-registry", reg});
        if (!imported.ok()) {
            error_ = imported.describe();
            return;
        }
        // The first start makes the icon cache; the measured ones read it.
        if (!timeStart(program("qordock"), barTitle())) {
            error_ = "the bar did not show: " + session_->processReport();
            return;
        }
        if (!QFileInfo::exists(data + "/QORDOCK.BCF"))
            error_ = "no icon cache after the first start";
    }

    static QString barTitle() { return QRegularExpression::escape("QorDock Pro V2.1"); }

    const QString &error() const { return error_; }

    // Milliseconds from exec to the program's window being viewable; the program is then ended
    // (the bar saves on SIGTERM, as at the end of a session). nullopt when it did not show.
    std::optional<double> timeStart(const QString &path, const QString &title,
                                    const QStringList &arguments = {})
    {
        MapWatcher watcher(session_->display());
        const double started = watcher.now();
        E2eProcess &process = session_->start(path, arguments);
        std::optional<double> ms;
        while (watcher.now() - started < 15000 && process.running()) {
            if (session_->desktop().findWindow(title, 0)) {
                // The window was found viewable: the latest map is the one that showed it, even
                // when it came while the desktop was being looked at.
                const std::optional<double> at = watcher.lastMap();
                ms = (at ? *at : watcher.now()) - started;
                break;
            }
            // A window that shows without a map at the top is still found, a little later.
            watcher.waitForMap(50);
        }
        process.kill(5000);
        return ms;
    }

    // Starts path, waits for its window, lets it settle and then idle for seconds; the
    // processor time (ms) it and its companion used meanwhile and its resident memory (KiB).
    struct Idle {
        double cpuMs = -1, companionCpuMs = -1, rssKiB = -1;
    };
    Idle idle(const QString &path, const QString &title, int seconds,
              const QStringList &arguments = {})
    {
        Idle out;
        E2eProcess &process = session_->start(path, arguments);
        if (!session_->desktop().findWindow(title, 15000)) {
            process.kill(5000);
            return out;
        }
        QThread::msleep(3000);   // the companion is found and asked, the first paints are done
        const qint64 companion = childNamed(process.pid(), "miniqor");
        const double before = cpuMs(process.pid());
        const double companionBefore = companion ? cpuMs(companion) : 0;
        QThread::msleep(ulong(seconds) * 1000);
        out.cpuMs = cpuMs(process.pid()) - before;
        out.companionCpuMs = companion ? cpuMs(companion) - companionBefore : 0;
        out.rssKiB = residentKiB(process.pid());
        process.kill(5000);
        return out;
    }

private:
    static QByteArray procFile(qint64 pid, const char *name)
    {
        QFile f(QString("/proc/%1/%2").arg(pid).arg(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static double cpuMs(qint64 pid)
    {
        const QByteArray stat = procFile(pid, "stat");
        const QList<QByteArray> f = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 13)
            return 0;
        return double(f[11].toLongLong() + f[12].toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    static double residentKiB(qint64 pid)
    {
        for (const QByteArray &line : procFile(pid, "status").split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble();
        return -1;
    }
    static qint64 childNamed(qint64 parent, const QByteArray &name)
    {
        for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool ok = false;
            const qint64 pid = entry.toLongLong(&ok);
            if (!ok)
                continue;
            const QByteArray stat = procFile(pid, "stat");
            const QList<QByteArray> f = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (f.size() > 1 && f[1].toLongLong() == parent && procFile(pid, "comm").trimmed() == name)
                return pid;
        }
        return 0;
    }

    std::unique_ptr<XSession> session_;
    QString error_;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

StartupDesktop &desktopFor(int items)
{
    static std::map<int, std::unique_ptr<StartupDesktop>> desktops;
    auto &d = desktops[items];
    if (!d)
        d = std::make_unique<StartupDesktop>(items);
    return *d;
}

void BM_StartupToMappedBar(benchmark::State &state)
{
    StartupDesktop &desktop = desktopFor(int(state.range(0)));
    if (!desktop.error().isEmpty()) {
        state.SkipWithError(desktop.error().toStdString().c_str());
        return;
    }
    std::vector<double> floors, textFloors, bars;
    for (auto _ : state) {
        const auto bare = desktop.timeStart(program(kBareWindow[0]), "Bare Qt Window", kBareWindow.mid(1));
        const auto text = desktop.timeStart(program(kBareWindow[0]), "Bare Qt Window",
                                            kBareWindowWithText.mid(1));
        const auto bar = desktop.timeStart(program("qordock"), StartupDesktop::barTitle());
        if (!bare || !text || !bar) {
            state.SkipWithError("a window did not show");
            return;
        }
        floors.push_back(*bare);
        textFloors.push_back(*text);
        bars.push_back(*bar);
        state.SetIterationTime(*bar / 1000.0);
    }
    const double floorMs = median(floors), barMs = median(bars);
    state.counters["floor_ms"] = floorMs;
    state.counters["median_ms"] = barMs;
    state.counters["ratio"] = floorMs > 0 ? barMs / floorMs : 0;
    // For reference: the bare window showing one label, the least a program with text does.
    state.counters["text_floor_ms"] = median(textFloors);
}
BENCHMARK(BM_StartupToMappedBar)
    ->ArgName("items")->Arg(0)->Arg(500)
    ->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IdleBarWithToolsAndPoll(benchmark::State &state)
{
    StartupDesktop &desktop = desktopFor(0);
    if (!desktop.error().isEmpty()) {
        state.SkipWithError(desktop.error().toStdString().c_str());
        return;
    }
    const QByteArray secondsText = qgetenv("QD_IDLE_SECONDS");
    const int seconds = secondsText.isEmpty() ? 60 : std::max(5, secondsText.toInt());
    for (auto _ : state) {
        const auto bare = desktop.idle(program(kBareWindow[0]), "Bare Qt Window", seconds, kBareWindow.mid(1));
        const auto bar = desktop.idle(program("qordock"), StartupDesktop::barTitle(), seconds);
        if (bare.rssKiB < 0 || bar.rssKiB < 0) {
            state.SkipWithError("a window did not show");
            return;
        }
        const double perMinute = 60.0 / seconds;
        state.counters["bar_cpu_ms_per_min"] = bar.cpuMs * perMinute;
        state.counters["companion_cpu_ms_per_min"] = bar.companionCpuMs * perMinute;
        state.counters["bare_cpu_ms_per_min"] = bare.cpuMs * perMinute;
        state.counters["bar_rss_kib"] = bar.rssKiB;
        state.counters["bare_rss_kib"] = bare.rssKiB;
        state.counters["rss_over_bare_kib"] = bar.rssKiB - bare.rssKiB;
    }
}
BENCHMARK(BM_IdleBarWithToolsAndPoll)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
