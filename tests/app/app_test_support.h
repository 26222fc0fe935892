#pragma once
// Helpers of the application tests: the settings key written and read directly, and a main bar
// on a fresh application state.
#include "app/app_state.h"
#include "app/settings_store.h"
#include "bar/bar_window.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_key.h"
#include "tests/support/qstring_print.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_env.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace apptest {

// A value as stored: its type and bytes.
struct Stored {
    DWORD type = 0;
    QByteArray data;
    bool operator==(const Stored &) const = default;
};

inline std::optional<Stored> storedValue(platform::HKEY root, const QString &path,
                                         const QString &name)
{
    platform::RegistryKey key;
    if (key.open(root, path, platform::KEY_READ) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0, size = 0;
    if (platform::RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    QByteArray data(int(size), '\0');
    platform::RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(data.data()),
                              &size);
    return Stored{type, data};
}

inline std::optional<Stored> userValue(const QString &name)
{
    return storedValue(platform::HKEY_CURRENT_USER, kSettingsKey, name);
}

inline bool userKeyExists()
{
    platform::RegistryKey key;
    return key.open(platform::HKEY_CURRENT_USER, kSettingsKey, platform::KEY_READ) == ERROR_SUCCESS;
}

inline void setUserValue(const QString &name, DWORD type, const QByteArray &data)
{
    platform::RegistryKey key;
    ASSERT_EQ(key.create(platform::HKEY_CURRENT_USER, kSettingsKey, "QOR"), ERROR_SUCCESS);
    ASSERT_EQ(platform::RegSetValueEx(key, name, 0, type,
                                      reinterpret_cast<const BYTE *>(data.constData()),
                                      DWORD(data.size())),
              ERROR_SUCCESS);
}

inline QByteArray dwordBytes(uint32_t v, int bytes = 4)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

inline void setUserDword(const QString &name, uint32_t v, int bytes = 4)
{
    setUserValue(name, platform::REG_DWORD, dwordBytes(v, bytes));
}

inline void setUserString(const QString &name, const QByteArray &text)
{
    setUserValue(name, platform::REG_SZ, text);
}

template <typename T>
QByteArray bytesOf(const T &v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), int(sizeof(T)));
}

// Every global that start-up or a load changes, back to its state before start-up.
inline void resetGlobals()
{
    settingsLoaded = 0;
    firstRun = 0;
    mainRect = RECT{};
    barHotKey = AppHotKey{};
    hotModifierKey = HOTKEY_ALT | HOTKEY_CTRL;
    hotKey = 0x52;
    std::strcpy(hotText, "Alt+Ctrl+R");
}

// A fresh application state with a main bar, in a fresh environment; message boxes go to the
// responder.
class BarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::clearRegistryProblems();
        delete appState;
        appState = new AppState;
        resetGlobals();
        appState->barWindow = new BarWindow(0, FALSE);
    }
    void TearDown() override
    {
        closeBars();
        platform::clearRegistryProblems();
        delete appState;
        appState = nullptr;
    }
    void closeBars()
    {
        while (!appState->bars.empty())
            appState->bars.back()->DestroyWindow();
        appState->barWindow = nullptr;
    }
    // The next start: the bars closed, a fresh state with a new main bar, the settings read.
    void restart()
    {
        closeBars();
        delete appState;
        appState = new AppState;
        resetGlobals();
        appState->barWindow = new BarWindow(0, FALSE);
        loadSettings();
    }
    BarWindow *bar() const { return appState->barWindow; }

    TempEnv env;
    ScriptedResponder responder;
};

}  // namespace apptest
