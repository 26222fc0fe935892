#pragma once
// The printers are the CUPS destinations. When no CUPS server answers (none runs, or a remote
// one is unreachable) the list is empty after a short connection timeout, never a long wait.
#include <QMap>
#include <QString>
#include <vector>

namespace platform {

struct Printer {
    QString name;         // the queue, with "/instance" for an lpoptions instance
    QString description;  // printer-info, may be empty
    QString location;     // printer-location, may be empty
    bool isDefault = false;
    bool isRemote = false;  // a queue served by another machine
};

// How long the server may take to accept the connection.
constexpr int kCupsConnectTimeoutMs = 1500;

std::vector<Printer> printers();

// One destination as CUPS describes it (its name, instance, default flag and options).
Printer printerFromDestination(const QString &name, const QString &instance, bool isDefault,
                               const QMap<QString, QString> &options);

}  // namespace platform
