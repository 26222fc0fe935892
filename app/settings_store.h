#pragma once
// The persistent options and the items of the bar, kept in one registry key per user. They are
// loaded once at start-up and saved, whole and always in the same order, whenever something
// that must survive has changed.
#include "launch/icon_cache.h"
#include "platform/registry/registry.h"

#include <QByteArray>
#include <QString>

// Below HKEY_CURRENT_USER: the user's settings. Below HKEY_USERS: the machine-wide defaults,
// read only when the user has no key of his own and never written.
extern const char *const kSettingsKey;
extern const char *const kDefaultSettingsKey;

// Opens the user's key (or the machine-wide default key), reads every value and makes the
// items; with neither key, tells the user and makes the first-run contents.
void loadSettings();
// Where the icon cache of the stored settings is and how many items it serves, as loadSettings
// will find them (nothing when the cache is turned off or no items are stored). Reads outside
// any transaction; safe on any thread.
IconCachePrefetch::Location storedIconCacheLocation();
// Writes the items and every value to the user's key, creating it when needed. A key that
// cannot be written is reported and nothing is written.
void saveSettings();
// The one call that persists everything: brings a tucked bar back, writes the notes and the
// icon cache when asked, then saveSettings().
void saveAll(BOOL saveNotes, BOOL saveIconCache);

// A REG_SZ value of at most 500 bytes, terminated at its stored length. False, with an empty
// buffer, when the value is missing, not a string or longer than 500 bytes.
bool readString(platform::HKEY key, const QString &valueName, QString &buffer);
// The same, keeping the stored bytes as they are (the Bars value holds raw group numbers).
bool readStringBytes(platform::HKEY key, const QString &valueName, QByteArray &buffer);
