/*
 * Runs the note windows: small text editors that can load and save files, with commands that act
 * on all of them. createNote builds a note in steps, window, menu bar, then edit, and puts it in
 * appState->noteWindows only once these exist; from then on that list decides which notes are
 * alive. Menu commands and the edit's notifications arrive in OnCommand, and PostNcDestroy takes a
 * closed note off the list and deletes it. Text is limited twice, by characters in the edit and by
 * UTF-8 bytes in fitsNotesFile, the second being what the notes file can hold.
 */
#include "tools/note_window.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "items/tool_kind.h"
#include "launch/prompt_dialog.h"
#include "platform/gdi/font.h"
#include "platform/res/resource_script.h"
#include "platform/shell/whole_file.h"
#include "platform/ui/accelerator.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/control.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/message_beep.h"
#include "platform/ui/message_box.h"
#include "tools/note_info_dialog.h"
#include "tools/notes_file.h"

#include <QLocale>
#include <algorithm>

using namespace platform;

namespace {

constexpr DWORD kNoteStyle = 0x00CF0010;   // WS_OVERLAPPEDWINDOW and 0x10
constexpr DWORD kEditStyle = 0x50201044;   // child, visible, vertical scroll bar, multi-line,
                                           // auto-scrolling, Enter for new lines
constexpr int kTitleChars = 99;

// Label and pattern alternate, each ended by a bar, so a new type needs both parts.
const QString kFileFilter = QStringLiteral(
    "Text Files (*.TXT)|*.TXT|ReadMe Files (*.ME)|*.ME|Document Files (*.DOC)|*.DOC|"
    "INI Files (*.INI)|*.INI|All Files (*.*)  |*.*|");

OPENFILENAME noteFileDialog(NoteWindow *owner, const QString &title)
{
    OPENFILENAME ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFileFilter;
    ofn.nFilterIndex = 0;
    ofn.nMaxFile = 250;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ofn.lpstrDefExt = QStringLiteral("TXT");
    ofn.lpstrTitle = title;
    return ofn;
}

// Every notes tool on every bar shows the count, so all of them are asked to repaint; the
// note's own item may have been taken off the bar since the note opened.
void repaintNotesTools()
{
    if (!appState)
        return;
    for (BarWindow *bar : appState->bars) {
        if (!bar)
            continue;
        for (BarItem *item : bar->Items)
            if (item && item->Kind == ToolKind::Note)
                item->Invalidate(nullptr, TRUE);
    }
}

// Returns a copy, so that a loop over it stays valid when a note leaves the list meanwhile; loops
// that act on notes ask liveNote before touching one.
std::vector<NoteWindow *> notesNow()
{
    return appState ? appState->noteWindows : std::vector<NoteWindow *>{};
}

// Whether a note's text, as the edit gives it (lines separated by CR LF), fits the notes file.
bool fitsNotesFile(const QString &text)
{
    // Bytes count here, not characters: an é takes two and a line break two. The limit itself is
    // excluded, so kMaxNoteText - 1 bytes is the longest text that fits.
    return text.toUtf8().size() < kMaxNoteText;
}

}  // namespace

QString noteDateTitle(int dateFormat, const QDate &date)
{
    // For 5 March 2024, format 1 gives "Note 3-5-24", format 2 "Note 5-3-24" and format 3 "Note
    // Mar 5". Nothing is padded, so 2005 gives a year of 5; the C locale keeps month names
    // English.
    const QString day = QString::number(date.day());
    const QString month = QString::number(date.month());
    const QString year = QString::number(date.year() % 100);
    switch (dateFormat) {
    case 1: return QStringLiteral("Note ") + month + '-' + day + '-' + year;
    case 2: return QStringLiteral("Note ") + day + '-' + month + '-' + year;
    case 3: return QStringLiteral("Note ") + QLocale::c().toString(date, QStringLiteral("MMM")) + ' ' + day;
    default: return QStringLiteral("Note ");
    }
}

NoteWindow *createNote(BarItem *item, const LOGFONT &logFont, const QString *title, BOOL show)
{
    // The notes file keeps at most 90 notes; more would be lost at the next start.
    if (appState->noteWindows.size() >= size_t(kMaxNotes)) {
        MessageBox(nullptr, QStringLiteral("No more than %1 notes can be open at once.").arg(kMaxNotes),
                   QStringLiteral("QorDock"), MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }

    auto *note = new NoteWindow;
    note->item = item;
    note->title = title ? *title : noteDateTitle(appState->dateFormat, QDate::currentDate());
    if (!note->CreateEx(0, note->title, kNoteStyle, RECT{100, 100, 300, 400}, nullptr)) {
        delete note;
        AfxMessageBox(20, MB_ICONHAND);
        return nullptr;
    }
    if (!appState->noteWindowIcon.isNull())
        note->SetIcon(appState->noteWindowIcon);
    note->menuBar_ = std::make_unique<MenuBar>(note, Menu::LoadMenu(ResId::of(QStringLiteral("NOTESFRAMEMENU"))));

    ControlTemplate editTemplate;
    editTemplate.className = QStringLiteral("Edit");
    editTemplate.id = kNoteEditId;
    editTemplate.style = kEditStyle;
    RECT client;
    note->GetClientRect(&client);
    const int top = note->menuBar_->height();
    note->edit_ = Control::Create(editTemplate, note,
                                  QRect(0, top, client.right, std::max(0, int(client.bottom) - top)), QFont());
    if (!note->edit_) {
        note->DestroyWindow();   // deletes it
        AfxMessageBox(20, MB_ICONHAND);
        return nullptr;
    }
    // This counts characters, so it is only a first bound; text that grows too long in UTF-8 is
    // caught in OnCommand.
    note->edit_->LimitText(kMaxNoteText - 1);

    note->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    note->logFont = logFont;
    note->applyFont();

    // This comes after the edit is made, so a note that failed halfway never enters the list.
    appState->noteWindows.push_back(note);
    note->SetForegroundWindow();
    repaintNotesTools();

    // The note gets its own copy of the table, which stays installed until PostNcDestroy.
    if (auto table = AcceleratorTable::LoadAccelerators(ResId::of(QStringLiteral("NOTESACCELERATE"))))
        AcceleratorTable::install(note, std::make_shared<AcceleratorTable>(*table));
    if (show)
        note->ShowWindow(SW_SHOWNORMAL);
    note->edit_->SetFocus();
    return note;
}

NoteWindow::~NoteWindow() = default;

QString NoteWindow::text() const
{
    return edit_ ? edit_->GetWindowText() : QString();
}

void NoteWindow::setText(const QString &text)
{
    // Setting the text can raise EN_CHANGE; the flag keeps OnCommand from undoing it, so a caller
    // must check the length itself.
    settingText_ = true;
    if (edit_)
        edit_->SetWindowText(text);
    settingText_ = false;
}

void NoteWindow::applyFont()
{
    font_ = std::make_unique<Font>();
    font_->CreateFontIndirect(logFont);
    if (edit_)
        edit_->SetFont(*font_, TRUE);
}

void NoteWindow::Open()
{
    // The dialog starts with an empty name, and the old path is kept so that cancelling or a
    // refused file leaves the note tied to its former file.
    const QString previous = path;
    path.clear();
    OPENFILENAME ofn = noteFileDialog(this, QStringLiteral("Select A File To Open"));
    ofn.lpstrFile = path;
    if (!GetOpenFileName(&ofn)) {
        path = previous;
        return;
    }
    // Reading needs no write access; a file too long for a note is refused rather than cut, so
    // that saving it again cannot lose its end.
    const FileRead file = readFileStart(ofn.lpstrFile, kMaxNoteText - 1);
    // Line breaks are kept as CR LF and old files are widened to UTF-8: the note must still fit.
    const QString before = text();
    bool fits = false;
    if (!file.error && !file.truncated) {
        // The text goes into the edit first, since text() then gives it with the line breaks that
        // will be stored; if that is too long, the former text is put back.
        setText(noteTextFromBytes(file.bytes));
        fits = fitsNotesFile(text());
        if (!fits)
            setText(before);
    }
    if (!fits) {
        path = previous;
        const QString why = file.error
                                ? QStringLiteral("could not be opened.\nError Reported: %1").arg(file.error)
                                : QStringLiteral("is too long for a note (a note holds %1 bytes).").arg(kMaxNoteText - 1);
        MessageBox(this, QStringLiteral("The file\n%1\n%2").arg(ofn.lpstrFile, why),
                   QStringLiteral("QorDock"), MB_OK | MB_ICONHAND);
        return;
    }
    path = ofn.lpstrFile;
    title = path;
    SetWindowText(path);
}

bool NoteWindow::writeTo(const QString &file)
{
    if (replaceFile(file, text().toUtf8()) != 0) {
        AfxMessageBox(21, MB_ICONHAND);
        return false;
    }
    return true;
}

void NoteWindow::Save()
{
    if (path.isEmpty()) {
        SaveAs();
        return;
    }
    writeTo(path);
    title = path;
    SetWindowText(path);
}

void NoteWindow::SaveAs()
{
    OPENFILENAME ofn = noteFileDialog(this, QStringLiteral("Save Note"));
    ofn.lpstrFile = path;
    if (!GetSaveFileName(&ofn))
        return;
    path = ofn.lpstrFile;
    writeTo(path);
    title = path;
    SetWindowText(path);
}

void NoteWindow::SetNoteTitle()
{
    // Starting from the present title means that a prompt which leaves chosen alone changes
    // nothing.
    QString chosen = GetWindowText();
    if (appState->noteFirstLine) {
        // The first line is cut to 99 characters, and an empty first line gives an empty title.
        chosen = edit_ ? edit_->GetLine(0).left(kTitleChars) : QString();
    } else {
        PromptDialog prompt(this, FALSE, QStringLiteral("Enter Note's Title"), chosen, &chosen);
        prompt.DoModal();
    }
    title = chosen;
    SetWindowText(title);
}

void NoteWindow::ChooseNoteFont()
{
    CHOOSEFONT cf;
    cf.hwndOwner = this;
    cf.lpLogFont = &logFont;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    // logFont is this note's own copy, so other notes and the font for new ones stay as they are;
    // applyFont runs even when the dialog is cancelled.
    ChooseFont(&cf);
    applyFont();
}

BOOL NoteWindow::OnCommand(WPARAM wParam, LPARAM)
{
    // Closing commands may delete this note: nothing of it is touched after them.
    switch (LOWORD(wParam)) {
    case 40008: Open(); return TRUE;
    case 40002: Save(); return TRUE;
    case 40007: SaveAs(); return TRUE;
    case 1017: SendMessage(WM_CLOSE); return TRUE;
    case 40009: if (edit_) edit_->Undo(); return TRUE;
    case 1019: if (edit_) edit_->Copy(); return TRUE;
    case 1021: if (edit_) edit_->Cut(); return TRUE;
    case 1022: if (edit_) edit_->Paste(); return TRUE;
    case 40035: SetNoteTitle(); return TRUE;
    case 40001: ChooseNoteFont(); return TRUE;
    case 40003: OpenNoteInfo(this); return TRUE;
    case 40004: arrangeNotes(); return TRUE;
    case 40024: minimizeAllNotes(); return TRUE;
    case 40025: restoreAllNotes(); return TRUE;
    case 40006: closeAllNotes(); return TRUE;
    case kNoteEditId:
        // The edit counts characters; the notes file holds the text in UTF-8 with CR LF, so a
        // change that would not fit there whole is taken back instead of being cut when saved.
        if (HIWORD(wParam) == EN_CHANGE && edit_ && !settingText_ && !fitsNotesFile(text())) {
            edit_->Undo();
            MessageBeep(MB_OK);
        }
        return TRUE;
    default: return FALSE;
    }
}

void NoteWindow::OnSize(UINT, int cx, int cy)
{
    // Sizes can arrive while createNote is still running, before the menu bar or the edit exists.
    // With a menu bar 20 high, a client height of 200 leaves 180 for the edit, and one of 15
    // leaves 0.
    const int top = menuBar_ ? menuBar_->height() : 0;
    if (menuBar_)
        menuBar_->layout(cx);
    if (edit_)
        edit_->MoveWindow(0, top, cx, std::max(0, cy - top), TRUE);
}

void NoteWindow::OnSetFocus(Window *)
{
    if (edit_)
        edit_->SetFocus();
}

void NoteWindow::PostNcDestroy()
{
    AcceleratorTable::uninstall(this);
    if (appState) {
        auto &notes = appState->noteWindows;
        // A note whose edit could not be made was never listed, so it is deleted without a repaint
        // of the tools.
        if (auto it = std::find(notes.begin(), notes.end(), this); it != notes.end()) {
            notes.erase(it);
            repaintNotesTools();
        }
    }
    delete this;
}

NoteWindow *liveNote(const Window *window)
{
    // Only addresses are compared, so window may be null or point to a note already deleted.
    for (NoteWindow *note : notesNow())
        if (note == window)
            return note;
    return nullptr;
}

void arrangeNotes()
{
    // This counts the live notes alone, so the steps have no gaps: the third note lands at 60, 60.
    int i = 0;
    for (NoteWindow *note : notesNow()) {
        if (!liveNote(note))
            continue;
        // Restoring comes before measuring, so that a minimized or maximized note is moved with
        // its normal size.
        note->ShowWindow(SW_RESTORE);
        RECT r;
        note->GetWindowRect(&r);
        note->MoveWindow(30 * i, 30 * i, r.right - r.left, r.bottom - r.top, TRUE);
        note->SetForegroundWindow();
        ++i;
    }
}

void closeAllNotes()
{
    // The list is read anew each round because closing changes it, and the first note leaves it
    // one way or the other, which brings the loop to its end.
    while (appState && !appState->noteWindows.empty()) {
        NoteWindow *first = appState->noteWindows.front();
        first->SendMessage(WM_CLOSE);
        // A note that did not go (it was no live window) leaves the list all the same.
        if (!appState->noteWindows.empty() && appState->noteWindows.front() == first)
            appState->noteWindows.erase(appState->noteWindows.begin());
    }
}

void minimizeAllNotes()
{
    for (NoteWindow *note : notesNow())
        if (liveNote(note))
            note->ShowWindow(SW_SHOWMINIMIZED);
}

void restoreAllNotes()
{
    // SW_SHOWNORMAL also brings a maximized note back to its normal size.
    for (NoteWindow *note : notesNow())
        if (liveNote(note))
            note->ShowWindow(SW_SHOWNORMAL);
}
