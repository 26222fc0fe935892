#pragma once
// Version information of Windows programs: the VS_VERSIONINFO block of a PE file's RT_VERSION
// resource and the values under it, asked for as VerQueryValue does
// ("\StringFileInfo\040904E4\FileDescription"; the names are compared without regard to case).
// Every length is checked against its enclosing block, so a corrupt block gives nothing.
#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// The bytes of the first RT_VERSION resource of a PE file given as bytes.
std::optional<QByteArray> versionResource(const QByteArray &peFile);

// The text value at `subBlock` of a VS_VERSIONINFO block; nullopt when there is none.
std::optional<QString> queryVersionString(const QByteArray &versionInfo, const QString &subBlock);

// Both steps on a file (read through PeResources::fromFile).
std::optional<QString> fileVersionString(const QString &path, const QString &subBlock);

// "\StringFileInfo\040904E4\FileDescription" of a PE file; empty when it has none.
QString peFileDescription(const QString &path);

}  // namespace platform
