#pragma once
// Splitting a typed run command into program, parameters and start directory.
#include <QString>
#include <optional>

struct RunCommand {
    QString program;
    QString parameters;
    // The program up to and including its last path separator ("/", or "\" as typed in a
    // Windows path); empty when it has none.
    QString startDirectory;
    // False when the text named only a program: the run item's CommandLine stays as it was.
    bool hasParameters = false;
};

// nullopt for a text that opens a quote and never closes it (string 37 is then shown).
std::optional<RunCommand> ParseRunCommand(const QString &text);
