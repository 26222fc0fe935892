#pragma once
// "Note Tool Information" (dialog 1212): how many notes are open, and the commands that act on
// all of them, plus the font that new notes get.
#include "platform/ui/dialog.h"

class NoteInfoDialog : public platform::Dialog {
public:
    explicit NoteInfoDialog(platform::Window *owner);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Close All was pressed while a note owns the dialog: the dialog has ended, and the notes
    // are closed once it is gone (closing the owner under a running dialog would pull the
    // dialog's window from under it).
    bool closeAllWhenDone() const { return closeAllWhenDone_; }

private:
    void showCount();
    bool closeAllWhenDone_ = false;
};

// Runs the dialog for owner (a note or the bar) and carries out a Close All it deferred.
void OpenNoteInfo(platform::Window *owner);
