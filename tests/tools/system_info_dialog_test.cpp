// The System Information dialog: a snapshot of memory, names and processors.
#include "bar/bar_dialogs.h"
#include "platform/system/memory_status.h"
#include "tests/support/scripted_responder.h"
#include "tests/tools/tools_test_support.h"
#include "tools/system_info_dialog.h"

#include <QFile>

using namespace platform;

namespace {

using SystemInformation = ToolsTest;

struct Shown {
    QString caption;
    std::map<int, QString> texts;
};

// The handler runs while the dialog is open, copies the controls and then clicks Cancel. It
// returns -1 itself, so the IDCANCEL expected from DoModal comes from the click. The caption is
// taken afterwards from the recorded request.
Shown runDialog(SystemInfoDialog &dialog)
{
    ScriptedResponder responder;
    Shown shown;
    responder.answerDialog([&](Dialog &d) {
        for (int id : {1308, 3003, 1311, 4040, 1312, 3004, 1310, 1313, 1361, 1359})
            shown.texts[id] = d.GetDlgItemText(id);
        d.GetDlgItem(IDCANCEL)->Click();
        return -1;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    shown.caption = responder.requestsOf(ScriptedResponder::Kind::Dialog).front().text;
    return shown;
}

TEST_F(SystemInformation, ShowsEveryFigureInKilobytesWithoutWrapping)
{
    appState->userName = QStringLiteral("ada");
    SystemFacts facts;
    // 16 * 2^30 bytes / 1024 = 16777216K. Held in 32 bits, the byte count would wrap to 0.
    facts.memory.totalPhys = uint64_t(16) << 30;        // 16 GiB: more than 32 bits hold
    facts.memory.availPhys = (uint64_t(5) << 30) + 1023; // the odd bytes are dropped
    facts.memory.totalPageFile = 0;                     // no swap
    facts.memory.availPageFile = 0;
    // Expected below as 137438953472K, which is 2^37 kilobytes or 2^47 bytes, so the kilobyte
    // figure too needs more than 32 bits.
    facts.memory.totalVirtual = kUserAddressSpace;
    facts.memory.availVirtual = 2048;
    facts.computerName = QStringLiteral("workstation");
    facts.processor.count = 12;
    facts.processor.type = PROCESSOR_INTEL_PENTIUM;
    SystemInfoDialog dialog(nullptr, facts);
    const Shown shown = runDialog(dialog);
    EXPECT_EQ(shown.caption, "System Information");
    const std::map<int, QString> expected{
        {1308, "16777216K"}, {3003, "5242880K"}, {1311, "0K"},     {4040, "0K"},
        {1312, "137438953472K"}, {3004, "2K"},  {1310, "workstation"}, {1313, "ada"},
        {1361, "12"},        {1359, "Pentium"},
    };
    EXPECT_EQ(shown.texts, expected);
}

TEST_F(SystemInformation, ProcessorNamesByType)
{
    // 587 sits right beside the Pentium's 586 and must still be unknown: types are matched
    // exactly, not by range.
    const std::pair<DWORD, const char *> cases[] = {
        {386, "Intel 386"}, {486, "Intel 486"}, {586, "Pentium"}, {21064, "Alpha"},
        {0, "Unknown"},     {8664, "Unknown"},  {587, "Unknown"},
    };
    for (const auto &[type, name] : cases)
        EXPECT_EQ(processorName(type), QString::fromLatin1(name)) << type;
}

TEST_F(SystemInformation, UserNameIsTheOneReadAtStartUp)
{
    // Whoever the process runs as now, the dialog shows the name the bar read when it started.
    appState->userName = QStringLiteral("name-at-start");
    SystemInfoDialog dialog(nullptr);
    const Shown shown = runDialog(dialog);
    EXPECT_EQ(shown.texts.at(1313), "name-at-start");
}

TEST_F(SystemInformation, OpenedForThisMachine)
{
    ScriptedResponder responder;
    QString physical, processors;
    responder.answerDialog([&](Dialog &d) {
        physical = d.GetDlgItemText(1308);
        processors = d.GetDlgItemText(1361);
        return IDCANCEL;
    });
    OpenSystemInformation(nullptr);
    ASSERT_EQ(responder.requestsOf(ScriptedResponder::Kind::Dialog).size(), 1u);
    EXPECT_TRUE(responder.requestsOf(ScriptedResponder::Kind::Dialog).front().dialogId.matches(ResId::of(1205)));

    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    // Total memory is compared because it holds still between the dialog's reading and this one;
    // the available figure changes from moment to moment.
    const MemoryStatus status = memoryStatusFrom(meminfo.readAll(), 0, 0);
    EXPECT_EQ(physical, kilobyteText(status.totalPhys));
    EXPECT_EQ(processors, QString::number(processorInfo().count));
    // The line above compares the dialog with the same function that may have supplied its figure,
    // so a count of 0 on both sides would pass there. This check catches it.
    EXPECT_NE(processors, "0");
}

}  // namespace
