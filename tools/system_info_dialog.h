#pragma once
// The System Information dialog (1205): one snapshot of memory, computer, user and processors,
// read when it opens and not refreshed.
#include "platform/system/memory_status.h"
#include "platform/system/system_info.h"
#include "platform/ui/dialog.h"

#include <QString>

// What the dialog shows besides the user name, which is the one read at start-up.
struct SystemFacts {
    platform::MemoryStatus memory;
    QString computerName;
    platform::ProcessorInfo processor;

    // This machine now.
    static SystemFacts current();
};

class SystemInfoDialog : public platform::Dialog {
public:
    explicit SystemInfoDialog(platform::Window *parent, const SystemFacts &facts = SystemFacts::current());

    BOOL OnInitDialog() override;

private:
    SystemFacts facts_;
};

// The name shown for a processor type: "Intel 386", "Intel 486", "Pentium", "Alpha" or "Unknown".
QString processorName(DWORD processorType);
// A byte count as whole kilobytes: "1024K".
QString kilobyteText(uint64_t bytes);
