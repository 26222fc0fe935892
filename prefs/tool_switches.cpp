#include "prefs/tool_switches.h"

#include "app/app_state.h"
#include "bar/bar_dialogs.h"
#include "bar/bar_layout.h"
#include "bar/bar_window.h"
#include "platform/ui/control.h"
#include "platform/ui/dialog.h"

#if __has_include("tools/fixed_tools.h")
#include "tools/fixed_tools.h"
#define QD_HAVE_FIXED_TOOLS 1
#endif

using namespace platform;

namespace {

constexpr int kDriveList = 1376;

const char *toolName(FixedTool tool)
{
    switch (tool) {
    case FixedTool::Clock: return "The clock tool";
    case FixedTool::Resource: return "The resource tool";
    case FixedTool::Memory: return "The memory tool";
    }
    return "The tool";
}

// The drive list of "Choose A Drive": every drive as "[-c-]"; OK (or a double click) keeps the
// selected entry.
class DriveChooser : public Dialog {
public:
    explicit DriveChooser(Window *owner) : Dialog(ResId::of(1504), owner) {}

    BOOL OnInitDialog() override
    {
        if (Control *list = GetDlgItem(kDriveList))
            list->Dir(DDL_DRIVES | DDL_EXCLUSIVE, QStringLiteral("*"));
        return TRUE;
    }
    void OnOK() override
    {
        if (Control *list = GetDlgItem(kDriveList); list && list->GetCurSel() >= 0)
            chosen = list->GetText(list->GetCurSel());
        EndDialog(IDOK);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kDriveList && HIWORD(wParam) == LBN_DBLCLK) {
            OnOK();
            return TRUE;
        }
        return Dialog::OnCommand(wParam, lParam);
    }

    QString chosen;
};

}  // namespace

bool fixedToolExists(FixedTool tool)
{
    return appState && fixedToolWindow(int(tool)) != nullptr;
}

void switchFixedTool(FixedTool tool, bool on)
{
    if (!appState || !appState->barWindow || fixedToolExists(tool) == on)
        return;
    if (!on) {
        fixedToolWindow(int(tool))->SendMessage(WM_CLOSE, 0, 0);
        return;
    }
#ifdef QD_HAVE_FIXED_TOOLS
    switch (tool) {
    case FixedTool::Clock: createClockTool(appState->barWindow); break;
    case FixedTool::Resource: createResourceTool(appState->barWindow); break;
    case FixedTool::Memory: createMemoryTool(appState->barWindow); break;
    }
#else
    ShowNotInThisVersion(appState->barWindow, QString::fromLatin1(toolName(tool)));
#endif
}

void remeasureClockTool()
{
    // The clock window measures its texts when it is made; this build has no clock window
    // whose measurements could go stale.
}

QString chooseDriveEntry(Window *owner)
{
    DriveChooser chooser(owner);
    if (chooser.DoModal() != IDOK)
        return QString();
    return chooser.chosen;
}

QChar driveLetterOfEntry(const QString &entry)
{
    if (entry.size() <= 3)
        return QChar();
    return entry.toUpper().at(2);
}
