// Build-time check of the resource script: a script that does not parse fails the build with
// the file, line and reason, in the compiler's message form.
#include "platform/res/resource_script.h"

#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rccheck FILE.rc\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: error: cannot be read\n", argv[1]);
        return 1;
    }
    platform::ResourceError error;
    if (!platform::ResourceScript::parse(file.readAll(), &error)) {
        std::fprintf(stderr, "%s:%d: error: %s\n", argv[1], error.line,
                     error.message.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
