/*
 * Maps shell icon indices to script pictures by joining a prefix and the decimal index, and gets
 * the library's size by parsing the same names back. The forms without a script pass resources()
 * to those that take one.
 */
#include "platform/shell/icon_stock_library.h"

#include "platform/shell/icon_resource.h"

namespace platform {

static const QLatin1String kPrefix("SHELL32-");

bool isStockIconLibrary(const QString &file)
{
    QString name = file;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return name.compare(QLatin1String("SHELL32.DLL"), Qt::CaseInsensitive) == 0;
}

int stockIconCount(const ResourceScript &script)
{
    int count = 0;
    for (const PictureResource &p : script.pictures()) {
        if (p.type.compare(QLatin1String("ICON"), Qt::CaseInsensitive) != 0 || p.id.isNumber() ||
            !p.id.name.startsWith(kPrefix, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int index = p.id.name.mid(kPrefix.size()).toInt(&ok);
        // Gaps count too: pictures 0, 3 and 44 alone give 45.
        if (ok && index >= 0 && index < 65536)
            count = std::max(count, index + 1);
    }
    return count;
}

int stockIconCount()
{
    return stockIconCount(resources());
}

Icon stockIcon(const ResourceScript &script, int index)
{
    if (index < 0)
        return {};
    Icon icon = resourceIcon(script, ResId::of(kPrefix + QString::number(index)));
    // The index test avoids a second lookup when the folder icon itself is missing.
    if (icon.isNull() && index != kStockFolderIcon)
        icon = resourceIcon(script, ResId::of(kPrefix + QString::number(kStockFolderIcon)));
    return icon;
}

Icon stockIcon(int index)
{
    return stockIcon(resources(), index);
}

}  // namespace platform
