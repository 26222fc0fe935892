/*
 * Gives the program its one shared resource script and the strings and pictures in it. The first
 * call of resources() loads the script, from the packed form if that can be read and otherwise by
 * parsing the text; later calls return the same constant object. loadString and the shorter
 * pictureBytes look things up in it, while the longer pictureBytes takes any script and reads the
 * picture's file from the embedded tree.
 */
#include "platform/res/resource_script.h"

#include <QDir>
#include <QFile>

namespace platform {

const ResourceScript &resources()
{
    static const ResourceScript script = [] {
        // The build packs the script beside it; a program built without the pack parses it.
        QFile packed(QStringLiteral(":/packed/qordock.rcpack"));
        if (packed.open(QIODevice::ReadOnly)) {
            // A pack that unpack refuses is not fatal: the warning is logged and the text is
            // parsed instead.
            if (std::optional<ResourceScript> unpacked = ResourceScript::unpack(packed.readAll()))
                return std::move(*unpacked);
            qWarning("qordock.rcpack: not a packed resource script of this program");
        }
        QFile file(QStringLiteral(":/qordock.rc"));
        if (!file.open(QIODevice::ReadOnly))
            return ResourceScript();
        ResourceError error;
        std::optional<ResourceScript> parsed = ResourceScript::parse(file.readAll(), &error);
        if (!parsed) {
            qWarning("qordock.rc:%d: %s", error.line, qPrintable(error.message));
            return ResourceScript();
        }
        return std::move(*parsed);
    }();
    return script;
}

QString loadString(int id)
{
    return resources().string(id).value_or(QString());
}

QByteArray pictureBytes(const QString &type, const ResId &id)
{
    return pictureBytes(resources(), type, id);
}

QByteArray pictureBytes(const ResourceScript &script, const QString &type, const ResId &id)
{
    const PictureResource *picture = script.picture(type, id);
    if (!picture)
        return {};
    // Scripts write paths with either slash; a name may not leave the embedded tree.
    QString path = QDir::cleanPath(QString(picture->file).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // The test works because cleanPath has already moved every climb to the front:
    // "icons\..\..\a.png" is "../a.png" by now and gives no bytes.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path == QLatin1String("..") ||
        path.startsWith(QLatin1String("../")))
        return {};
    QFile file(QStringLiteral(":/") + path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace platform
