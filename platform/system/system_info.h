#pragma once
// Facts about the machine and its user: the login name, the computer name (the host name cut to
// 15 characters, the length of a Windows computer name), and the processors: the online count,
// the model named in /proc/cpuinfo and the processor type in the numbers of
// SYSTEM_INFO.dwProcessorType (386, 486, 586 for a Pentium or any later x86, 21064 for an
// Alpha, 0 for anything else).
#include "platform/win_types.h"

#include <QByteArray>
#include <QString>

namespace platform {

constexpr int kMaxComputerNameLength = 15;

// The login name; the name of the effective user when there is no login name.
QString userName();

QString computerName();
QString computerNameFrom(const QString &hostName);

struct ProcessorInfo {
    DWORD count = 0;   // processors listed
    DWORD type = 0;    // PROCESSOR_INTEL_386 ...
    QString model;     // "model name" (or "cpu model", "Processor") of the first processor
};

ProcessorInfo processorInfoFrom(const QByteArray &cpuinfo);
// The machine now: the model and type from /proc/cpuinfo, the count of online processors.
ProcessorInfo processorInfo();

}  // namespace platform
