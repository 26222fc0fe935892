#include "platform/shell/process_start.h"

#include "platform/shell/desktop_entry_index.h"
#include "platform/win_constants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <glib.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace platform {

int niceForPriorityClass(DWORD priorityClass)
{
    if (priorityClass & REALTIME_PRIORITY_CLASS)
        return -10;
    if (priorityClass & HIGH_PRIORITY_CLASS)
        return -5;
    if (priorityClass & IDLE_PRIORITY_CLASS)
        return 10;
    return 0;
}

namespace {

bool applyNice(pid_t pid, int nice)
{
    return ::setpriority(PRIO_PROCESS, id_t(pid), nice) == 0;
}

bool isDirectory(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool setPriorityClass(const ProcessHandle &process, DWORD priorityClass)
{
    if (!process.isValid() || process.hasExited())
        return false;
    return applyNice(process.pid(), niceForPriorityClass(priorityClass));
}

std::optional<QStringList> splitParameters(const QString &parameters)
{
    if (parameters.trimmed().isEmpty())
        return QStringList();
    const QByteArray utf8 = parameters.toUtf8();
    gint argc = 0;
    gchar **argv = nullptr;
    GError *error = nullptr;
    if (!g_shell_parse_argv(utf8.constData(), &argc, &argv, &error)) {
        // An empty-after-comments text is no error: "# note" means no arguments.
        const bool empty = error && error->code == G_SHELL_ERROR_EMPTY_STRING;
        g_clear_error(&error);
        if (empty)
            return QStringList();
        return std::nullopt;
    }
    QStringList words;
    for (gint i = 0; i < argc; ++i)
        words << QString::fromUtf8(argv[i]);
    g_strfreev(argv);
    return words;
}

QString resolveProgram(const QString &program)
{
    if (program.isEmpty())
        return {};
    if (QDir::isAbsolutePath(program))
        return QDir::cleanPath(program);
    if (program.contains('/'))
        return QDir::cleanPath(QDir::current().absoluteFilePath(program));
    return resolveProgramPath(program);
}

LaunchResult createProcessWithArguments(const QString &program, const QStringList &arguments,
                                        const QString &directory, DWORD priorityClass)
{
    if (program.isEmpty())
        return LaunchResult::failure(ERROR_FILE_NOT_FOUND, QStringLiteral("No program given."));
    if (!directory.isEmpty() && !isDirectory(directory))
        return LaunchResult::failure(ERROR_PATH_NOT_FOUND,
                                     QStringLiteral("The working directory does not exist."));
    const QString path = resolveProgram(program);
    if (path.isEmpty())
        return LaunchResult::failure(ERROR_FILE_NOT_FOUND);

    // Everything the child needs is built before it exists.
    std::vector<QByteArray> storage;
    storage.reserve(size_t(arguments.size()) + 1);
    storage.push_back(QFile::encodeName(path));
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : storage)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray cwd = QFile::encodeName(directory);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!cwd.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF
                                              | POSIX_SPAWN_SETSIGMASK);

    // Nice values belong to threads and a child inherits its creator's. A priority is given
    // by spawning from a short-lived thread that has it, so the program never runs a moment
    // at the wrong one (the bar itself could not take a lowered priority back).
    pid_t pid = 0;
    int error = 0;
    auto spawn = [&] {
        error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    };
    const int nice = niceForPriorityClass(priorityClass);
    if (nice == 0) {
        spawn();
    } else {
        std::thread([&] {
            // Refused without privilege (a raised priority): the program runs at the normal one.
            ::setpriority(PRIO_PROCESS, id_t(::gettid()), nice);
            spawn();
        }).join();
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        // The program's folder is looked at only when the start failed: a missing one is a
        // missing path, not a missing program. The working directory was checked above; it
        // may have gone since.
        if (!isDirectory(QFileInfo(path).path()))
            return LaunchResult::failure(ERROR_PATH_NOT_FOUND);
        if (error == ENOENT && !cwd.isEmpty() && !isDirectory(directory))
            return LaunchResult::failure(ERROR_PATH_NOT_FOUND);
        return LaunchResult::failure(launchErrorFromErrno(error));
    }

    LaunchResult result;
    result.process = adoptChildProcess(pid);
    result.priorityGiven = true;
    return result;
}

LaunchResult createProcess(const ProcessRequest &request)
{
    const std::optional<QStringList> arguments = splitParameters(request.parameters);
    if (!arguments)
        return LaunchResult::failure(
            ERROR_INVALID_PARAMETER,
            QStringLiteral("The parameters have mismatched quotation marks."));
    return createProcessWithArguments(request.program, *arguments, request.directory,
                                      request.priorityClass);
}

}  // namespace platform
