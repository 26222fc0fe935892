/*
 * Gives launch tests a bar, a way to make items and recorders whose contents they read back. SetUp
 * swaps process-wide state (application state, hot key service, launch services) and TearDown puts
 * it back once tracking has gone idle. pumpUntil processes Qt events between checks of its
 * condition, so that messages posted to the bar can arrive.
 */
#pragma once
// A fresh application state with a real main bar that records the messages posted to it, the
// scripted responder for message boxes and dialogs, a recording opener, and the launch
// services replaced by recorders (sounds, the Alt key, starts).
#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "launch/launch_engine.h"
#include "launch/launch_notice.h"
#include "launch/process_tracker.h"
#include "platform/shell/opener_recording.h"
#include "platform/ui/hot_key_service.h"
#include "tests/platform/shell/launch/launch_test_support.h"
#include "tests/support/qstring_print.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_env.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

class RecordingBar : public BarWindow {
public:
    RecordingBar() : BarWindow(0, FALSE) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The parameter is kept as a plain number, so a test can compare it with an item's address
        // without reading the item.
        if (message == kProcessEndedMessage)
            ended.push_back(lParam);
        return BarWindow::WindowProc(message, wParam, lParam);
    }
    // Stands in for the bar's own timer handling of the launch notice.
    void OnTimer(UINT id) override
    {
        timers.push_back(id);
        if (id == kLaunchNoticeTimerId)
            OnLaunchNoticeTimer(this);
    }
    std::vector<LPARAM> ended;
    std::vector<UINT> timers;
};

// SetUp fills this from a braced list of program, show state and direct flag, so the order of the
// members matters.
struct StartSeen {
    QString program;
    int showState = 0;
    bool direct = false;
};

class LaunchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps data installed on the test machine from swaying the result.
        env.set("XDG_DATA_DIRS", env.root() + "/no-system-data");
        appState = new AppState;
        previousService = platform::setHotKeyService(&hotKeys);
        bar = new RecordingBar;
        appState->barWindow = bar;
        // Copied before the first hook is replaced. The hooks capture this fixture, so TearDown
        // must put the copy back before the fixture is destroyed.
        savedServices = launchServices();
        launchServices().playSound = [this](const QString &file) { sounds << file; };
        launchServices().altKeyDown = [this] { return altDown; };
        launchServices().starting = [this](const QString &program, int show, bool direct) {
            starts.push_back({program, show, direct});
        };
        launchServices().minimizeMainBar = [this] { ++minimized; };
    }

    void TearDown() override
    {
        // Comes first because the steps below destroy the bar and the state that the end of a
        // tracked program is reported to.
        waitForTrackingIdle(15000);
        launchServices() = savedServices;
        // The loop ends only because DestroyWindow takes the bar off appState->bars; back() is
        // read anew on each pass.
        while (!appState->bars.empty())
            appState->bars.back()->DestroyWindow();
        platform::setHotKeyService(previousService);
        delete appState;
        appState = nullptr;
    }

    // The constructor enters the item in bar->Items, so a test that destroys an item by hand must
    // erase it from there first.
    BarItem *item(const QString &theApp, const QString &startupPath = {},
                  const QString &commandLine = {}, int8_t showState = 1, const QString &name = {})
    {
        return new BarItem(bar, theApp, startupPath, commandLine, {}, 0, name, showState, 0, 0, 0,
                           0, 1, -1, nullptr, 0, 0, 0x20);
    }

    // A recorder script below the temporary root; its record goes to <name>.out.
    QString recorder(const QString &name, int sleepSeconds = 0)
    {
        return launchtest::writeRecorder(env, "bin/" + name, outputOf(name), sleepSeconds);
    }
    QString outputOf(const QString &name) const { return env.root() + "/" + name + ".out"; }

    // Does not tell whether the condition came true or the time ran out, so callers check the
    // state afterwards.
    static void pumpUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
    {
        launchtest::eventually(
            [&] {
                QCoreApplication::processEvents();
                return condition();
            },
            timeoutMs);
    }

    // Declared first and so destroyed last: the temporary root outlives the other members.
    TempEnv env;
    ScriptedResponder responder;
    platform::RecordingOpener opener;
    platform::RecordingHotKeyService hotKeys;
    platform::HotKeyService *previousService = nullptr;
    RecordingBar *bar = nullptr;
    LaunchServices savedServices;
    QStringList sounds;
    // The altKeyDown hook reads this at each call, so a test can change it between launches.
    bool altDown = false;
    int minimized = 0;
    std::vector<StartSeen> starts;
};
