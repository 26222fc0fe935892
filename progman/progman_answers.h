#pragma once
// Reading Program Manager's answers: the "GROUPS" list, a group's item lines, and turning one
// item line into the fields of a bar item. Lines that cannot be read are skipped (nullopt).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Answers are read up to this many bytes.
constexpr int kProgmanAnswerMaxBytes = 16000;
// Names are kept to this many characters on import.
constexpr int kProgmanNameChars = 50;

// The text of an answer: at most kProgmanAnswerMaxBytes, up to its first NUL.
QString progmanAnswerText(const QByteArray &bytes);
// The non-empty lines of an answer; every CR and every LF ends a line.
QStringList progmanAnswerLines(const QString &text);

// The name a group of the list is requested by: at most 255 characters, without the
// " (Common)" that Program Manager puts after common groups.
QString progmanGroupRequestName(const QString &listedGroup);

// The name of an item line: from its second character up to its first quote-comma pair.
std::optional<QString> progmanItemLineName(const QString &line);

// One line of the item list: the name left-aligned in at least 50 characters, a space, a tab,
// the line as received.
QString itemListEntry(const QString &name, const QString &line);
// The name of an item list entry: its first 50 characters without surrounding spaces.
QString itemListEntryName(const QString &entry);
// The line of an item list entry: from character index 51 on.
QString itemListEntryLine(const QString &entry);

// The fields of an item line after the quoted name.
struct ProgmanItemLine {
    QString commandLine;   // without surrounding spaces
    QString directory;
    QString iconPath;
    QString x;
    QString y;
    int iconIndex = 0;
};
std::optional<ProgmanItemLine> parseProgmanItemLine(const QString &raw);

// What an imported item gets.
struct ImportedItem {
    QString program;
    QString parameters;
    QString directory;
    QString iconPath;
    int iconIndex = 0;
};

// The program that opens a document; empty when none is known.
using ProgmanFindExecutable = std::function<QString(const QString &document)>;

// The program and parameters of a command line, the icon and the start directory, as the
// import makes them. A name written for Windows that names nothing here gets ".EXE"; a real
// program here keeps its path.
ImportedItem importedItemOf(const ProgmanItemLine &line, const ProgmanFindExecutable &findExecutable);

// atoi: leading white space, a sign and the digits up to the first other character; 0 when
// there are none. Values past the 32-bit range are clamped.
int progmanAtoi(const QString &text);
