/*
 * Cuts and trims text into the shared scratchBuffer and searches text for characters and
 * substrings. The routines that return a char pointer all end in intoScratch, so each result
 * overwrites the one before it. The searches and trimSpaces stay on QString and leave the buffer
 * untouched.
 */
#include "app/text_routines.h"

#include "app/app_state.h"

#include <algorithm>
#include <cstring>

namespace {

const char *intoScratch(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    // One byte is kept back for the terminating NUL. sizeof gives the capacity only while
    // scratchBuffer is declared as an array.
    qsizetype n = std::min<qsizetype>(utf8.size(), qsizetype(sizeof scratchBuffer) - 1);
    // Never end inside a multi-byte sequence.
    while (n > 0 && n < utf8.size() && (uchar(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(scratchBuffer, utf8.constData(), size_t(n));
    scratchBuffer[n] = '\0';
    return scratchBuffer;
}

}  // namespace

const char *midText(const QString &text, int start, int count)
{
    if (start < 0)
        start = 0;
    // A count of -1 would make mid() return everything from start on, so counts of zero or less
    // are answered with empty text here.
    if (start >= text.size() || count <= 0)
        return intoScratch(QString());
    return intoScratch(text.mid(start, count));
}

const char *leftText(const QString &text, int length)
{
    // left() returns the whole text for a negative length, hence the floor of 0.
    return intoScratch(text.left(std::max(length, 0)));
}

const char *fileNamePart(const QString &path)
{
    // Without a slash lastIndexOf gives -1, and the added 1 turns that into position 0, the whole
    // text.
    return intoScratch(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

const char *trimText(const QString &text)
{
    return intoScratch(trimSpaces(text));
}

int findCharFrom(const QString &text, QChar ch, int from)
{
    if (from < 0)
        from = 0;
    if (from >= text.size())
        return 0;
    const qsizetype at = text.indexOf(ch, from);
    return at < 0 ? 0 : int(at) + 1;
}

int findText(const QString &text, const QString &sub, int from)
{
    if (from < 0)
        from = 0;
    // indexOf reports an empty sub as found wherever it looks, so an empty sub is refused first.
    if (sub.isEmpty() || from > text.size())
        return 0;
    const qsizetype at = text.indexOf(sub, from);
    return at < 0 ? 0 : int(at) + 1;
}

int positionAfterLast(const QString &text, const QString &sub)
{
    int after = 0;
    int from = 0;
    // For "a/b/c" and "/", the first match returns 2, so after becomes 2 and from 3; the next
    // returns 4, so after becomes 4 and from 5. The search from 5 finds nothing and 4 is the
    // result.
    while (int at = findText(text, sub, from)) {
        after = at - 1 + int(sub.size());
        from = at + int(sub.size());
    }
    return after;
}
