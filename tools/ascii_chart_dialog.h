#pragma once
// The ASCII chart (dialog 1229, "ASCII List"): a modeless window listing the 256 character
// codes with their decimal and hexadecimal values; one character can be copied to the
// clipboard. It deletes itself when its window is destroyed.
#include "platform/ui/dialog.h"

#include <QString>

class AsciiChartDialog : public platform::Dialog {
public:
    explicit AsciiChartDialog(platform::Window *parent);

    // The row of the list for code (0 to 255): "%03d  %#03X    %s", the code's character last
    // (none for code 0).
    static QString rowText(int code);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;
    void OnClose() override;
    void PostNcDestroy() override;

private:
    void copySelected();
    void chooseFont();
};
