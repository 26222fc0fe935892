/*
 * Carries the classic dialog structures to the prompter and back. Each entry point copies its
 * structure into a request, drops an owner window that is no longer live, lets prompter() ask the
 * user, and writes the answer back only when there is one. The showQt functions at the end answer
 * such requests with Qt's own dialogs. Filter texts are taken apart by parseFileFilter and turned
 * into Qt's name filters by qtNameFilters.
 */
#include "platform/ui/common_dialogs.h"

#include "platform/gdi/font.h"
#include "platform/ui/window.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <algorithm>

namespace platform {

namespace {

// Shared by the open and save calls, which differ only in mode. An empty path counts as a cancel.
BOOL runFileDialog(OPENFILENAME *ofn, FileDialogRequest::Mode mode)
{
    if (!ofn)
        return FALSE;
    FileDialogRequest request;
    request.mode = mode;
    request.owner = Window::IsLiveWindow(ofn->hwndOwner) ? ofn->hwndOwner : nullptr;
    request.title = ofn->lpstrTitle;
    request.initialFolder = ofn->lpstrInitialDir;
    request.initialFile = ofn->lpstrFile;
    request.filter = ofn->lpstrFilter;
    // Filter indexes count from 1, so 0 or a negative value selects the first filter.
    request.filterIndex = std::max(ofn->nFilterIndex, 1);
    request.defaultExtension = ofn->lpstrDefExt;
    request.flags = ofn->Flags;
    const std::optional<FileDialogResult> result = prompter().fileDialog(request);
    if (!result || result->path.isEmpty())
        return FALSE;
    // A path that does not fit the caller's buffer is refused rather than cut short.
    if (ofn->nMaxFile > 0 && result->path.size() >= ofn->nMaxFile)
        return FALSE;
    // The structure is written only after the checks above, so a cancelled or refused dialog
    // leaves it as the caller filled it.
    ofn->lpstrFile = result->path;
    ofn->lpstrFileTitle = QFileInfo(result->path).fileName();
    ofn->nFilterIndex = result->filterIndex;
    return TRUE;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME *ofn) { return runFileDialog(ofn, FileDialogRequest::Mode::Open); }
BOOL GetSaveFileName(OPENFILENAME *ofn) { return runFileDialog(ofn, FileDialogRequest::Mode::Save); }

BOOL ChooseFont(CHOOSEFONT *cf)
{
    if (!cf || !cf->lpLogFont)
        return FALSE;
    FontRequest request;
    request.owner = Window::IsLiveWindow(cf->hwndOwner) ? cf->hwndOwner : nullptr;
    // Without CF_INITTOLOGFONTSTRUCT the caller's LOGFONT is output only, and its old contents do
    // not reach the dialog.
    request.logFont = (cf->Flags & CF_INITTOLOGFONTSTRUCT) ? *cf->lpLogFont : LOGFONT{};
    request.color = cf->rgbColors;
    request.flags = cf->Flags;
    const std::optional<FontResult> result = prompter().chooseFont(request);
    if (!result)
        return FALSE;
    *cf->lpLogFont = result->logFont;
    // The caller's colour changes only if it asked for effects.
    if (cf->Flags & CF_EFFECTS)
        cf->rgbColors = result->color;
    return TRUE;
}

BOOL ChooseColor(CHOOSECOLOR *cc)
{
    if (!cc)
        return FALSE;
    ColorRequest request;
    request.owner = Window::IsLiveWindow(cc->hwndOwner) ? cc->hwndOwner : nullptr;
    request.color = cc->rgbResult;
    request.flags = cc->Flags;
    const std::optional<COLORREF> result = prompter().chooseColor(request);
    if (!result)
        return FALSE;
    cc->rgbResult = *result;
    return TRUE;
}

// Null characters become bars first, so both separator styles take one path. "Text|*.txt|" splits
// into "Text", "*.txt" and an empty part; the empty part is removed and one pair is left.
std::vector<std::pair<QString, QString>> parseFileFilter(const QString &filter)
{
    QString text = filter;
    text.replace(QChar(0), QChar('|'));
    QStringList parts = text.split('|');
    // The list ends with a separator (or two).
    while (!parts.isEmpty() && parts.back().isEmpty())
        parts.removeLast();
    std::vector<std::pair<QString, QString>> pairs;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

QStringList qtNameFilters(const QString &filter)
{
    QStringList filters;
    for (const auto &[description, patterns] : parseFileFilter(filter)) {
        QStringList globs;
        for (QString pattern : patterns.split(';', Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            if (pattern == "*.*" || pattern == "*") {
                globs << "*";
                continue;
            }
            // Adds the pattern as written, in lower case and in upper case, without repeats:
            // "*.txt" gives "*.txt *.TXT", while "*.Txt" gives three globs.
            for (const QString &variant : {pattern, pattern.toLower(), pattern.toUpper()})
                if (!globs.contains(variant))
                    globs << variant;
        }
        filters << description.trimmed() + " (" + globs.join(' ') + ")";
    }
    return filters;
}

std::optional<FileDialogResult> showQtFileDialog(const FileDialogRequest &request)
{
    QFileDialog dialog(request.owner ? request.owner->widget() : nullptr, request.title);
    const bool save = request.mode == FileDialogRequest::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Only an open request with OFN_FILEMUSTEXIST limits the choice to existing files; saving must
    // allow a new name.
    dialog.setFileMode(save || !(request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::AnyFile
                                                                    : QFileDialog::ExistingFile);
    if (save && !(request.flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (request.flags & OFN_HIDEREADONLY)
        dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    const QStringList filters = qtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The index is brought into range before it becomes 0-based: with three filters, 7 becomes
        // 3 and picks element 2.
        dialog.selectNameFilter(filters.value(std::clamp(request.filterIndex, 1, int(filters.size())) - 1));
    }
    if (!request.initialFile.isEmpty())
        dialog.selectFile(request.initialFile);
    if (!request.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(request.defaultExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileDialogResult result;
    result.path = dialog.selectedFiles().front();
    // indexOf gives -1 for a filter that is not in the list; adding 1 makes 0, which is raised to
    // 1, the first filter.
    result.filterIndex = std::max<int>(1, int(filters.indexOf(dialog.selectedNameFilter())) + 1);
    return result;
}

std::optional<FontResult> showQtFontDialog(const FontRequest &request)
{
    Font initial;
    QFont start;
    // If no font can be made from the request, the dialog starts from Qt's default font.
    if (initial.CreateFontIndirect(request.logFont))
        start = initial.qfont();
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, request.owner ? request.owner->widget() : nullptr);
    if (!ok)
        return std::nullopt;
    // What Qt's dialog cannot choose (rotation, character set, quality) stays as it was.
    LOGFONT result = Font::logFontFromQFont(chosen);
    // These fields come from the request because the chosen QFont does not carry the user's wish
    // for them.
    result.lfEscapement = request.logFont.lfEscapement;
    result.lfOrientation = request.logFont.lfOrientation;
    result.lfCharSet = request.logFont.lfCharSet;
    result.lfOutPrecision = request.logFont.lfOutPrecision;
    result.lfClipPrecision = request.logFont.lfClipPrecision;
    result.lfQuality = request.logFont.lfQuality;
    // Qt's font dialog has no colour: the colour stays as it was.
    return FontResult{result, request.color};
}

std::optional<COLORREF> showQtColorDialog(const ColorRequest &request)
{
    const QColor initial(GetRValue(request.color), GetGValue(request.color), GetBValue(request.color));
    const QColor chosen = QColorDialog::getColor(initial, request.owner ? request.owner->widget() : nullptr);
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!chosen.isValid())
        return std::nullopt;
    return RGB(chosen.red(), chosen.green(), chosen.blue());
}

}  // namespace platform
