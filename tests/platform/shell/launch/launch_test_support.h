#pragma once
// Small programs for launch tests: shell scripts that write their arguments (one a line),
// their working directory and their nice value to a file, so a test sees exactly what arrived.
#include "tests/support/temp_env.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <functional>
#include <thread>

namespace launchtest {

// Writes an executable script at `relativePath` below the environment's root. The script writes
// to `outputPath`: the line "cwd=<dir>", "nice=<n>" and then one line "arg=<word>" per argument,
// and finally "done"; then it sleeps `sleepSeconds` (0: ends at once).
inline QString writeRecorder(const TempEnv &env, const QString &relativePath,
                             const QString &outputPath, int sleepSeconds = 0)
{
    QByteArray script = "#!/bin/sh\n"
                        "out='" + outputPath.toLocal8Bit() + "'\n"
                        "{ echo \"cwd=$(pwd)\"; echo \"nice=$(cut -d' ' -f19 /proc/$$/stat)\";\n"
                        "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; } > \"$out.tmp\"\n"
                        "echo done >> \"$out.tmp\"; mv \"$out.tmp\" \"$out\"\n";
    if (sleepSeconds > 0)
        script += "sleep " + QByteArray::number(sleepSeconds) + "\n";
    const QString path = env.writeFile(relativePath, script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A text-editor entry in the user's applications folder whose Exec is command followed by %f,
// made the default for text/plain in the user's mimeapps.list; returns the entry's path.
inline QString installTextHandler(TempEnv &env, const QString &command)
{
    env.set("XDG_DATA_DIRS", "/usr/share");  // the shared MIME database, and no other entries
    env.unset("XDG_CURRENT_DESKTOP");
    env.unset("DBUS_SESSION_BUS_ADDRESS");
    const QString entry = env.writeFile(
        "data/applications/qd-test-editor.desktop",
        ("[Desktop Entry]\nType=Application\nName=Test Editor\nExec=" + command
         + " %f\nMimeType=text/plain;\n")
            .toUtf8());
    env.writeFile("config/mimeapps.list",
                  "[Default Applications]\ntext/plain=qd-test-editor.desktop\n");
    return entry;
}

// Waits (up to 10 s) until the recorder's file is complete and returns its lines; empty when it
// never came.
inline QStringList waitForRecord(const QString &outputPath, int timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        QFile file(outputPath);
        if (file.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
            if (!lines.isEmpty() && lines.last() == "done")
                return lines.mid(0, lines.size() - 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

inline QStringList argsOf(const QStringList &record)
{
    QStringList args;
    for (const QString &line : record)
        if (line.startsWith("arg="))
            args << line.mid(4);
    return args;
}

inline QString valueOf(const QStringList &record, const QString &key)
{
    for (const QString &line : record)
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    return {};
}

// Polls `condition` for up to `timeoutMs`.
inline bool eventually(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return condition();
}

}  // namespace launchtest
