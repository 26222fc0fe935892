#pragma once
// The shared text routines. Each returns its result as NUL-terminated UTF-8 in scratchBuffer,
// valid until the next call of any of them (callers copy it at once); a result longer than the
// buffer is cut at a character boundary. Positions and counts are in characters.
#include <QString>

const char *midText(const QString &text, int start, int count);
const char *leftText(const QString &text, int length);
// The characters after the last "/" (the whole text when there is none).
const char *fileNamePart(const QString &path);
// Without leading and trailing spaces.
const char *trimText(const QString &text);
// The same as a QString, leaving the scratch buffer alone.
QString trimSpaces(const QString &text);

// 1-based position of the first ch at or after the 0-based from; 0 when none.
int findCharFrom(const QString &text, QChar ch, int from);
// 1-based position of sub searched from the 0-based from; 0 when none.
int findText(const QString &text, const QString &sub, int from);
// The 0-based position just after the last sub, 0 when none. After each match the search goes
// on one character beyond its end, so a match right behind another is skipped.
int positionAfterLast(const QString &text, const QString &sub);
