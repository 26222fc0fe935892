/*
 * Gives each test a new global appState whose main bar is group 0, and puts a recording hot-key
 * service in place of the current one. TearDown takes the bars down while the recorder is still
 * installed, then puts the former service back and deletes the state. The helpers need SetUp to
 * have run, because a null bar argument stands for mainBar, and they hand out raw pointers without
 * keeping ownership.
 */
#pragma once
// A fresh application state with a real main bar, fresh folders and a hot-key service that
// records what is registered.
#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/ui/hot_key_service.h"
#include "tests/support/qstring_print.h"
#include "tests/support/temp_env.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

class BarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.set("XDG_DATA_DIRS", env.root() + "/no-system-data");
        appState = new AppState;
        previousService = platform::setHotKeyService(&hotKeys);
        mainBar = new BarWindow(0, FALSE);
        appState->barWindow = mainBar;
    }

    void TearDown() override
    {
        // Popup bars first: the main bar is their owner.
        while (!appState->bars.empty())
            appState->bars.back()->DestroyWindow();
        // The recorder is a member of this fixture and dies with it, so the service pointer must
        // leave it first.
        platform::setHotKeyService(previousService);
        delete appState;
        appState = nullptr;
    }

    BarWindow *addPopupBar(int group)
    {
        return new BarWindow(group, FALSE);
    }

    BarItem *program(const QString &theApp, BYTE belongsTo = 0, BarWindow *bar = nullptr,
                     const QString &name = {})
    {
        return new BarItem(bar ? bar : mainBar, theApp, {}, {}, {}, 0, name, 1, belongsTo, 0, 0, 0,
                           1, -1, nullptr, 0, 0, 0x20);
    }

    BarItem *group(const QString &name, BYTE group, BYTE belongsTo = 0, BarWindow *bar = nullptr)
    {
        // belongsTo is the group the item sits in and group the one it opens: "G4", 4, 3 is group
        // 4 nested in group 3.
        return new BarItem(bar ? bar : mainBar, "QORGROUP", {}, {}, {}, 8, name, 1, belongsTo, group,
                           0, 0, 1, -1, nullptr, 0, 0, 0x20);
    }

    static QStringList names(const BarWindow *bar)
    {
        QStringList out;
        for (const BarItem *item : bar->Items)
            out << item->Name;
        return out;
    }

    TempEnv env;
    platform::RecordingHotKeyService hotKeys;
    platform::HotKeyService *previousService = nullptr;
    BarWindow *mainBar = nullptr;
};
