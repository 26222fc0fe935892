#pragma once
// The about box (dialog 1523, "About QorDock"): the program's name, version and build.
#include "platform/ui/dialog.h"

#include <QString>

class AboutDialog : public platform::Dialog {
public:
    explicit AboutDialog(platform::Window *owner = nullptr);

    // The build shown: QD_BUILD_NUMBER when the build defines it, else this release's own.
    static QString buildNumber();

    BOOL OnInitDialog() override;
};
