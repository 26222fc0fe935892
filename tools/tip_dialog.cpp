/*
 * Each dialog object holds the tips file open for its whole life. The constructor copies the
 * start-up choice and position from AppState and reads one tip, Next reads on from where the
 * stream stands, and the destructor writes both values back. The controls therefore show only what
 * the members already hold, and a choice made in the dialog reaches AppState only when OnOK has
 * copied it into showAtStart first.
 */
#include "tools/tip_dialog.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "platform/res/resource_script.h"
#include "platform/shell/paths.h"
#include "platform/ui/message_box.h"

#include <QFile>
#include <climits>

namespace {

constexpr int checkBoxId = 1001;
constexpr int nextTipId = 1002;
constexpr int tipTextId = 1004;
constexpr int headingId = 1005;
constexpr int lineBufferSize = 1000;
constexpr long offsetFlag = 1000000;

// Looks at the first character alone. A blank line counts as skipped because fgets keeps its
// newline, so it begins with '\n'; a line starting with ';' or indented by a space or tab is
// passed over too.
bool isSkipped(char first)
{
    return first == '\t' || first == '\n' || first == ' ' || first == ';';
}

}  // namespace

TipDialog::TipDialog(platform::Window *owner)
    : platform::Dialog(platform::ResId::of(110), owner), path_(tipsPath())
{
    // Without an AppState this is 0, so only a forced call shows the dialog.
    showAtStart = appState ? appState->showTips : 0;
    lockCheckBox = 0;
    file_ = std::fopen(QFile::encodeName(path_).constData(), "r");
    if (!file_) {
        tip = platform::loadString(114) + QStringLiteral("\n\n(") + path_ + QStringLiteral(")");
        return;
    }
    const long start = appState && appState->tips > 0 ? appState->tips : 0;
    if (std::fseek(file_, start, SEEK_SET) != 0) {
        troubleReading();
        return;
    }
    readNextTip();
}

TipDialog::~TipDialog()
{
    // When the file did not open there is no position to store, and the old one stays for the next
    // start.
    if (file_) {
        if (appState) {
            long position = std::ftell(file_);
            if (appState->tips & offsetFlag)
                position += offsetFlag;
            // A position that does not fit starts the next dialog at the first tip.
            appState->tips = position >= 0 && position <= INT_MAX ? int(position) : 0;
        }
        std::fclose(file_);
        file_ = nullptr;
    }
    if (appState)
        appState->showTips = showAtStart;
}

QString TipDialog::tipsPath()
{
    // The name is compared without regard to case elsewhere; it is opened as spelled here. An
    // installation keeps it in ../share/qordock/.
    return platform::shippedDataFile(appState ? appState->programDir : QString(), QStringLiteral("QorDock.tps"));
}

void TipDialog::troubleReading()
{
    platform::MessageBox(this, path_, platform::loadString(115), MB_ICONEXCLAMATION);
}

bool TipDialog::readNextTip()
{
    char line[lineBufferSize];
    // One pass to the end and one from the top find every tip there is.
    bool wrapped = false;
    // Reading starts mid-file, so the first end of file proves nothing. With the only tip at
    // offset 0 and a start at 500, the first pass finds none, the seek goes to the top and clears
    // the end-of-file state, and the second pass finds it. A second end of file stops the loop.
    for (;;) {
        // At most 999 bytes come back per call. The rest of a longer line is read by the next call
        // and tested as a line of its own.
        if (std::fgets(line, sizeof line, file_)) {
            if (!isSkipped(line[0])) {
                tip = QString::fromUtf8(line);
                return true;
            }
            continue;
        }
        if (std::ferror(file_) || wrapped) {
            if (std::ferror(file_))
                troubleReading();
            break;
        }
        if (std::fseek(file_, 0, SEEK_SET) != 0) {
            troubleReading();
            break;
        }
        wrapped = true;
    }
    // Never reset, so Next stays disabled from here on.
    exhausted_ = true;
    tip = QStringLiteral("The tips file holds no tips.\n\n(") + path_ + QStringLiteral(")");
    return false;
}

void TipDialog::updateData(bool fromControls)
{
    if (fromControls) {
        showAtStart = IsDlgButtonChecked(checkBoxId) == BST_CHECKED ? 1 : 0;
        tip = GetDlgItemText(tipTextId);
    } else {
        CheckDlgButton(checkBoxId, showAtStart ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemText(tipTextId, tip);
    }
}

BOOL TipDialog::OnInitDialog()
{
    // A positive height is the cell height and a negative one the character height, as in Win32;
    // the heading is also underlined.
    titleFont_.CreateFont(24, 0, 0, 0, 0, 0, 1, 0, ANSI_CHARSET, OUT_CHARACTER_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, QStringLiteral("Times New Roman"));
    tipFont_.CreateFont(-14, 0, 0, 0, 0, 0, 0, 0, ANSI_CHARSET, OUT_CHARACTER_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, QStringLiteral("MS Sans Serif"));
    if (platform::Control *heading = GetDlgItem(headingId))
        heading->SetFont(titleFont_);
    if (platform::Control *text = GetDlgItem(tipTextId))
        text->SetFont(tipFont_);
    if (platform::Control *next = GetDlgItem(nextTipId))
        next->EnableWindow(file_ != nullptr && !exhausted_);
    if (platform::Control *check = GetDlgItem(checkBoxId))
        check->EnableWindow(!lockCheckBox);
    updateData(false);
    return TRUE;
}

BOOL TipDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == nextTipId && HIWORD(wParam) == BN_CLICKED) {
        if (file_ && !exhausted_)
            readNextTip();
        if (exhausted_)
            if (platform::Control *next = GetDlgItem(nextTipId))
                next->EnableWindow(false);
        // Only the tip changes: the check box keeps what the user set until Close takes it.
        SetDlgItemText(tipTextId, tip);
        return TRUE;
    }
    return platform::Dialog::OnCommand(wParam, lParam);
}

void TipDialog::OnOK()
{
    updateData(true);
    EndDialog(IDOK);
}

void showTipOfTheDay(BOOL force)
{
    // The dialog has to be built before the test, since its constructor loads showAtStart.
    TipDialog dialog(appState ? static_cast<platform::Window *>(appState->barWindow) : nullptr);
    if (force || dialog.showAtStart)
        dialog.DoModal();
}
