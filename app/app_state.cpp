/*
 * Defines the process-wide globals and fetches string-table text into one shared buffer, so each
 * lookup overwrites what the previous call returned.
 */
#include "app/app_state.h"

#include "platform/res/resource_script.h"

#include <cstring>

AppState *appState = nullptr;

namespace {

AppHotKey defaultBarHotKey()
{
    AppHotKey key;
    key.KeyFlags = HOTKEY_ALT | HOTKEY_CTRL;
    key.VirtualKey = 0x52;
    std::strcpy(key.Text, "Alt+Ctrl+R");
    return key;
}

}  // namespace

AppHotKey barHotKey = defaultBarHotKey();
RECT mainRect{};
BOOL settingsLoaded = 0;
BOOL firstRun = 0;
char scratchBuffer[4096] = {};
QImage barIcon;
platform::Bitmap *pageBitmap = nullptr;
std::recursive_mutex stateLock;

const QString &loadString(int n)
{
    // Used while appState is null, so the returned reference still refers to a live string.
    static QString noState;
    QString &buffer = appState ? appState->stringBuffer : noState;
    buffer = platform::resources().string(n).value_or(QStringLiteral("Error"));
    return buffer;
}
