// Feeds the REGEDIT4 reader arbitrary bytes. Whatever it accepts must survive writing and
// reading again unchanged.
#include "platform/registry/regedit4_reader.h"
#include "platform/registry/regedit4_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

// Keys and values are compared by position, so a document whose entries merely changed order
// counts as different.
bool sameDocument(const Regedit4Document &a, const Regedit4Document &b)
{
    if (a.keys.size() != b.keys.size())
        return false;
    for (size_t k = 0; k < a.keys.size(); ++k) {
        const Regedit4Key &x = a.keys[k];
        const Regedit4Key &y = b.keys[k];
        // The value counts must match before the loop below, which uses one index for both lists
        // and is bounded by x alone.
        if (x.path != y.path || x.className != y.className || x.values.size() != y.values.size())
            return false;
        for (size_t v = 0; v < x.values.size(); ++v)
            if (x.values[v].name != y.values[v].name || x.values[v].type != y.values[v].type
                || x.values[v].data != y.values[v].data)
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto document = readRegedit4(input, &error);
    if (!document) {
        // A refused input must still say where it failed: a message that doesn't begin with "line
        // " ends the run as a finding.
        if (!error.startsWith(QLatin1String("line ")))
            std::abort();
        return 0;
    }
    const auto text = writeRegedit4(*document, &error);
    if (!text)
        return 0;   // names with control characters have no line to go on
    const auto again = readRegedit4(*text, &error);
    // The test for an empty result comes first, because sameDocument needs a document to
    // dereference. Text the writer produced but the reader refuses is as much a failure as a
    // changed value.
    if (!again || !sameDocument(*document, *again)) {
        std::fprintf(stderr, "round trip changed the document: %s\n", qPrintable(error));
        std::abort();
    }
    return 0;
}
