/*
 * Sends files to a printer through a replaceable backend and opens a printer's queue for the user.
 * printFile checks the path, then hands a request to whichever backend is current: CUPS, or the
 * one last set. The CUPS backend opens its own connection for each job and closes it before
 * returning. Showing a queue bypasses the backend and goes through the opener instead.
 */
#include "platform/shell/print_service.h"

#include "platform/shell/cups_api.h"
#include "platform/shell/desktop_entry_index.h"
#include "platform/shell/opener.h"
#include "platform/shell/printers.h"
#include "platform/win_constants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <atomic>

namespace platform {

namespace {

class CupsBackend : public PrintBackend {
public:
    int print(const PrintRequest &request) override
    {
        const CupsApi *cups = cupsApi();
        if (!cups)
            return ERROR_INVALID_PRINTER_NAME;
        const char *server = cups->cupsServer();
        // A server that does not answer would hold the bar for CUPS's long default timeouts.
        http_t *http = server && *server
            ? cups->httpConnect2(server, cups->ippPort(), nullptr, AF_UNSPEC,
                                 cups->cupsEncryption(), 1, kCupsConnectTimeoutMs, nullptr)
            : nullptr;
        if (!http)
            return ERROR_INVALID_PRINTER_NAME;
        QByteArray queue = request.printer.toUtf8();
        QByteArray instance;
        // "office/draft" is split into queue "office" and instance "draft", since CUPS takes them
        // separately.
        if (const qsizetype slash = queue.indexOf('/'); slash >= 0) {
            instance = queue.mid(slash + 1);
            queue.truncate(slash);
        }
        // A null name asks CUPS for the default destination, which is how an empty printer name is
        // served.
        cups_dest_t *dest = cups->cupsGetNamedDest(http, queue.isEmpty() ? nullptr : queue.constData(),
                                             instance.isEmpty() ? nullptr : instance.constData());
        if (!dest) {
            cups->httpClose(http);
            return ERROR_INVALID_PRINTER_NAME;
        }
        const QByteArray file = QFile::encodeName(request.file);
        const QByteArray title = request.title.toUtf8();
        // The destination's own options go along, so the settings saved for an instance apply to
        // the job. CUPS answers with a job number, or 0 on failure.
        const int job = cups->cupsPrintFile2(http, dest->name, file.constData(),
                                             title.constData(), dest->num_options, dest->options);
        // The destination supplies the name and options used above, so it is released only after
        // the print call.
        cups->cupsFreeDests(1, dest);
        cups->httpClose(http);
        return job > 0 ? 0 : ERROR_OPEN_FAILED;
    }
};

std::atomic<PrintBackend *> replacement{nullptr};

PrintBackend &backend()
{
    static CupsBackend cupsBackend;
    // The pointer is read once, so a replacement arriving between the test and the use cannot turn
    // it into null. Being atomic protects the pointer only: the backend has to outlive any print
    // call still using it.
    PrintBackend *r = replacement.load();
    return r ? *r : cupsBackend;
}

}  // namespace

void setPrintBackend(PrintBackend *b)
{
    replacement.store(b);
}

LaunchResult printFile(const QString &path, const QString &printer)
{
    const QFileInfo info(path);
    // For a missing file the parent folder decides between the two error numbers.
    if (!info.exists())
        return LaunchResult::failure(info.dir().exists() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    if (info.isDir())
        return LaunchResult::failure(ERROR_ACCESS_DENIED);
    // The path is made absolute here, so a backend need not know the working directory.
    const int error = backend().print({info.absoluteFilePath(), printer, info.fileName()});
    return error ? LaunchResult::failure(error) : LaunchResult();
}

QString cupsPrinterPage(const QString &name)
{
    // The instance is cut off first, because encoding would turn its slash into part of the name:
    // "front desk/draft" gives "front%20desk".
    const QString queue = name.section('/', 0, 0);
    return QStringLiteral("http://localhost:631/printers/")
        + QString::fromLatin1(QUrl::toPercentEncoding(queue));
}

LaunchResult openPrinterQueue(const QString &name)
{
    const std::vector<InstalledEntry> tools = desktopEntriesInCategory(QStringLiteral("Printing"));
    // The first tool listed is started without the printer's name; only the web page leads to the
    // particular queue.
    if (!tools.empty())
        return opener().launchDesktopEntry(tools.front().filePath, {}, {});
    return opener().openUri(cupsPrinterPage(name), {});
}

RecordingPrintBackend::RecordingPrintBackend()
{
    setPrintBackend(this);
}

RecordingPrintBackend::~RecordingPrintBackend()
{
    setPrintBackend(nullptr);
}

int RecordingPrintBackend::print(const PrintRequest &request)
{
    // The request is kept even when an error is set, so tests can inspect refused jobs as well.
    requests.push_back(request);
    return error;
}

}  // namespace platform
