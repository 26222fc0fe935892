/*
 * Collects the user's name, the host name and the processor details from the C library and
 * /proc/cpuinfo. computerNameFrom and processorInfoFrom work on the text they are given, while
 * computerName and processorInfo fetch the real values and pass them on.
 */
#include "platform/system/system_info.h"

#include "platform/shell/whole_file.h"

#include "platform/win_constants.h"

#include <QList>

#include <climits>
#include <pwd.h>
#include <unistd.h>

namespace platform {

QString userName()
{
    // The zeroed buffer is one byte longer than the size passed on, so the text always ends in a
    // null.
    char buffer[LOGIN_NAME_MAX + 1] = {};
    if (::getlogin_r(buffer, sizeof buffer - 1) == 0 && buffer[0])
        return QString::fromLocal8Bit(buffer);
    // The passwd record lies in storage the C library reuses, so the name is copied out at once.
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString computerNameFrom(const QString &hostName)
{
    // A shorter name passes unchanged; "workstation-number-7" becomes "workstation-num".
    return hostName.left(kMaxComputerNameLength);
}

QString computerName()
{
    // gethostname may leave a cut name without its final null; the spare zero byte supplies it.
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return computerNameFrom(QString::fromLocal8Bit(buffer));
}

ProcessorInfo processorInfoFrom(const QByteArray &cpuinfo)
{
    ProcessorInfo info;
    bool x86 = false;
    // -1 means no family line seen yet; only the first processor's family is kept.
    int family = -1;
    QString alphaModel;
    for (const QByteArray &line : cpuinfo.left(4 << 20).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        // Case matters: "processor" starts each processor's block and is counted, while
        // "Processor" carries a model name.
        if (key == "processor") {
            ++info.count;
        } else if (key == "Processor" && info.model.isEmpty()) {
            info.model = value;  // older arm kernels name the model so
        } else if (key == "vendor_id") {
            x86 = true;
        } else if (key == "cpu family" && family < 0) {
            family = value.toInt();
        } else if ((key == "model name" || key == "cpu model") && info.model.isEmpty()) {
            info.model = value;
            if (key == "cpu model")
                alphaModel = value;
        } else if (key == "cpu" && value == QLatin1String("Alpha")) {
            alphaModel = alphaModel.isEmpty() ? QStringLiteral("Alpha") : alphaModel;
        }
    }
    // Both a vendor_id and a family are needed for an x86 type: family 3 gives the 386, 4 the 486,
    // and 6 the Pentium number like everything above 4.
    if (x86 && family >= 0)
        info.type = family <= 3 ? PROCESSOR_INTEL_386
                    : family == 4 ? PROCESSOR_INTEL_486
                                  : PROCESSOR_INTEL_PENTIUM;
    else if (!alphaModel.isEmpty())
        info.type = PROCESSOR_ALPHA_21064;
    return info;
}

ProcessorInfo processorInfo()
{
    ProcessorInfo info;
    const FileRead file = readFileStart(QStringLiteral("/proc/cpuinfo"), 4 << 20);
    if (file.error == 0)
        info = processorInfoFrom(file.bytes);
    // The online count replaces the number of blocks parsed, and also supplies a count when the
    // file could not be read. If sysconf fails, the parsed count stands.
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0)
        info.count = DWORD(online);
    return info;
}

}  // namespace platform
