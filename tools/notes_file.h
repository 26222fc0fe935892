#pragma once
// The notes file QORDOCK.NOT in the data path: every open note with its place, font, text,
// minimised state and title, so that the notes come back at the next start. Little-endian
// 32-bit numbers: the version (2 when written; 0, 1 and 2 are read), the count of notes (1 to
// 90), then one record per note: the normal window rectangle (16 bytes), the LOGFONT (60), the
// text length and the text (no NUL, lines separated by CR LF); version 2 records go on with the
// minimised flag (4) and a 100-byte NUL-terminated title field.
#include "platform/win_types.h"

#include <QByteArray>
#include <QString>
#include <vector>

constexpr int kNotesFileVersion = 2;
constexpr int kMaxNotes = 90;
// A stored text is shorter than this; a reader takes up to this many bytes.
constexpr int kMaxNoteText = 65000;
constexpr int kNoteTitleField = 100;
constexpr int kNoteRecordFixedBytes = 16 + 60 + 4;   // rect, LOGFONT, length

struct NoteRecord {
    RECT rect{};
    LOGFONT logFont{};
    QByteArray text;
    BOOL iconic = 0;
    bool hasTitle = false;   // version 2 records carry a title
    QByteArray title;        // up to its first NUL

    bool operator==(const NoteRecord &) const = default;
};

struct NotesFileContents {
    enum class State {
        Read,       // every record was read
        Rejected,   // too short for its header, or a version or count the reader does not take
        Damaged,    // the file ends inside a record or a record's text length is out of range
    };
    State state = State::Rejected;
    int version = 0;
    int count = 0;                   // as the header says
    std::vector<NoteRecord> notes;   // the records read before any damage
};

// A version-2 file of these records. Texts are cut to fewer than 65000 bytes and titles to 99,
// both at a UTF-8 character boundary.
QByteArray encodeNotesFile(const std::vector<NoteRecord> &notes);
NotesFileContents decodeNotesFile(const QByteArray &bytes);

// The longest a notes file can be that the reader takes.
constexpr qint64 kMaxNotesFileBytes =
    8 + qint64(kMaxNotes) * (kNoteRecordFixedBytes + kMaxNoteText + 4 + kNoteTitleField);

// UTF-8 bytes cut at a character boundary to at most maxBytes.
QByteArray cutUtf8(QByteArray utf8, int maxBytes);
// The stored bytes of a text: UTF-8, cut at a character boundary to at most maxBytes.
QByteArray noteTextBytes(const QString &text, int maxBytes);
// The text of stored bytes: UTF-8 when they are valid UTF-8, else Latin-1 (files written by
// older programs), so no byte turns into a replacement character.
QString noteTextFromBytes(const QByteArray &bytes);

// ExpandPath of the data path with "QORDOCK.NOT" appended; empty while no data path is chosen.
QString notesFilePath();
// Writes every open note to the notes file; a failure is reported and the old file is kept.
void saveNotesFile();
// Opens the notes of the notes file, hidden until each is placed and shown.
void loadNotesFile();
