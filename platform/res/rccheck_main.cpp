// Build-time check of the resource script: a script that does not parse fails the build with
// the file, line and reason, in the compiler's message form. With a second file, the script is
// also written there packed, for the program to read instead of parsing it.
#include "platform/res/resource_script.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: rccheck FILE.rc [PACKED]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: error: cannot be read\n", argv[1]);
        return 1;
    }
    platform::ResourceError error;
    const std::optional<platform::ResourceScript> script =
        platform::ResourceScript::parse(file.readAll(), &error);
    if (!script) {
        std::fprintf(stderr, "%s:%d: error: %s\n", argv[1], error.line,
                     error.message.toLocal8Bit().constData());
        return 1;
    }
    if (argc == 3) {
        QSaveFile packed(QString::fromLocal8Bit(argv[2]));
        const QByteArray bytes = script->pack();
        if (!packed.open(QIODevice::WriteOnly) || packed.write(bytes) != bytes.size() || !packed.commit()) {
            std::fprintf(stderr, "%s: error: cannot be written\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
