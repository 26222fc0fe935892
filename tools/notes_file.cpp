/*
 * Turns the open notes into one little-endian binary file and back. Saving collects a record from
 * each window in noteWindows, encodes them all in memory and then replaces the file; loading reads
 * and decodes the file first and then opens a window per record. The decoder touches no windows:
 * its state tells the loader whether to stop, finish or warn. Encoder and decoder must keep the
 * same field order and widths.
 */
#include "tools/notes_file.h"

#include "app/app_state.h"
#include "items/item_paths.h"
#include "platform/registry/registry_locations.h"
#include "platform/res/resource_script.h"
#include "platform/shell/whole_file.h"
#include "platform/ui/message_box.h"
#include "tools/note_window.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr char kFileName[] = "QORDOCK.NOT";

void put32(QByteArray &out, int32_t v)
{
    // Unsigned, so that shifting a negative value brings in zeros: -18 is 0xFFFFFFEE and is
    // written as EE FF FF FF.
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        out.append(char((u >> (8 * i)) & 0xFF));
}

// Five 32-bit numbers, eight single bytes, then the whole face name field whatever the name's
// length. getLogFont() reads the same order, so a change here needs one there.
void putLogFont(QByteArray &out, const LOGFONT &lf)
{
    put32(out, lf.lfHeight);
    put32(out, lf.lfWidth);
    put32(out, lf.lfEscapement);
    put32(out, lf.lfOrientation);
    put32(out, lf.lfWeight);
    for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                   lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
        out.append(char(b));
    out.append(lf.lfFaceName, LF_FACESIZE);
}

// Reads little-endian fields from the bytes, remembering whether any read ran past the end.
class Reader {
public:
    // Keeps a reference, so the byte array must outlive the reader. The reads check no bounds
    // themselves; the caller asks has() first.
    explicit Reader(const QByteArray &bytes) : bytes_(bytes) {}
    // Compares with what is left instead of adding n to the position, so a huge n cannot overflow.
    // A negative n is refused.
    bool has(qsizetype n) const { return n >= 0 && bytes_.size() - at_ >= n; }
    int32_t get32()
    {
        uint32_t u = 0;
        // Each byte goes through uchar, since a plain char of 0x80 or more may be negative and
        // would set all the higher bits.
        for (int i = 0; i < 4; ++i)
            u |= uint32_t(uchar(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return int32_t(u);
    }
    BYTE get8() { return BYTE(bytes_[at_++]); }
    QByteArray take(qsizetype n)
    {
        const QByteArray part = bytes_.mid(at_, n);
        at_ += n;
        return part;
    }

private:
    const QByteArray &bytes_;
    qsizetype at_ = 0;
};

LOGFONT getLogFont(Reader &r)
{
    LOGFONT lf;
    lf.lfHeight = r.get32();
    lf.lfWidth = r.get32();
    lf.lfEscapement = r.get32();
    lf.lfOrientation = r.get32();
    lf.lfWeight = r.get32();
    lf.lfItalic = r.get8();
    lf.lfUnderline = r.get8();
    lf.lfStrikeOut = r.get8();
    lf.lfCharSet = r.get8();
    lf.lfOutPrecision = r.get8();
    lf.lfClipPrecision = r.get8();
    lf.lfQuality = r.get8();
    lf.lfPitchAndFamily = r.get8();
    // The copy below takes LF_FACESIZE bytes whatever the name's length, so the caller must have
    // made sure that the whole field is there.
    const QByteArray face = r.take(LF_FACESIZE);
    std::memcpy(lf.lfFaceName, face.constData(), LF_FACESIZE);
    return lf;
}

QByteArray upToNul(const QByteArray &field)
{
    const qsizetype end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

// Placed where the stored numbers say, but never so large that the window cannot be made.
RECT boundedRect(const RECT &stored)
{
    constexpr int64_t kFar = 32000, kLargest = 8192;
    // Worked out in 64 bits, as the difference of two extreme 32-bit edges would overflow. The
    // size comes from the stored edges before the corner is moved: left 40000 and right 40500
    // become 32000 and 32500. Reversed edges give size 0.
    const int64_t width = std::clamp<int64_t>(int64_t(stored.right) - stored.left, 0, kLargest);
    const int64_t height = std::clamp<int64_t>(int64_t(stored.bottom) - stored.top, 0, kLargest);
    RECT r;
    r.left = LONG(std::clamp<int64_t>(stored.left, -kFar, kFar));
    r.top = LONG(std::clamp<int64_t>(stored.top, -kFar, kFar));
    r.right = LONG(r.left + width);
    r.bottom = LONG(r.top + height);
    return r;
}

// Where notes that cannot be written to the data folder are kept instead, so that a data folder
// gone read-only does not take the text of the open notes with it at exit: beside the settings.
QString keepUnsavedNotes(const QString &failedName, const QByteArray &bytes)
{
    const QString folder = QFileInfo(platform::userHiveLocation()).absolutePath();
    const QString kept = folder + QLatin1Char('/') + QLatin1String(kFileName);
    // Nothing is kept when this is the very file that just failed, or when the folder or the copy
    // cannot be made; the empty result tells the report to promise no copy.
    if (QFileInfo(kept).absoluteFilePath() == QFileInfo(failedName).absoluteFilePath() ||
        !QDir().mkpath(folder) || platform::replaceFile(kept, bytes) != 0)
        return {};
    return kept;
}

void reportSaveFailure(const QString &name, int error, const QString &keptIn)
{
    QString text = platform::loadString(21) + QStringLiteral("\n") + name + QStringLiteral("\nError Reported: ") +
                   QString::number(ulong(error));
    if (!keptIn.isEmpty())
        text += QStringLiteral("\n\nThe notes are kept in\n") + keptIn;
    platform::AfxMessageBox(text, MB_ICONHAND);
}

}  // namespace

QByteArray cutUtf8(QByteArray out, int maxBytes)
{
    if (out.size() <= maxBytes)
        return out;
    // Index end is the first byte to be dropped, and it exists because the array is longer than
    // maxBytes. Cutting 61 C3 A9 to 2 bytes finds the continuation byte A9, steps back to C3 and
    // keeps only 61.
    qsizetype end = maxBytes;
    // Back over continuation bytes so that no character is split.
    while (end > 0 && (uchar(out[end]) & 0xC0) == 0x80)
        --end;
    out.truncate(end);
    return out;
}

QByteArray noteTextBytes(const QString &text, int maxBytes)
{
    return cutUtf8(text.toUtf8(), maxBytes);
}

QString noteTextFromBytes(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 do not survive the round trip: a lone E9 decodes to the
    // replacement character, which encodes as EF BF BD. Such text is taken as Latin-1 instead,
    // where every byte has a character.
    if (text.toUtf8() == bytes)
        return text;
    return QString::fromLatin1(bytes);
}

QByteArray encodeNotesFile(const std::vector<NoteRecord> &notes)
{
    QByteArray out;
    put32(out, kNotesFileVersion);
    put32(out, int32_t(notes.size()));
    for (const NoteRecord &note : notes) {
        put32(out, note.rect.left);
        put32(out, note.rect.top);
        put32(out, note.rect.right);
        put32(out, note.rect.bottom);
        putLogFont(out, note.logFont);
        // Cut before the length is written, so that the length matches the bytes that follow.
        const QByteArray text = cutUtf8(note.text, kMaxNoteText - 1);
        put32(out, int32_t(text.size()));
        out.append(text);
        put32(out, note.iconic ? 1 : 0);
        // One byte less than the field, so that the padding leaves at least one NUL at its end.
        QByteArray title = cutUtf8(upToNul(note.title), kNoteTitleField - 1);
        title.append(QByteArray(kNoteTitleField - title.size(), '\0'));
        out.append(title);
    }
    return out;
}

NotesFileContents decodeNotesFile(const QByteArray &bytes)
{
    NotesFileContents contents;
    Reader r(bytes);
    if (!r.has(4))
        return contents;
    contents.version = r.get32();
    if (contents.version < 0 || contents.version > 2 || !r.has(4))
        return contents;
    // A count of 0, as written when no notes are open, returns here with the state still at its
    // initial value, as an unknown version does.
    contents.count = r.get32();
    if (contents.count < 1 || contents.count > kMaxNotes)
        return contents;

    // Set ahead of the loop so that each early return keeps the notes read so far: with a count of
    // 3 and the third record cut short, two notes come back marked Damaged.
    contents.state = NotesFileContents::State::Damaged;
    for (int i = 0; i < contents.count; ++i) {
        if (!r.has(kNoteRecordFixedBytes))
            return contents;
        NoteRecord note;
        note.rect.left = r.get32();
        note.rect.top = r.get32();
        note.rect.right = r.get32();
        note.rect.bottom = r.get32();
        note.logFont = getLogFont(r);
        const int32_t length = r.get32();
        // The length comes from the file, so it is checked against the limit and the bytes left
        // before it is used.
        if (length < 0 || length > kMaxNoteText || !r.has(length))
            return contents;
        note.text = r.take(length);
        // Versions 0 and 1 end a record after the text; the loader then passes no title, and
        // createNote() makes one from the date.
        if (contents.version == 2) {
            if (!r.has(4 + kNoteTitleField))
                return contents;
            note.iconic = r.get32() != 0;
            note.hasTitle = true;
            note.title = upToNul(r.take(kNoteTitleField - 1));
            r.take(1);
        }
        contents.notes.push_back(note);
    }
    contents.state = NotesFileContents::State::Read;
    return contents;
}

QString notesFilePath()
{
    // An empty path means there is no data folder: loading then does nothing, and saving turns to
    // the copy beside the settings.
    if (!appState || appState->dataPath.isEmpty())
        return {};
    return ExpandPath(appState->dataPath) + QLatin1String(kFileName);
}

// Reads text, title and position from the live windows, so it must run before the notes are
// closed.
void saveNotesFile()
{
    const QString name = notesFilePath();
    std::vector<NoteRecord> records;
    for (NoteWindow *note : appState->noteWindows) {
        NoteRecord record;
        platform::WINDOWPLACEMENT placement;
        note->GetWindowPlacement(&placement);
        // The restored rectangle, so a minimized note is stored with its normal place and size.
        record.rect = placement.rcNormalPosition;
        record.iconic = note->IsIconic();
        record.logFont = note->logFont;
        record.text = note->text().toUtf8();
        record.hasTitle = true;
        record.title = note->GetWindowText().toUtf8();
        records.push_back(record);
    }
    const QByteArray bytes = encodeNotesFile(records);
    // Without a data folder the notes file has no place of its own; only open notes are worth a
    // word, and they are kept beside the settings.
    if (name.isEmpty()) {
        if (!records.empty())
            reportSaveFailure(QLatin1String(kFileName), ENOENT, keepUnsavedNotes(name, bytes));
        return;
    }
    // A data folder named in the data path dialog need not exist yet.
    QDir().mkpath(QFileInfo(name).absolutePath());
    // With no notes open a failure is still reported, but no copy is written, so notes kept there
    // earlier are not replaced by an empty list.
    if (const int error = platform::replaceFile(name, bytes))
        reportSaveFailure(name, error, records.empty() ? QString() : keepUnsavedNotes(name, bytes));
}

void loadNotesFile()
{
    const QString name = notesFilePath();
    if (name.isEmpty())
        return;
    const platform::FileRead file = platform::readFileStart(name, kMaxNotesFileBytes);
    if (file.error)
        return;
    const NotesFileContents contents = decodeNotesFile(file.bytes);
    if (contents.state == NotesFileContents::State::Rejected)
        return;

    for (const NoteRecord &record : contents.notes) {
        const QString title = noteTextFromBytes(record.title);
        // Made hidden, then moved and filled before it is shown.
        NoteWindow *note = createNote(appState->noteItem, record.logFont,
                                      record.hasTitle ? &title : nullptr, FALSE);
        // createNote() has already told the user why, so stopping here avoids a message for each
        // remaining record.
        if (!note)
            break;
        const RECT r = boundedRect(record.rect);
        note->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        note->setText(noteTextFromBytes(record.text));
        note->ShowWindow(record.iconic ? SW_MINIMIZE : SW_SHOWNORMAL);
    }

    if (contents.state == NotesFileContents::State::Damaged) {
        // The next save rewrites the file from the notes that could be read; what could not be
        // read is kept beside it.
        const QString aside = name + QStringLiteral(".damaged");
        // The message mentions the copy only if it was written; an earlier copy of that name is
        // replaced.
        const bool kept = platform::replaceFile(aside, file.bytes) == 0;
        QString text = QStringLiteral("The notes file\n%1\nis damaged: %2 of its %3 notes could be read.")
                           .arg(name)
                           .arg(contents.notes.size())
                           .arg(contents.count);
        if (kept)
            text += QStringLiteral("\nThe file as it was is kept as\n%1").arg(aside);
        platform::MessageBox(nullptr, text, QStringLiteral("QorDock Warning"), MB_OK | MB_ICONEXCLAMATION);
    }
}
