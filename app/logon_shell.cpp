/*
 * Tests text by case-sensitive substring search, on the Winlogon value or on a file's description.
 */
#include "app/logon_shell.h"

#include "app/settings_store.h"
#include "platform/registry/registry_key.h"
#include "platform/shell/file_description.h"

BOOL namesTheBar(const QString &shellValue)
{
    return shellValue.contains(QLatin1String("QORHOST")) ||
           shellValue.contains(QLatin1String("QORDOCK"));
}

BOOL isShellRegistered()
{
    platform::RegistryKey key;
    if (key.open(platform::HKEY_LOCAL_MACHINE,
                 "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                 platform::KEY_READ) != ERROR_SUCCESS)
        return 0;
    QString shell;
    if (!readString(key, "Shell", shell))
        return 0;
    return namesTheBar(shell);
}

QString cutApplicationFile(const QString &description)
{
    const int at = description.indexOf(QLatin1String("application file"));
    // The space before the phrase goes too: in "Notepad application file" it starts at 8, so 7
    // characters remain. At position 1 nothing would be left, so the text stays whole.
    if (at > 1)
        return description.left(at - 1);
    return description;
}

QString fileDescription(const QString &path)
{
    return cutApplicationFile(platform::fileDescription(path));
}
