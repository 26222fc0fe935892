#pragma once
// Which application opens a document (FindExecutable): the default application of the file's
// content type, as the desktop's mimeapps.list and installed entries say (GIO).
#include <QString>

namespace platform {

struct Association {
    // Above 32: found. 2 the document is missing, 3 its folder is missing, 31 no association.
    int code = 31;
    static constexpr int kFoundCode = 42;
    QString program;       // the program the application runs (its PATH lookup when found)
    QString desktopEntry;  // the application's .desktop file, when it has one
    QString name;          // the application's name
    bool found() const { return code > 32; }
};

// An executable document is its own program.
Association findExecutable(const QString &document);

// The content type of an existing file ("text/plain", "inode/directory"); empty when the file
// cannot be read.
QString contentTypeOf(const QString &path);

// A file:// URI for a local path, made absolute against the current directory, with every
// character that has a meaning in a URI escaped ("#", "?", "%", spaces, non-ASCII bytes).
QString fileUri(const QString &path);

// The URI a word of a command line stands for: itself when it already is one ("scheme:..."
// with a scheme of two or more characters), else the file:// URI of the path relative to
// `directory` (the current directory when empty).
QString uriForArgument(const QString &word, const QString &directory);

// True for "scheme:..." texts with a scheme of two or more letters (so "C:\X" is no URI).
bool looksLikeUri(const QString &text);

}  // namespace platform
