/*
 * Fills a two-column dialog with free resources and memory, "before" from the last reset and
 * "after" from now. The figures live in the ResourceWindow, not here, so a baseline outlasts the
 * dialog. Opening refreshes only the "after" values, while a reset makes both columns equal.
 */
#include "tools/resource_tracker_dialog.h"

#include "app/app_state.h"
#include "app/resource_poll.h"
#include "tools/memory_window.h"
#include "tools/resource_window.h"

namespace {

constexpr int kGdiBefore = 1320, kGdiAfter = 1322, kSystemBefore = 1324, kSystemAfter = 1326;
constexpr int kUserBefore = 1328, kUserAfter = 1330;
constexpr int kMemoryBefore = 1332, kMemoryAfter = 1334, kConsumed = 1336;

QString percent(int value)
{
    return QString::number(value) + QLatin1Char('%');
}

}  // namespace

ResourceTrackerDialog::ResourceTrackerDialog(ResourceWindow *tool)
    : platform::Dialog(platform::ResId::of(1207), tool), tool_(tool)
{
}

// Unpacks one byte per value: a reply of 0x00504632 gives user 50, system 70 and gdi 80. On false
// the three arguments keep what they held, so the dialog shows the last known figures.
bool ResourceTrackerDialog::queryInto(int &system, int &user, int &gdi)
{
    if (!appState->resourceTool || !companionAlive())
        return false;
    const uint32_t reply = queryCompanion();
    user = int(reply & 0xFF);
    system = int((reply >> 8) & 0xFF);
    gdi = int((reply >> 16) & 0xFF);
    return true;
}

BOOL ResourceTrackerDialog::OnInitDialog()
{
    queryInto(tool_->systemAfter, tool_->userAfter, tool_->gdiAfter);
    tool_->memoryAfter = freeMemory(toolMemoryStatus());
    showResources();
    showMemory();
    return TRUE;
}

void ResourceTrackerDialog::showResources()
{
    SetDlgItemText(kSystemAfter, percent(tool_->systemAfter));
    SetDlgItemText(kSystemBefore, percent(tool_->systemBefore));
    SetDlgItemText(kUserAfter, percent(tool_->userAfter));
    SetDlgItemText(kUserBefore, percent(tool_->userBefore));
    SetDlgItemText(kGdiAfter, percent(tool_->gdiAfter));
    SetDlgItemText(kGdiBefore, percent(tool_->gdiBefore));
}

void ResourceTrackerDialog::showMemory()
{
    SetDlgItemText(kMemoryAfter, QString::number(tool_->memoryAfter >> 10) + QLatin1Char('K'));
    SetDlgItemText(kMemoryBefore, QString::number(tool_->memoryBefore >> 10) + QLatin1Char('K'));
    // Signed: more free memory than at the reset is a negative consumption.
    const int64_t consumed = int64_t(tool_->memoryBefore) - int64_t(tool_->memoryAfter);
    // The exact byte counts are subtracted before rounding, so the result can differ by 1K from
    // the two figures shown. Division rounds towards zero: -1500 bytes show as -1K, where a shift
    // would give -2K.
    SetDlgItemText(kConsumed, QString::number(consumed / 1024) + QLatin1Char('K'));
}

void ResourceTrackerDialog::reset()
{
    // The baseline stops being pending only when the companion has really answered.
    if (queryInto(tool_->systemBefore, tool_->userBefore, tool_->gdiBefore))
        tool_->baselinePending = false;
    tool_->memoryAfter = freeMemory(toolMemoryStatus());
    tool_->systemAfter = tool_->systemBefore;
    tool_->gdiAfter = tool_->gdiBefore;
    tool_->userAfter = tool_->userBefore;
    showResources();
    // Copied before showMemory runs, so the consumption shows as 0K after a reset.
    tool_->memoryBefore = tool_->memoryAfter;
    showMemory();
}

BOOL ResourceTrackerDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kResetId) {
        reset();
        return TRUE;
    }
    return Dialog::OnCommand(wParam, lParam);
}
