#pragma once
// The tip of the day (dialog 110, "Tip of the Day"): one tip at a time from the tips file
// beside the program, remembering in AppState where the next one is searched.
#include "platform/gdi/font.h"
#include "platform/ui/dialog.h"

#include <QString>
#include <cstdio>

class TipDialog : public platform::Dialog {
public:
    // Opens the tips file and reads the first tip at AppState.tips; a tip is consumed even when
    // the dialog is never shown.
    explicit TipDialog(platform::Window *owner = nullptr);
    // Stores the position of the next tip and the show-at-start-up choice in AppState.
    ~TipDialog() override;

    // The tips file: the program directory's "QorDock.tps" (an installation's in
    // ../share/qordock/).
    static QString tipsPath();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    BOOL showAtStart = 0;
    QString tip;
    BOOL lockCheckBox = 0;

    bool fileOpen() const { return file_ != nullptr; }

private:
    // Reads on to the next tip line, starting again at the top after the last line. False when
    // the file holds no tip or cannot be read; the tip then says so.
    bool readNextTip();
    void troubleReading();
    void updateData(bool fromControls);

    QString path_;
    std::FILE *file_ = nullptr;
    bool exhausted_ = false;
    platform::Font titleFont_;
    platform::Font tipFont_;
};

// Builds the tip dialog and runs it when force is set or the tips are to be shown at start-up.
void showTipOfTheDay(BOOL force);
