/*
 * Opens URIs and desktop entries through GIO and reports failures as Windows numbers. openUri()
 * finds the default application by content type or scheme, launchDesktopEntry() loads the named
 * entry, and both hand the application to launchApp() and release it afterwards. launchApp()
 * starts desktop entries with the manager call, which takes a child setup hook and reports pids,
 * and other applications with the plain launch. errorFromGError() translates the errors of both.
 */
#include "platform/system/gio_api.h"

#include "platform/shell/opener_gio.h"

#include "platform/shell/launch_association.h"
#include "platform/win_constants.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>


#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The directory is encoded in the parent, so the child only reads bytes that are ready and
// allocates nothing.
struct ChildSetup {
    QByteArray directory;  // empty: keep the entry's own Path, or ours
};

// Runs in the child between fork and exec: only async-signal-safe calls.
void childSetup(gpointer data)
{
    ::setsid();
    const auto *setup = static_cast<const ChildSetup *>(data);
    // A failed chdir is ignored: the program then starts in the folder it inherited.
    if (!setup->directory.isEmpty())
        [[maybe_unused]] int r = ::chdir(setup->directory.constData());
}

// GIO calls this for each process it starts; one launch can start several when an entry takes a
// single file and more URIs are given.
void collectPid(GDesktopAppInfo *, GPid pid, gpointer data)
{
    static_cast<std::vector<GPid> *>(data)->push_back(pid);
}

int errorFromGError(const GError *error)
{
    if (!error)
        return ERROR_INVALID_FUNCTION;
    // Error codes are numbered separately in each domain, so the domain must be matched before the
    // code means anything.
    if (error->domain == G_SPAWN_ERROR) {
        switch (error->code) {
        case G_SPAWN_ERROR_NOENT:
            return ERROR_FILE_NOT_FOUND;
        case G_SPAWN_ERROR_CHDIR:
        case G_SPAWN_ERROR_NOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case G_SPAWN_ERROR_ACCES:
        case G_SPAWN_ERROR_PERM:
        case G_SPAWN_ERROR_ISDIR:
            return ERROR_ACCESS_DENIED;
        case G_SPAWN_ERROR_NOMEM:
        case G_SPAWN_ERROR_TOO_BIG:
            return ERROR_NOT_ENOUGH_MEMORY;
        case G_SPAWN_ERROR_NOEXEC:
        case G_SPAWN_ERROR_LIBBAD:
            return ERROR_BAD_FORMAT;
        default:
            return ERROR_INVALID_FUNCTION;
        }
    }
    if (const GioApi *gio = gioApi(); gio && error->domain == gio->io_error_quark()) {
        if (error->code == G_IO_ERROR_NOT_FOUND)
            return ERROR_FILE_NOT_FOUND;
        if (error->code == G_IO_ERROR_NOT_SUPPORTED)
            return SE_ERR_NOASSOC;
        if (error->code == G_IO_ERROR_PERMISSION_DENIED)
            return ERROR_ACCESS_DENIED;
    }
    return ERROR_INVALID_FUNCTION;
}

LaunchResult launchApp(const GioApi &gio, GAppInfo *app, const QStringList &uris,
                       const QString &directory)
{
    // The GList holds bare pointers into these arrays, so they are filled before any pointer is
    // taken and must outlive the launch.
    std::vector<QByteArray> storage;
    GList *list = nullptr;
    for (const QString &uri : uris)
        storage.push_back(uri.toUtf8());
    // Prepending is constant in time, and walking backwards keeps the order: for a, b the list is
    // first b, then a, b.
    for (auto it = storage.rbegin(); it != storage.rend(); ++it)
        list = g_list_prepend(list, it->data());

    GAppLaunchContext *context = gio.app_launch_context_new();
    GError *error = nullptr;
    LaunchResult result;
    if (gio.isDesktopAppInfo(app)) {
        auto *desktop = reinterpret_cast<GDesktopAppInfo *>(app);
        ChildSetup setup;
        // GIO returns a copy to be freed, or null. An entry's own Path wins; the caller's
        // directory is used only when Path is absent or empty.
        char *path = gio.desktop_app_info_get_string(desktop, "Path");
        if ((!path || !*path) && !directory.isEmpty())
            setup.directory = QFile::encodeName(directory);
        g_free(path);
        std::vector<GPid> pids;
        // DO_NOT_REAP_CHILD leaves the exit status to be collected through adoptChildProcess();
        // otherwise the pids could not be watched here.
        const auto flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD
                                       | G_SPAWN_STDIN_FROM_DEV_NULL);
        if (!gio.desktop_app_info_launch_uris_as_manager(desktop, list, context, flags, childSetup,
                                                         &setup, collectPid, &pids, &error)) {
            result = LaunchResult::failure(errorFromGError(error),
                                           error ? QString::fromUtf8(error->message) : QString());
        }
        // Every child is reaped, even when the launch as a whole failed half way.
        for (GPid pid : pids) {
            ProcessHandle handle = adoptChildProcess(pid);
            // The first process stands for the whole launch; later ones are adopted but not
            // returned, and a failed launch returns none.
            if (result.ok() && !result.process)
                result.process = handle;
        }
    } else if (!gio.app_info_launch_uris(app, list, context, &error)) {
        result = LaunchResult::failure(errorFromGError(error),
                                       error ? QString::fromUtf8(error->message) : QString());
    }
    // The message has been copied into the result by now, so the error can go. g_clear_error
    // accepts a null error.
    g_clear_error(&error);
    gio.object_unref(context);
    // This frees the links only; the strings belong to storage.
    g_list_free(list);
    return result;
}

}  // namespace

LaunchResult GioOpener::openUri(const QString &uri, const QString &directory)
{
    const QByteArray utf8 = uri.toUtf8();
    char *scheme = g_uri_parse_scheme(utf8.constData());
    if (!scheme)
        return LaunchResult::failure(ERROR_FILE_NOT_FOUND, QStringLiteral("Not an address."));
    const QByteArray schemeText(scheme);
    g_free(scheme);

    const GioApi *gio = gioApi();
    if (!gio)
        return LaunchResult::failure(SE_ERR_NOASSOC);
    GAppInfo *app = nullptr;
    if (schemeText.compare("file", Qt::CaseInsensitive) == 0) {
        // A fragment (a help context) is for the application; the file is what precedes it.
        QByteArray fileOnly = utf8;
        const qsizetype hash = fileOnly.indexOf('#');
        if (hash >= 0)
            fileOnly.truncate(hash);
        char *local = g_filename_from_uri(fileOnly.constData(), nullptr, nullptr);
        if (!local)
            return LaunchResult::failure(ERROR_FILE_NOT_FOUND);
        const QString path = QFile::decodeName(local);
        g_free(local);
        // Checked before the type lookup, so that a missing file gives 2 or 3 and not the 31 of an
        // unknown type.
        if (!QFileInfo::exists(path))
            return LaunchResult::failure(QFileInfo(path).dir().exists() ? ERROR_FILE_NOT_FOUND
                                                                        : ERROR_PATH_NOT_FOUND);
        const QString type = contentTypeOf(path);
        // An empty type leaves app null, which ends in the no-association result below.
        if (!type.isEmpty())
            app = gio->app_info_get_default_for_type(type.toUtf8().constData(), FALSE);
    } else {
        app = gio->app_info_get_default_for_uri_scheme(schemeText.constData());
    }
    if (!app)
        return LaunchResult::failure(SE_ERR_NOASSOC);
    LaunchResult result = launchApp(*gio, app, {uri}, directory);
    gio->object_unref(app);
    return result;
}

LaunchResult GioOpener::launchDesktopEntry(const QString &entryFile, const QStringList &uris,
                                           const QString &directory)
{
    if (!QFileInfo::exists(entryFile))
        return LaunchResult::failure(ERROR_FILE_NOT_FOUND);
    const GioApi *gio = gioApi();
    if (!gio)
        return LaunchResult::failure(SE_ERR_NOASSOC);
    GDesktopAppInfo *app =
        gio->desktop_app_info_new_from_filename(QFile::encodeName(entryFile).constData());
    if (!app)
        return LaunchResult::failure(ERROR_BAD_FORMAT,
                                     QStringLiteral("Not a desktop entry that can be launched."));
    // GDesktopAppInfo implements the GAppInfo interface, so the same pointer serves as both and
    // one unref releases it.
    LaunchResult result = launchApp(*gio, reinterpret_cast<GAppInfo *>(app), uris, directory);
    gio->object_unref(app);
    return result;
}

}  // namespace platform
