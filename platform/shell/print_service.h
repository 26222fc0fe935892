#pragma once
// The print verb: a file printed through CUPS on the default destination or a named one
// (CUPS's filters turn text, PDF and pictures into what the printer takes). The backend can be
// replaced, so tests record the requests instead of printing.
#include "platform/shell/launch_result.h"

#include <QString>
#include <vector>

namespace platform {

struct PrintRequest {
    QString file;     // absolute path
    QString printer;  // empty: the default destination
    QString title;    // the job's title: the file's name
    bool operator==(const PrintRequest &) const = default;
};

class PrintBackend {
public:
    virtual ~PrintBackend() = default;
    // 0 when the job was queued, else the Windows number (1801 no such printer or no default
    // one, 110 the server refused the job).
    virtual int print(const PrintRequest &request) = 0;
};

// Puts `backend` in place of CUPS (not owned); nullptr puts CUPS back.
void setPrintBackend(PrintBackend *backend);

// 2 (3) when the file (its folder) is missing, 5 for a folder, else what the backend says.
LaunchResult printFile(const QString &path, const QString &printer = {});

// Opens the queue of a printer: the desktop's printer tool (an entry in the "Printing"
// category) when one is installed, else the CUPS page http://localhost:631/printers/NAME in
// the default browser (NAME percent-encoded, without an "/instance").
LaunchResult openPrinterQueue(const QString &name);
QString cupsPrinterPage(const QString &name);

// Records requests instead of printing; installs itself for its lifetime.
class RecordingPrintBackend : public PrintBackend {
public:
    RecordingPrintBackend();
    ~RecordingPrintBackend() override;
    int print(const PrintRequest &request) override;
    std::vector<PrintRequest> requests;
    int error = 0;
};

}  // namespace platform
