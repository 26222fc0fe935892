// The ASCII chart: its rows, copying one character, the font button, and closing the window.
#include "app/default_fonts.h"
#include "bar/bar_dialogs.h"
#include "platform/ui/clipboard.h"
#include "tests/support/scripted_responder.h"
#include "tests/tools/tools_test_support.h"
#include "tools/ascii_chart_dialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <vector>

using namespace platform;

namespace {

constexpr int listId = 1381;
constexpr int copyId = 1383;
constexpr int fontId = 1379;

// Charts stay open after the call that made them, so the fixture finds them among the top-level
// windows and destroys the ones a test leaves behind.
class AsciiChart : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        makeDefaultFonts(*appState);
    }
    void TearDown() override
    {
        // charts() gives a list of its own, so destroying windows does not disturb this loop. It
        // runs before the base class takes down its part.
        for (Window *w : charts())
            w->DestroyWindow();
        ToolsTest::TearDown();
    }
    static std::vector<Window *> charts()
    {
        std::vector<Window *> found;
        for (Window *w : Window::TopLevelWindows())
            if (dynamic_cast<AsciiChartDialog *>(w))
                found.push_back(w);
        return found;
    }
    static AsciiChartDialog *open()
    {
        const size_t before = charts().size();
        OpenAsciiChart(nullptr);
        const std::vector<Window *> now = charts();
        // EXPECT is used because ASSERT needs a function that returns void; the empty case is
        // therefore handled in the return. The last window in the list is taken as the new one.
        EXPECT_EQ(now.size(), before + 1);
        return now.empty() ? nullptr : static_cast<AsciiChartDialog *>(now.back());
    }
    // Copies row as the Copy button (or a double click) does and gives the clipboard's text.
    static QString copyRow(AsciiChartDialog *chart, int row, bool doubleClick = false)
    {
        // The double click is sent as the list's LBN_DBLCLK notification to the chart, not as
        // mouse events, so it tests the chart's handling of the message and not the list's.
        chart->GetDlgItem(listId)->SetCurSel(row);
        if (doubleClick)
            chart->SendMessage(WM_COMMAND, MAKEWPARAM(listId, LBN_DBLCLK),
                               reinterpret_cast<LPARAM>(chart->GetDlgItem(listId)));
        else
            chart->GetDlgItem(copyId)->Click();
        return GetClipboardText();
    }
};

TEST_F(AsciiChart, ListsTheTwoHundredAndFiftySixCodes)
{
    AsciiChartDialog *chart = open();
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->IsWindowVisible());
    EXPECT_EQ(chart->GetWindowText(), "ASCII List");
    Control *list = chart->GetDlgItem(listId);
    ASSERT_EQ(list->GetCount(), 256);
    struct Row {
        int index;
        QString text;
    };
    // A row is the code in three decimal digits, two spaces, 0X with unpadded hex digits, four
    // spaces and the character: 65 gives "065  0X41    A". Row 0 differs: it has "000" in place of
    // the hex form and ends with the four spaces.
    const std::vector<Row> rows = {
        {0, "000  000    "},
        {1, QString("001  0X1    ") + QChar(1)},
        {10, "010  0XA    \n"},
        {32, "032  0X20     "},
        {65, "065  0X41    A"},
        {126, "126  0X7E    ~"},
        {233, QString("233  0XE9    ") + QChar(0xE9)},
        {255, QString("255  0XFF    ") + QChar(0xFF)},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(list->GetText(r.index), r.text) << r.index;
        EXPECT_EQ(AsciiChartDialog::rowText(r.index), r.text) << r.index;
    }
}

TEST_F(AsciiChart, CopiesTheLastCharacterOfTheSelectedRow)
{
    AsciiChartDialog *chart = open();
    ASSERT_TRUE(chart);
    EXPECT_EQ(copyRow(chart, 65), "A");
    // Row 0 has no character of its own, so its last character is one of the padding spaces.
    EXPECT_EQ(copyRow(chart, 0), " ");
    EXPECT_EQ(copyRow(chart, 66, true), "B");
    EXPECT_EQ(copyRow(chart, 0xE9), QString(QChar(0xE9)));
    // The clipboard is free again for others.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(AsciiChart, WithoutASelectionTheClipboardKeepsItsText)
{
    AsciiChartDialog *chart = open();
    ASSERT_TRUE(chart);
    ASSERT_TRUE(OpenClipboard(nullptr));
    SetClipboardText("kept");
    CloseClipboard();
    // Index -1 clears the selection. The text placed before shows that Copy then neither writes to
    // the clipboard nor empties it.
    chart->GetDlgItem(listId)->SetCurSel(-1);
    chart->GetDlgItem(copyId)->Click();
    EXPECT_EQ(GetClipboardText(), "kept");
}

TEST_F(AsciiChart, FontChoosesTheOemFontAndRemakesItsObjects)
{
    AsciiChartDialog *chart = open();
    ASSERT_TRUE(chart);
    // Saved now because the click below overwrites oemFont, and the request must be compared with
    // the height from before.
    const LONG oldHeight = appState->oemFont.lfHeight;
    LOGFONT chosen = appState->oemFont;
    chosen.lfHeight = 30;
    Font::setFaceName(&chosen, "Courier New");
    ScriptedResponder responder;
    // The answer has to be queued before the click, which asks for the font and applies it before
    // it returns.
    responder.answerFont(chosen);
    chart->GetDlgItem(fontId)->Click();
    const auto asked = responder.requestsOf(ScriptedResponder::Kind::Font);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].font.logFont.lfHeight, oldHeight);
    // The mask checks that both flags are set and ignores other flags the chart may pass.
    EXPECT_EQ(asked[0].font.flags & (CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT),
              CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
    EXPECT_EQ(appState->oemFont.lfHeight, 30);
    // The choice has to reach three places: the stored LOGFONT, the font object built from it and
    // the list that is already on screen.
    EXPECT_EQ(appState->oemFontObj->logFont().lfHeight, 30);
    EXPECT_FALSE(appState->fixedFontObj->isNull());
    EXPECT_EQ(chart->GetDlgItem(listId)->GetFont(), appState->oemFontObj->qfont());
}

TEST_F(AsciiChart, EveryUseOpensAnotherWindowAndCloseRemovesIt)
{
    AsciiChartDialog *first = open();
    AsciiChartDialog *second = open();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    first->GetDlgItem(IDCANCEL)->Click();
    EXPECT_FALSE(first->IsWindowVisible());
    // Closing hides the window at once, but the object goes away only while events are processed.
    // The loop runs them for at most five seconds, so a window that stays fails the test instead
    // of hanging it.
    QDeadlineTimer deadline(5000);
    while (Window::IsLiveWindow(first) && !deadline.hasExpired())
        QCoreApplication::processEvents();
    EXPECT_FALSE(Window::IsLiveWindow(first));
    EXPECT_EQ(charts(), std::vector<Window *>{second});
}

}  // namespace
