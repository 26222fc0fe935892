/*
 * Finds a document's content type and default application through GIO, and turns paths and
 * command-line words into URIs. findExecutable() settles missing files and executables itself,
 * then goes from contentTypeOf() to the registered application. uriForArgument() keeps what
 * looksLikeUri() accepts and sends the rest through fileUri(). The GIO function table can be
 * absent, in which case the content type is empty and no association is found.
 */
#include "platform/system/gio_api.h"

#include "platform/shell/launch_association.h"

#include "platform/shell/desktop_entry_index.h"
#include "platform/shell/paths.h"
#include "platform/win_constants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace platform {

namespace {

// Takes ownership of a GLib string: the text is copied, then freed. Null gives an empty string,
// and g_free accepts null.
QString takeString(char *text)
{
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

}  // namespace

bool looksLikeUri(const QString &text)
{
    // A scheme of two characters or more (so that "C:" stays a drive), then a colon.
    auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (text.isEmpty() || !letter(text[0]))
        return false;
    qsizetype i = 1;
    while (i < text.size()
           && (letter(text[i]) || (text[i] >= u'0' && text[i] <= u'9') || text[i] == u'+'
               || text[i] == u'.' || text[i] == u'-'))
        ++i;
    // "C:\X" stops at i = 1 and fails; "mailto:a" stops at 6 on the colon and passes. The size
    // test covers "readme", where the loop runs to the end.
    return i >= 2 && i < text.size() && text[i] == u':';
}

QString fileUri(const QString &path)
{
    // g_filename_to_uri takes absolute paths only, so the path is completed first; cleanPath
    // resolves "." and ".." by text, without following links.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    return takeString(g_filename_to_uri(QFile::encodeName(absolute).constData(), nullptr, nullptr));
}

QString uriForArgument(const QString &word, const QString &directory)
{
    if (looksLikeUri(word))
        return word;
    const QDir base(directory.isEmpty() ? QDir::currentPath() : directory);
    return fileUri(base.absoluteFilePath(word));
}

QString contentTypeOf(const QString &path)
{
    const GioApi *gio = gioApi();
    if (!gio)
        return {};
    GFile *file = gio->file_new_for_path(QFile::encodeName(path).constData());
    GFileInfo *info = gio->file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                           G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    QString type;
    if (info) {
        // The string belongs to info, so it is copied before info is released.
        if (const char *ct = gio->file_info_get_content_type(info))
            type = QString::fromUtf8(ct);
        gio->object_unref(info);
    }
    gio->object_unref(file);
    return type;
}

Association findExecutable(const QString &document)
{
    Association result;
    const QFileInfo info(document);
    if (document.isEmpty() || !info.exists()) {
        // For "/a/b.txt", a missing "/a" gives 3 and a missing "b.txt" alone gives 2; an empty
        // document gives 2.
        result.code = !document.isEmpty() && !info.dir().exists() ? ERROR_PATH_NOT_FOUND
                                                                  : ERROR_FILE_NOT_FOUND;
        return result;
    }
    if (isExecutableFile(document)) {
        result.code = Association::kFoundCode;
        result.program = info.absoluteFilePath();
        return result;
    }
    const QString type = contentTypeOf(document);
    // The code still has its initial 31 here, so this return and the one for a missing application
    // both mean no association.
    if (type.isEmpty())
        return result;
    const GioApi *gio = gioApi();   // a type was found, so GIO is there
    const QByteArray typeUtf8 = type.toUtf8();
    GAppInfo *app = gio->app_info_get_default_for_type(typeUtf8.constData(), FALSE);
    if (!app)
        return result;
    const QString executable = QString::fromUtf8(gio->app_info_get_executable(app));
    // An entry may name its program without a folder; if the lookup finds nothing, the name is
    // reported as the entry gives it.
    const QString resolved = resolveProgramPath(executable);
    result.program = resolved.isEmpty() ? executable : resolved;
    result.name = QString::fromUtf8(gio->app_info_get_name(app));
    if (gio->isDesktopAppInfo(app))
        if (const char *file = gio->desktop_app_info_get_filename(reinterpret_cast<GDesktopAppInfo *>(app)))
            result.desktopEntry = QFile::decodeName(file);
    gio->object_unref(app);
    result.code = Association::kFoundCode;
    return result;
}

}  // namespace platform
