#pragma once
// The tip of the day ends every start of the bar while tips are on. The harness answers it as
// a user would close it, so that tests can go on with the bar: a thread with its own X
// connection watches for the tip window of each bar it was told about and asks it to close
// (the close box's request, no keys, so it cannot mix with a test's typing). Each bar's
// start-up tip is answered once; a tip opened later from the bar's menu is left alone.
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class XSession;
class TempEnv;

class StartupTipAnswerer {
public:
    StartupTipAnswerer(const XSession &session, const QString &display);
    ~StartupTipAnswerer();
    StartupTipAnswerer(const StartupTipAnswerer &) = delete;
    StartupTipAnswerer &operator=(const StartupTipAnswerer &) = delete;

    // A bar started as process pid will show its start-up tip.
    void watch(qint64 pid);
    bool watching(qint64 pid) const;
    bool answered(qint64 pid) const;

    // Whether a bar started now with these folders shows the tip at the end of its start-up:
    // its stored ShowTips (the user's database, else the defaults for new users), on when
    // nothing is stored.
    static bool tipExpected(const TempEnv &env);

    static QString tipTitle() { return QStringLiteral("Tip of the Day"); }

private:
    void run(const QString &display);

    const XSession &session_;
    mutable std::mutex mutex_;
    std::map<qint64, bool> bars_;   // pid -> answered
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
