/*
 * Moves the program's settings between the user hive and a REGEDIT4 file. Export walks the
 * settings key with collect() into a Regedit4Document, turns that into text and only then opens
 * the target file. Import goes the other way: it reads and parses the file, checks that its keys
 * all lie within the settings key, and writes them inside one RegistryTransaction. It only creates
 * keys and sets values, so settings that the file does not mention stay as they are.
 */
#include "platform/registry/registry_file.h"

#include "platform/registry/regedit4_reader.h"
#include "platform/registry/regedit4_writer.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_key.h"
#include "platform/registry/registry_transaction.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

// Relative to HKEY_CURRENT_USER, without the root's name, so it can be passed to open() as it is.
// Import also builds its limit from it, so changing it shuts out files exported under the old
// path.
const char *const kSettingsKeyPath = "Software\\QOR Applications by Corvalen\\QorDock";

namespace {

constexpr qint64 kMaxImportFile = 16 * 1024 * 1024;
// Export puts this name and a backslash before each path, and import cuts off the same length
// again.
const QString kUserRoot = QStringLiteral("HKEY_CURRENT_USER");

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Gives a fragment without a capital or full stop, since callers place it inside a longer message.
QString errorText(LONG rc)
{
    switch (rc) {
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("access denied");
    case ERROR_CANTOPEN:
        return QStringLiteral("the settings database cannot be opened");
    case ERROR_REGISTRY_CORRUPT:
        return QStringLiteral("the settings database is damaged");
    default:
        return QStringLiteral("registry error %1").arg(rc);
    }
}

// Appends key (at path, below HKEY_CURRENT_USER) and all keys below it, parents first.
LONG collect(HKEY key, const QString &path, const QString &className, Regedit4Document *doc)
{
    Regedit4Key entry;
    entry.path = kUserRoot + QLatin1Char('\\') + path;
    entry.className = className;
    for (DWORD i = 0;; ++i) {
        HiveValue value;
        DWORD size = 0;
        // Each value takes two calls: null data asks for the size, then the buffer is filled.
        // Should the value have grown in between, the second call gives ERROR_MORE_DATA and the
        // export fails instead of storing cut data.
        LONG rc = RegEnumValue(key, i, &value.name, &value.type, nullptr, &size);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            return rc;
        value.data.resize(qsizetype(size));
        rc = RegEnumValue(key, i, &value.name, &value.type, reinterpret_cast<BYTE *>(value.data.data()), &size);
        if (rc != ERROR_SUCCESS)
            return rc;
        entry.values.push_back(std::move(value));
    }
    // The entry is added before the subkeys are visited, which puts parents ahead of their
    // children in the file.
    doc->keys.push_back(std::move(entry));
    for (DWORD i = 0;; ++i) {
        QString name, childClass;
        LONG rc = RegEnumKeyEx(key, i, &name, &childClass);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            return rc;
        RegistryKey child;
        if ((rc = child.open(key, name, KEY_READ)) != ERROR_SUCCESS)
            return rc;
        // The child's class came with its name from RegEnumKeyEx. Only the topmost key needs
        // RegQueryInfoKey, which exportUserSettings() calls.
        if ((rc = collect(child, path + QLatin1Char('\\') + name, childClass, doc)) != ERROR_SUCCESS)
            return rc;
    }
    return ERROR_SUCCESS;
}

}  // namespace

bool exportUserSettings(const QString &file, QString *error)
{
    RegistryKey settings;
    LONG rc = settings.open(HKEY_CURRENT_USER, QLatin1String(kSettingsKeyPath), KEY_READ);
    if (rc == ERROR_FILE_NOT_FOUND) {
        setError(error, QStringLiteral("There are no saved settings to export yet."));
        return false;
    }
    QString className;
    // From here each step runs only while rc is still ERROR_SUCCESS, so one check after collect()
    // reports whichever step failed first.
    if (rc == ERROR_SUCCESS)
        rc = RegQueryInfoKey(settings, &className, nullptr, nullptr, nullptr, nullptr, nullptr);
    Regedit4Document doc;
    if (rc == ERROR_SUCCESS)
        rc = collect(settings, QLatin1String(kSettingsKeyPath), className, &doc);
    if (rc != ERROR_SUCCESS) {
        setError(error, QStringLiteral("The settings cannot be read: %1.").arg(errorText(rc)));
        return false;
    }
    QString writeError;
    const auto text = writeRegedit4(doc, &writeError);
    if (!text) {
        setError(error, QStringLiteral("The settings cannot be exported: %1.").arg(writeError));
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(). A short write
    // or failed commit therefore leaves an existing file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(*text) != text->size() || !out.commit()) {
        setError(error, QStringLiteral("%1 cannot be written: %2").arg(file, out.errorString()));
        return false;
    }
    if (error)
        error->clear();
    return true;
}

bool importUserSettings(const QString &file, QString *error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1 cannot be read: %2").arg(file, in.errorString()));
        return false;
    }
    if (in.size() > kMaxImportFile) {
        setError(error, QStringLiteral("%1 is too large for a settings file.").arg(file));
        return false;
    }
    QString parseError;
    // The read has its own bound, so memory use stays limited even if the file grows after the
    // size check.
    const auto doc = readRegedit4(in.read(kMaxImportFile + 1), &parseError);
    if (!doc) {
        // The reader's message is passed on unchanged because it already names the line.
        setError(error, parseError);
        return false;
    }

    // Only the settings key and what lies below it may be written.
    const QString settings = kUserRoot + QLatin1Char('\\') + QLatin1String(kSettingsKeyPath);
    // The whole document is checked before the transaction starts, so one key outside the settings
    // refuses the file with nothing written. The backslash added to the prefix keeps out siblings:
    // ...\QorDock\View passes, ...\QorDockOld does not. Case is ignored because the registry
    // ignores it in key names.
    for (const Regedit4Key &key : doc->keys) {
        const bool inside = key.path.compare(settings, Qt::CaseInsensitive) == 0
            || key.path.startsWith(settings + QLatin1Char('\\'), Qt::CaseInsensitive);
        if (!inside) {
            setError(error, QStringLiteral("line %1: the key %2 is not part of the QorDock settings")
                                .arg(key.line).arg(key.path));
            return false;
        }
    }

    RegistryTransaction transaction;
    if (!transaction.active()) {
        setError(error, QStringLiteral("The settings cannot be written: %1.").arg(errorText(transaction.status())));
        return false;
    }
    for (const Regedit4Key &key : doc->keys) {
        // The root's name has 17 characters, so the rest starts at 18, after the backslash:
        // HKEY_CURRENT_USER\Software\X becomes Software\X.
        const QString subKey = key.path.mid(kUserRoot.size() + 1);
        RegistryKey target;
        LONG rc = target.create(HKEY_CURRENT_USER, subKey, key.className, KEY_ALL_ACCESS);
        // A failed create() skips the values, and the first value that fails ends the loop. A key
        // without values is still created.
        for (size_t i = 0; rc == ERROR_SUCCESS && i < key.values.size(); ++i) {
            const HiveValue &value = key.values[i];
            rc = RegSetValueEx(target, value.name, 0, value.type,
                               reinterpret_cast<const BYTE *>(value.data.constData()),
                               DWORD(value.data.size()));
        }
        if (rc != ERROR_SUCCESS) {
            setError(error, QStringLiteral("line %1: the key cannot be written: %2").arg(key.line).arg(errorText(rc)));
            return false;
        }
    }
    // Reached only when every key and value was accepted; the error returns above leave without
    // committing. The commit can fail too, so success is reported only after it.
    const LONG rc = transaction.commit();
    if (rc != ERROR_SUCCESS) {
        setError(error, QStringLiteral("The settings cannot be written: %1.").arg(errorText(rc)));
        return false;
    }
    if (error)
        error->clear();
    return true;
}

}  // namespace platform
