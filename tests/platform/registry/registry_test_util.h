#pragma once
// Small helpers for the registry tests: write and read raw values, and the settings key path.
#include "platform/registry/registry.h"
#include "platform/registry/registry_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace regtest {

inline const QString kSettings = QString::fromLatin1(platform::kSettingsKeyPath);

inline LONG setRaw(platform::HKEY key, const QString &name, DWORD type, const QByteArray &bytes)
{
    return platform::RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE *>(bytes.constData()),
                                   DWORD(bytes.size()));
}

inline LONG setText(platform::HKEY key, const QString &name, const QString &text)
{
    return setRaw(key, name, platform::REG_SZ, text.toUtf8());
}

// The value's type and exact bytes, or rc != ERROR_SUCCESS.
struct Read {
    LONG rc = ERROR_SUCCESS;
    DWORD type = 0;
    QByteArray bytes;
};

inline Read readRaw(platform::HKEY key, const QString &name)
{
    Read r;
    DWORD size = 0;
    r.rc = platform::RegQueryValueEx(key, name, nullptr, &r.type, nullptr, &size);
    if (r.rc != ERROR_SUCCESS)
        return r;
    r.bytes.resize(qsizetype(size));
    r.rc = platform::RegQueryValueEx(key, name, nullptr, &r.type, reinterpret_cast<BYTE *>(r.bytes.data()), &size);
    r.bytes.resize(qsizetype(size));
    return r;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace regtest
