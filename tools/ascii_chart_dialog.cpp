/*
 * Lists character codes 0 to 255 one per row, so a row's index equals its code, and acts on the
 * selected row. Both the copy button and a double click end in copySelected(), which takes the
 * character back out of the row's text. Choosing a font changes the fonts held in the shared
 * AppState, not just this list. Closing runs from OnCancel() through a posted WM_CLOSE to
 * DestroyWindow() and ends in PostNcDestroy().
 */
#include "tools/ascii_chart_dialog.h"

#include "app/app_state.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/common_dialogs.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int listId = 1381;
constexpr int copyId = 1383;
constexpr int fontId = 1379;
constexpr int maxRowChars = 199;

void remakeFont(std::unique_ptr<platform::Font> &object, const LOGFONT &logFont)
{
    object = std::make_unique<platform::Font>();
    object->CreateFontIndirect(logFont);
}

}  // namespace

AsciiChartDialog::AsciiChartDialog(platform::Window *parent)
    : platform::Dialog(platform::ResId::of(1229), parent)
{
}

QString AsciiChartDialog::rowText(int code)
{
    const char character[2] = {char(code), '\0'};
    char row[64];
    // Code 65 gives "065  0X41    A". For code 0 the # flag adds no prefix and the character
    // string is empty, so the row is "000  000" followed by blanks.
    std::snprintf(row, sizeof row, "%03d  %#03X    %s", code, unsigned(code), character);
    // Latin-1 keeps every code as the character of the same number, 128 to 255 included.
    return QString::fromLatin1(row);
}

BOOL AsciiChartDialog::OnInitDialog()
{
    platform::Control *list = GetDlgItem(listId);
    if (list)
        for (int code = 0; code < 256; ++code)
            list->AddString(rowText(code));
    return TRUE;
}

BOOL AsciiChartDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == copyId && code == BN_CLICKED) {
        copySelected();
        return TRUE;
    }
    if (id == listId && code == LBN_DBLCLK) {
        copySelected();
        return TRUE;
    }
    if (id == fontId && code == BN_CLICKED) {
        chooseFont();
        return TRUE;
    }
    return platform::Dialog::OnCommand(wParam, lParam);
}

void AsciiChartDialog::copySelected()
{
    if (platform::OpenClipboard(this)) {
        platform::Control *list = GetDlgItem(listId);
        // With no row selected there is nothing to copy: the clipboard keeps what it holds.
        const int selected = list ? list->GetCurSel() : LB_ERR;
        if (selected != LB_ERR) {
            const QString row = list->GetText(selected).left(maxRowChars);
            if (!row.isEmpty())
                platform::SetClipboardText(row.right(1));
        }
    }
    platform::CloseClipboard();
}

void AsciiChartDialog::chooseFont()
{
    if (!appState)
        return;
    // CF_INITTOLOGFONTSTRUCT opens the font dialog on the current oemFont, and the choice is
    // written back into that same structure.
    platform::CHOOSEFONT cf;
    cf.hwndOwner = this;
    cf.lpLogFont = &appState->oemFont;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    platform::ChooseFont(&cf);
    remakeFont(appState->oemFontObj, appState->oemFont);
    remakeFont(appState->fixedFontObj, appState->fixedFont);
    if (platform::Control *list = GetDlgItem(listId)) {
        // The rebuild replaced the Font object, so the list must be given the new one.
        list->SetFont(*appState->oemFontObj, TRUE);
        list->Invalidate();
    }
}

void AsciiChartDialog::OnCancel()
{
    // "Close" may be the button being clicked: the window goes once that click is over.
    ShowWindow(SW_HIDE);
    PostMessage(WM_CLOSE);
}

void AsciiChartDialog::OnClose()
{
    DestroyWindow();
}

void AsciiChartDialog::PostNcDestroy()
{
    // Since the object frees itself here, it must be created with new, and nothing may touch it
    // afterwards.
    delete this;
}
