#pragma once
// The application object of the bar: builds the running system at start-up, runs the message
// loop, and releases what it made when the loop ends.
#include "platform/win_types.h"

#include <QString>

class BarApp {
public:
    explicit BarApp(const QString &commandLine);
    ~BarApp();

    // Makes the platform application, runs InitInstance, the message loop and ExitInstance.
    static int run(int argc, char **argv, const QString &commandLine);

    BOOL InitInstance();
    int ExitInstance();

    const QString &commandLine() const { return commandLine_; }

private:
    QString commandLine_;
};
