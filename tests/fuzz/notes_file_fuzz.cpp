// The notes file lies in the data folder, where anything may have written it: any bytes must
// give whole notes (those before any damage) or none, and what is read must be written again
// so that it reads back the same.
#include "tools/notes_file.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool sameRecord(const NoteRecord &a, const NoteRecord &b)
{
    return a.rect == b.rect && a.logFont == b.logFont && bool(a.iconic) == bool(b.iconic) &&
           b.text.size() <= a.text.size() && a.text.startsWith(b.text) &&
           b.title.size() <= a.title.size() && a.title.startsWith(b.title);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const NotesFileContents read = decodeNotesFile(bytes);
    using State = NotesFileContents::State;
    if (read.state == State::Rejected) {
        check(read.notes.empty());
        return 0;
    }
    check(read.count >= 1 && read.count <= kMaxNotes);
    check(read.state == State::Read ? int(read.notes.size()) == read.count
                                    : int(read.notes.size()) < read.count);
    for (const NoteRecord &note : read.notes) {
        check(note.text.size() <= kMaxNoteText);
        check(note.title.size() < kNoteTitleField && !note.title.contains('\0'));
        check(note.hasTitle == (read.version == 2));
    }

    if (read.notes.empty())
        return 0;
    const NotesFileContents again = decodeNotesFile(encodeNotesFile(read.notes));
    check(again.state == State::Read && again.version == kNotesFileVersion);
    check(again.notes.size() == read.notes.size());
    for (size_t i = 0; i < read.notes.size(); ++i)
        check(sameRecord(read.notes[i], again.notes[i]));
    return 0;
}
