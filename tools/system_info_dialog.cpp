/*
 * Shows memory, computer, user and processor details in a modal dialog. SystemFacts::current
 * collects the machine's details in one go, and the dialog formats those it was given without
 * asking the system again, so they all belong to one moment. The user name is the exception and
 * comes from AppState.
 */
#include "tools/system_info_dialog.h"

#include "app/app_state.h"
#include "bar/bar_dialogs.h"
#include "platform/res/resource_script.h"
#include "platform/win_constants.h"

using namespace platform;

namespace {

// These numbers have to match the controls of dialog resource 1205, because each text is placed by
// its number alone.
constexpr int kTotalPhys = 1308;
constexpr int kAvailPhys = 3003;
constexpr int kTotalPageFile = 1311;
constexpr int kAvailPageFile = 4040;
constexpr int kTotalVirtual = 1312;
constexpr int kAvailVirtual = 3004;
constexpr int kComputerName = 1310;
constexpr int kUserName = 1313;
constexpr int kProcessorCount = 1361;
constexpr int kProcessor = 1359;

}  // namespace

SystemFacts SystemFacts::current()
{
    return {GlobalMemoryStatus(), platform::computerName(), processorInfo()};
}

// Matches exact type codes only, so a processor type outside the four listed shows as "Unknown".
QString processorName(DWORD processorType)
{
    switch (processorType) {
    case PROCESSOR_INTEL_386: return QStringLiteral("Intel 386");
    case PROCESSOR_INTEL_486: return QStringLiteral("Intel 486");
    case PROCESSOR_INTEL_PENTIUM: return QStringLiteral("Pentium");
    case PROCESSOR_ALPHA_21064: return QStringLiteral("Alpha");
    default: return QStringLiteral("Unknown");
    }
}

// Rounds down to whole units of 1024 bytes: 1048576 gives "1024K" and 1023 gives "0K".
QString kilobyteText(uint64_t bytes)
{
    return QString::number(bytes >> 10) + QLatin1Char('K');
}

SystemInfoDialog::SystemInfoDialog(Window *parent, const SystemFacts &facts)
    : Dialog(ResId::of(1205), parent), facts_(facts)
{
}

BOOL SystemInfoDialog::OnInitDialog()
{
    const MemoryStatus &m = facts_.memory;
    SetDlgItemText(kTotalPhys, kilobyteText(m.totalPhys));
    SetDlgItemText(kAvailPhys, kilobyteText(m.availPhys));
    SetDlgItemText(kTotalPageFile, kilobyteText(m.totalPageFile));
    SetDlgItemText(kAvailPageFile, kilobyteText(m.availPageFile));
    SetDlgItemText(kTotalVirtual, kilobyteText(m.totalVirtual));
    SetDlgItemText(kAvailVirtual, kilobyteText(m.availVirtual));
    // left() cuts a name that is too long and returns a shorter one unchanged.
    SetDlgItemText(kComputerName, facts_.computerName.left(kMaxComputerNameLength));
    // Without an AppState the field is left blank and the dialog can still open.
    SetDlgItemText(kUserName, appState ? appState->userName : QString());
    SetDlgItemText(kProcessorCount, QString::number(facts_.processor.count));
    SetDlgItemText(kProcessor, processorName(facts_.processor.type));
    return Dialog::OnInitDialog();
}

void OpenSystemInformation(Window *parent)
{
    SystemInfoDialog dialog(parent);
    dialog.DoModal();
}
