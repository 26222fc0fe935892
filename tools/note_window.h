#pragma once
// A note: a free-standing frame window with its own menu, keys, font and title over a
// multi-line edit. Notes are opened by the notes tool, listed in AppState.noteWindows in
// opening order, and kept across restarts by the notes file. Each asks the notes tool's item
// to repaint when it opens or closes, so the count on the tool stays true.
#include "platform/ui/window.h"
#include "platform/win_types.h"

#include <QDate>
#include <QString>
#include <memory>

namespace platform {
class Control;
class Font;
class MenuBar;
}

class BarItem;

constexpr int kNoteEditId = 999;

class NoteWindow : public platform::Window {
public:
    ~NoteWindow() override;

    BarItem *item = nullptr;   // the notes tool the note belongs to (may be null)
    QString path;              // the file last opened or saved; empty for a new note
    LOGFONT logFont{};
    QString title;

    platform::Control *edit() const { return edit_.get(); }
    QString text() const;
    void setText(const QString &text);

    // The commands of the note's menu.
    void Open();
    void Save();
    void SaveAs();
    void SetNoteTitle();
    void ChooseNoteFont();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(platform::Window *old) override;
    void PostNcDestroy() override;

private:
    NoteWindow() = default;
    friend NoteWindow *createNote(BarItem *item, const LOGFONT &logFont, const QString *title, BOOL show);
    void applyFont();
    bool writeTo(const QString &file);

    std::unique_ptr<platform::Font> font_;
    std::unique_ptr<platform::MenuBar> menuBar_;
    std::unique_ptr<platform::Control> edit_;
    bool settingText_ = false;   // the text is being replaced as a whole, not edited
};

// Opens a note for item with this font; a null title gives "Note " and today's date in the
// form of AppState.dateFormat. Shown at once when show is set, else left hidden for the caller
// to place. Null (after saying so) when the window cannot be made or 90 notes are open.
NoteWindow *createNote(BarItem *item, const LOGFONT &logFont, const QString *title, BOOL show);
// The title of a new note made on date: 1 "12-5-96", 2 "5-12-96", 3 "Dec 5" (5 December 1996),
// any other format "Note " alone.
QString noteDateTitle(int dateFormat, const QDate &date);

// Restores every note and cascades them from (0, 0) in steps of 30, the last in front.
void arrangeNotes();
void closeAllNotes();
void minimizeAllNotes();
void restoreAllNotes();
// The note among the open ones, or null (a window that is not a live note).
NoteWindow *liveNote(const platform::Window *window);
