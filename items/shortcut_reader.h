#pragma once
// Reading a shortcut (a desktop entry) into the fields of a new item.
#include "platform/win_types.h"

#include <QString>
#include <functional>

namespace platform {
class Window;
}

struct ShortcutFields {
    QString target;           // the program; for a document, the program that opens it
    QString name;             // the file name without its extension; the whole path when unread
    QString iconPath;
    int iconIndex = 0;
    QString startDirectory;
    QString arguments;        // for a document: the document itself
};

constexpr LONG SHORTCUT_OK = 0;
constexpr LONG SHORTCUT_UNREADABLE = LONG(0x80004005);   // E_FAIL

// Fills *fields (every output it cannot fill stays empty) and returns SHORTCUT_OK, or
// SHORTCUT_UNREADABLE when the file cannot be read or is no desktop entry.
LONG ReadShortcut(platform::Window *hwnd, const QString &linkPath, ShortcutFields *fields);

// Replaces the lookup of the program that opens a document (by default the desktop's default
// application for it); the function returns empty when none is known. An empty function restores
// the default.
using FindExecutableFunction = std::function<QString(const QString &document)>;
void setShortcutFindExecutable(FindExecutableFunction find);
