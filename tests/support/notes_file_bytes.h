#pragma once
// Notes files made by hand in the stored layout, independent of the program's own writer, as
// another program (or an older version) would have written them.
#include "platform/gdi/font.h"
#include "platform/win_types.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

inline LOGFONT testFont(const char *face, int height)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfPitchAndFamily = 0x12;
    platform::Font::setFaceName(&lf, QString::fromLatin1(face));
    return lf;
}

// Little-endian fields back to back, as the notes file stores them.
struct NotesBytes {
    QByteArray bytes;
    NotesBytes &i32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    NotesBytes &raw(const QByteArray &b)
    {
        bytes.append(b);
        return *this;
    }
    NotesBytes &header(int version, int count) { return i32(version).i32(count); }
    NotesBytes &logFont(const LOGFONT &lf)
    {
        return raw(QByteArray(reinterpret_cast<const char *>(&lf), sizeof lf));
    }
    // One record; version 0 and 1 records stop after the text.
    NotesBytes &record(int version, RECT r, const LOGFONT &lf, const QByteArray &text, int iconic = 0,
                       const QByteArray &title = {})
    {
        i32(r.left).i32(r.top).i32(r.right).i32(r.bottom).logFont(lf).i32(int32_t(text.size())).raw(text);
        if (version == 2) {
            QByteArray field = title.left(99);
            field.append(QByteArray(100 - field.size(), '\0'));
            i32(iconic).raw(field);
        }
        return *this;
    }
};
