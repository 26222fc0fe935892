/*
 * Turns a theme icon name into an Icon by pointing Qt's theme loader at the folders of the current
 * environment and rendering what it finds at four sizes. themeIcon() checks the name and the
 * thread, then runs prepareThemeLoader() before the lookup so that the search paths are current.
 * Two static strings last between calls, the theme Qt first reported and the one chosen here, to
 * tell this code's own choice from a theme set elsewhere.
 */
#include "platform/shell/icon_theme.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QThread>

namespace platform {

static QStringList dataFolders()
{
    QStringList folders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    folders << home;
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    // The user's folder is already in the list, so it keeps its first place even if XDG_DATA_DIRS
    // repeats it.
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!folders.contains(dir))
            folders << dir;
    return folders;
}

QStringList iconThemeSearchPaths()
{
    QStringList paths;
    for (const QString &folder : dataFolders())
        paths << folder + QStringLiteral("/icons");
    paths << QDir::homePath() + QStringLiteral("/.icons");
    return paths;
}

static bool themeInstalled(const QStringList &paths, const QString &theme)
{
    for (const QString &path : paths)
        if (QFileInfo::exists(path + QLatin1Char('/') + theme + QStringLiteral("/index.theme")))
            return true;
    return false;
}

// Brings Qt's loader in line with the current environment; only touches what differs, since
// each change empties Qt's icon cache.
static void prepareThemeLoader()
{
    // Read once, before the first setThemeName() below, so a later choice made here is not
    // mistaken for the desktop's theme.
    static QString desktopTheme = QIcon::themeName();
    static QString chosenTheme;
    const QStringList paths = iconThemeSearchPaths();
    if (QIcon::themeSearchPaths() != paths)
        QIcon::setThemeSearchPaths(paths);
    QStringList pixmaps;
    for (const QString &folder : dataFolders())
        pixmaps << folder + QStringLiteral("/pixmaps");
    if (QIcon::fallbackSearchPaths() != pixmaps)
        QIcon::setFallbackSearchPaths(pixmaps);

    // A name equal to chosenTheme was set by an earlier call, so the choice is made again, as the
    // search paths may have changed.
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != chosenTheme)
        return;   // the desktop's theme (or one the program set) stays
    QString theme = desktopTheme;
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        theme = themeInstalled(paths, QStringLiteral("Adwaita")) ? QStringLiteral("Adwaita")
                                                                 : QStringLiteral("hicolor");
    if (QIcon::fallbackThemeName() != QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    if (theme != current)
        QIcon::setThemeName(theme);
    chosenTheme = theme;
}

Icon themeIcon(const QString &name)
{
    // Pixmaps need a QGuiApplication and its thread. The cast also turns down a missing
    // application before the thread comparison would dereference it.
    if (name.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return {};
    QString iconName = name;
    // Some entries name the file of a theme icon.
    for (const char *ext : {".png", ".svg", ".xpm"})
        if (iconName.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            iconName.chop(4);
    if (iconName.contains(QLatin1Char('/')))
        return {};
    prepareThemeLoader();
    const QIcon icon = QIcon::fromTheme(iconName);
    if (icon.isNull())
        return {};
    std::vector<QImage> images;
    for (int edge : {16, 24, 32, 48}) {
        const QImage image = icon.pixmap(QSize(edge, edge), 1.0).toImage();
        if (image.isNull())
            continue;
        // QIcon may return a smaller picture than asked for, so several requests can give the same
        // size; the first of each size is kept.
        bool duplicate = false;
        for (const QImage &other : images)
            duplicate = duplicate || other.size() == image.size();
        if (!duplicate)
            images.push_back(image);
    }
    return Icon(images);
}

}  // namespace platform
