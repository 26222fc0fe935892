#pragma once
// The shell's icon extraction. ExtractIcon reads the icons of a file: an .ico file's images in
// order, a Windows program's or library's icon groups in resource order, one icon of a PNG,
// SVG, XPM or BMP picture, the Icon of a desktop entry, the icon of the installed desktop entry
// that runs a program, and the stock library for "SHELL32.DLL". A well-known Windows program
// that is not here (NOTEPAD.EXE ...) has the one icon of the installed counterpart that runs in
// its place (see windows_programs.h), WINHELP.EXE the theme's help icon. Index -1 asks for the
// count.
// ExtractAssociatedIcon gives the icon of a file's type. Both run on the user-interface thread
// (theme icons are made there) and never fail on malformed input.
#include "platform/shell/icon.h"

#include <QString>

namespace platform {

struct ExtractedIcon {
    enum class Status {
        Ok,            // icon (or, for index -1, count) delivered
        NoIcon,        // Windows' 0: no such file, no such index, or a malformed icon
        NotIconFile,   // Windows' 1: the file holds no icons at all
    };
    Status status = Status::NoIcon;
    Icon icon;
    int count = 0;   // index -1 only: how many icons the file holds (0 when none)

    bool found() const { return status == Status::Ok && !icon.isNull(); }
    bool notIconFile() const { return status == Status::NotIconFile; }
};

// A negative index other than -1 names a program's icon group by resource id, as on Windows.
ExtractedIcon ExtractIcon(const QString &file, int index);

// The theme icon of the file's MIME type (its icon name, then its generic icon name, then
// "folder", "application-x-executable" or "text-x-generic"), else the stock document, program
// or folder icon. Null only when even the stock library is missing.
Icon ExtractAssociatedIcon(const QString &file);

// Largest picture file (PNG, SVG, XPM, BMP) that is read.
constexpr qint64 kMaxPictureFileSize = 16 * 1024 * 1024;

}  // namespace platform
