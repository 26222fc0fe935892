#pragma once
// The program's options. Options begin with "-"; every other argument is part of the command
// line text that the application examines for its switches ("mono").
#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { Run, Help, ExportRegistry, ImportRegistry, SendCommand, Invalid };
    Action action = Action::Run;
    QString file;       // for the registry actions
    int command = 0;    // for SendCommand: the WM_COMMAND number, 0..65535
    QString text;       // the remaining arguments joined by spaces
    QString problem;    // why the arguments were refused (Invalid)
};

CommandLine parseCommandLine(const QStringList &arguments);   // without the program name
QString commandLineHelp();
