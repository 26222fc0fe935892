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

// The program that opens a document (FindExecutable); empty when none is known. The launch
// engine installs its association lookup here; until then no program is known.
using FindExecutableFunction = std::function<QString(const QString &document)>;
void setShortcutFindExecutable(FindExecutableFunction find);
