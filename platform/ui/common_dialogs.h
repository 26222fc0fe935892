#pragma once
// The common dialogs the system uses: open and save file, font, colour. They go through the
// prompter (Qt's dialogs by default, a scripted responder in tests).
#include "platform/ui/prompter.h"
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace platform {

class Window;

struct OPENFILENAME {
    Window *hwndOwner = nullptr;
    QString lpstrFilter;      // "Text|*.txt|All Files (*.*)|*.*|" ("\0" separators also do)
    int nFilterIndex = 1;     // 1-based, in and out
    QString lpstrFile;        // in: the initial file name; out: the chosen path
    int nMaxFile = 260;       // a chosen path of nMaxFile characters or more is refused
    QString lpstrFileTitle;   // out: the file name without its folder
    QString lpstrInitialDir;
    QString lpstrTitle;
    DWORD Flags = 0;          // OFN_*
    QString lpstrDefExt;      // "EXE"
};

// TRUE with the chosen path in lpstrFile; FALSE when cancelled (or the path does not fit).
BOOL GetOpenFileName(OPENFILENAME *ofn);
BOOL GetSaveFileName(OPENFILENAME *ofn);

struct CHOOSEFONT {
    Window *hwndOwner = nullptr;
    LOGFONT *lpLogFont = nullptr;   // in (with CF_INITTOLOGFONTSTRUCT) and out
    DWORD Flags = 0;                // CF_*
    COLORREF rgbColors = 0;         // with CF_EFFECTS
};
BOOL ChooseFont(CHOOSEFONT *cf);

struct CHOOSECOLOR {
    Window *hwndOwner = nullptr;
    COLORREF rgbResult = 0;
    DWORD Flags = 0;   // CC_*
};
BOOL ChooseColor(CHOOSECOLOR *cc);

// The description and pattern pairs of a filter text; an unpaired last description is dropped.
std::vector<std::pair<QString, QString>> parseFileFilter(const QString &filter);
// Qt name filters for a filter text: "Text (*.txt *.TXT)"; patterns match in either case, and
// "*.*" matches every name.
QStringList qtNameFilters(const QString &filter);

// The Qt dialogs behind the default prompter.
std::optional<FileDialogResult> showQtFileDialog(const FileDialogRequest &request);
std::optional<FontResult> showQtFontDialog(const FontRequest &request);
std::optional<COLORREF> showQtColorDialog(const ColorRequest &request);

}  // namespace platform
