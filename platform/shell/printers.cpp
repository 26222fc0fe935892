/*
 * Lists the CUPS destinations as plain values that hold no CUPS memory. A short trial connection
 * comes first, and only if it succeeds is the full list requested; each destination's options are
 * then gathered into a map and turned into a Printer by a function that needs no server.
 */
#include "platform/shell/printers.h"

#include "platform/shell/cups_api.h"

namespace platform {

namespace {

// The CUPS calls wait up to their default timeouts for a server that does not answer; a quick
// connection test first keeps the caller from hanging.
bool serverAnswers(const CupsApi &cups)
{
    const char *server = cups.cupsServer();
    if (!server || !*server)
        return false;
    http_t *http = cups.httpConnect2(server, cups.ippPort(), nullptr, AF_UNSPEC,
                                     cups.cupsEncryption(), 1, kCupsConnectTimeoutMs, nullptr);
    if (!http)
        return false;
    // This connection serves only as the test; the listing below uses the CUPS default connection.
    cups.httpClose(http);
    return true;
}

}  // namespace

Printer printerFromDestination(const QString &name, const QString &instance, bool isDefault,
                               const QMap<QString, QString> &options)
{
    Printer p;
    // Queue "office" with instance "draft" becomes "office/draft", the form that printing splits
    // again at the slash.
    p.name = instance.isEmpty() ? name : name + '/' + instance;
    p.description = options.value(QStringLiteral("printer-info"));
    p.location = options.value(QStringLiteral("printer-location"));
    p.isDefault = isDefault;
    bool ok = false;
    const uint type = options.value(QStringLiteral("printer-type")).toUInt(&ok);
    // The type is a decimal number holding bit flags. If it is missing or unreadable, ok stays
    // false and the printer counts as local.
    p.isRemote = ok && (type & CUPS_PRINTER_REMOTE);
    return p;
}

std::vector<Printer> printers()
{
    std::vector<Printer> out;
    const CupsApi *cups = cupsApi();
    if (!cups || !serverAnswers(*cups))
        return out;
    cups_dest_t *dests = nullptr;
    const int count = cups->cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count && dests; ++i) {
        const cups_dest_t &d = dests[i];
        QMap<QString, QString> options;
        for (int k = 0; k < d.num_options; ++k)
            options.insert(QString::fromUtf8(d.options[k].name), QString::fromUtf8(d.options[k].value));
        // The strings are converted to QString copies here, so nothing in the result points into
        // the array freed after the loop.
        out.push_back(printerFromDestination(QString::fromUtf8(d.name),
                                             QString::fromUtf8(d.instance ? d.instance : ""),
                                             d.is_default != 0, options));
    }
    cups->cupsFreeDests(count, dests);
    return out;
}

}  // namespace platform
