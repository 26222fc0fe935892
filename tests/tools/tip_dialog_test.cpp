// The tip of the day: which tip is read, where the next search starts, what start-up shows,
// and the files that hold no tips or are missing.
#include "bar/bar_dialogs.h"
#include "platform/res/resource_script.h"
#include "tests/support/scripted_responder.h"
#include "tests/tools/tools_test_support.h"
#include "tools/tip_dialog.h"

#include <QDir>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int tipTextId = 1004;
constexpr int nextTipId = 1002;
constexpr int checkBoxId = 1001;

// Every position in it stays below 64, clear of the bits of 1000000.
const QByteArray threeTips = "; c\n"
                             "First tip\n"
                             "\tskip\n"
                             "\n"
                             " skip\n"
                             ";c\n"
                             "Second tip\n"
                             "Third tip\n";

// What one shown dialog looked like.
struct Shown {
    QString tip;
    bool nextEnabled = false;
    bool checkEnabled = false;
    bool checked = false;
};

class TipOfTheDay : public ToolsTest {
protected:
    // Runs showTipOfTheDay(1); the handler may act on the dialog before Close is pressed.
    Shown showForced(std::function<void(Dialog &)> act = {})
    {
        ScriptedResponder responder;
        Shown shown;
        responder.answerDialog([&](Dialog &d) {
            // Read before act runs, so the returned Shown describes the dialog as it opened, not
            // what the handler made of it.
            shown.tip = d.GetDlgItemText(tipTextId);
            shown.nextEnabled = d.GetDlgItem(nextTipId)->IsWindowEnabled();
            shown.checkEnabled = d.GetDlgItem(checkBoxId)->IsWindowEnabled();
            shown.checked = d.IsDlgButtonChecked(checkBoxId) == BST_CHECKED;
            if (act)
                act(d);
            // Leaving through OK is what stores the check box in appState->showTips; the cancel
            // path leaves it alone.
            d.GetDlgItem(IDOK)->Click();
            return -1;
        });
        OpenTipOfTheDay(nullptr);
        EXPECT_EQ(responder.requestsOf(ScriptedResponder::Kind::Dialog).size(), 1u);
        return shown;
    }
    // Returns clicks + 1 tips: the one the dialog opens with, then one after each press of Next.
    QStringList nextTips(int clicks)
    {
        QStringList tips;
        showForced([&](Dialog &d) {
            tips << d.GetDlgItemText(tipTextId);
            for (int i = 0; i < clicks; ++i) {
                d.GetDlgItem(nextTipId)->Click();
                tips << d.GetDlgItemText(tipTextId);
            }
        });
        return tips;
    }
};

TEST_F(TipOfTheDay, SkipsTabSpaceEmptyAndCommentLinesAndStartsOverAfterTheLast)
{
    writeTips(threeTips);
    EXPECT_EQ(nextTips(4), QStringList({"First tip\n", "Second tip\n", "Third tip\n", "First tip\n",
                                        "Second tip\n"}));
}

TEST_F(TipOfTheDay, TheNextDialogGoesOnWhereTheLastStopped)
{
    writeTips(threeTips);
    EXPECT_EQ(showForced().tip, "First tip\n");
    // The stored position is the byte offset just after the tip's line. The comment line takes 4
    // bytes and the tip 10, so it is 14 here, then 41 after the second tip and 51, the size of the
    // file, after the third. From 51 the search starts over.
    EXPECT_EQ(appState->tips, threeTips.indexOf("First tip\n") + 10);
    EXPECT_EQ(showForced().tip, "Second tip\n");
    EXPECT_EQ(showForced().tip, "Third tip\n");
    EXPECT_EQ(appState->tips, int(threeTips.size()));
    EXPECT_EQ(showForced().tip, "First tip\n");
}

TEST_F(TipOfTheDay, APositionBeyondTheEndOrBelowZeroStartsAtTheFirstTip)
{
    writeTips(threeTips);
    // The size itself is a position that normal use reaches, as the test above shows; size + 1 is
    // the first one truly beyond the end.
    for (int position : {int(threeTips.size()) + 1, 5000, -7}) {
        appState->tips = position;
        EXPECT_EQ(showForced().tip, "First tip\n") << position;
    }
}

TEST_F(TipOfTheDay, APositionWithTheBitsOfAMillionKeepsTheMillionOffset)
{
    // A position that shares a bit with 1000000 (0xF4240) stores the next one plus 1000000,
    // which lies beyond the end: the next dialog begins at the first tip again.
    writeTips("A\nB\nC\n");
    struct Case {
        int before;
        const char *tip;
        int after;
    };
    // From 2 the line "B\n" ends at 4, and as 2 shares no bit with 1000000, a plain 4 is stored.
    // From 1000002 the search starts over, "A\n" ends at 2, and 2 + 1000000 gives the same
    // position again, so from then on the first tip comes back each time.
    const std::vector<Case> cases = {
        {0, "A\n", 2},
        {2, "B\n", 4},
        {1000000, "A\n", 1000002},
        {1000002, "A\n", 1000002},
        {0x40, "A\n", 1000002},   // beyond the end, and bit 0x40 is one of the million's
    };
    for (const Case &c : cases) {
        appState->tips = c.before;
        EXPECT_EQ(showForced().tip, c.tip) << c.before;
        EXPECT_EQ(appState->tips, c.after) << c.before;
    }
}

TEST_F(TipOfTheDay, WithTipsOffStartUpShowsNothingButMovesOn)
{
    writeTips(threeTips);
    appState->showTips = 0;
    const int firstEnd = threeTips.indexOf("First tip\n") + 10;
    const int secondEnd = threeTips.indexOf("Second tip\n") + 11;
    std::vector<int> positions;
    {
        ScriptedResponder responder;   // any dialog or message would fail the test
        // Four starts for three tips: the positions run 14, 41, 51 and then 14 again, so the wrap
        // to the first tip also happens without a dialog.
        for (int start = 0; start < 4; ++start) {
            showTipOfTheDay(0);
            positions.push_back(appState->tips);
        }
        EXPECT_TRUE(responder.requests().empty());
    }
    EXPECT_EQ(positions, (std::vector<int>{firstEnd, secondEnd, int(threeTips.size()), firstEnd}));
    EXPECT_EQ(appState->showTips, 0);
}

TEST_F(TipOfTheDay, WithTipsOnStartUpShowsTheTip)
{
    writeTips(threeTips);
    ScriptedResponder responder;
    QString tip;
    responder.answerDialog([&](Dialog &d) {
        tip = d.GetDlgItemText(tipTextId);
        return IDOK;
    });
    // The argument 0 is the start-up call, which respects showTips. The test leaves that at the
    // value a new AppState gives it, so it also depends on tips being on by default.
    showTipOfTheDay(0);
    EXPECT_EQ(tip, "First tip\n");
}

TEST_F(TipOfTheDay, AMissingFileSaysWhereItShouldBeAndChangesNoPosition)
{
    // No tips file is written in this test. 17 is neither 0 nor the end of a tip in threeTips, so
    // a reset or an advance would show.
    appState->tips = 17;
    const Shown shown = showForced();
    const QString text = platform::loadString(114);
    // Makes sure the string resource was really loaded; otherwise the comparison below could match
    // two empty texts.
    ASSERT_TRUE(text.startsWith("Tips file does not exist in the prescribed directory."));
    EXPECT_EQ(shown.tip, text + "\n\n(" + tipsPath() + ")");
    EXPECT_FALSE(shown.nextEnabled);
    EXPECT_EQ(appState->tips, 17);
}

TEST_F(TipOfTheDay, TheFileIsOpenedInTheCaseItIsSpelled)
{
    // Only "QorDock.tps" exists; a lower-cased path would miss it.
    writeTips("Only tip\n");
    // Holds just on a case-sensitive file system. On any other the lower-cased path would find the
    // file too and the test would prove nothing.
    ASSERT_FALSE(QFile::exists(tipsPath().toLower()));
    EXPECT_EQ(showForced().tip, "Only tip\n");
}

TEST_F(TipOfTheDay, AFileWithoutATipLineEndsWithNextDisabled)
{
    // An empty file, and one with a line of each skipped kind: comment, empty, space and tab. The
    // search must end after one pass instead of starting over without end.
    for (const QByteArray &contents : {QByteArray(), QByteArray("; only\n\n \n\tskipped\n")}) {
        writeTips(contents);
        appState->tips = 0;
        Shown afterNext;
        const Shown shown = showForced([&](Dialog &d) {
            d.GetDlgItem(nextTipId)->Click();   // disabled: nothing happens
            afterNext.tip = d.GetDlgItemText(tipTextId);
        });
        EXPECT_TRUE(shown.tip.contains("holds no tips")) << shown.tip.toStdString();
        EXPECT_TRUE(shown.tip.contains(tipsPath()));
        EXPECT_FALSE(shown.nextEnabled);
        EXPECT_EQ(afterNext.tip, shown.tip);
    }
}

TEST_F(TipOfTheDay, ATipsFileThatCannotBeReadIsReportedAndEnds)
{
    // A folder opens for reading here but gives no lines.
    ASSERT_TRUE(QDir().mkpath(tipsPath()));
    ScriptedResponder responder;
    // Four answers are queued although the exact number of boxes is left open, so those left over
    // must not count as a failure.
    responder.allowUnused();
    for (int i = 0; i < 4; ++i)
        responder.answerMessageBox(IDOK);
    responder.answerDialog([](Dialog &d) {
        // Next makes the dialog try the file again, so the trouble may be reported more than once;
        // every box must have the same text, caption and flags.
        d.GetDlgItem(nextTipId)->Click();
        return IDOK;
    });
    OpenTipOfTheDay(nullptr);
    const auto boxes = responder.requestsOf(ScriptedResponder::Kind::MessageBox);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(boxes.empty());
    for (const auto &box : boxes) {
        EXPECT_EQ(box.text, tipsPath());
        EXPECT_EQ(box.caption, "Trouble reading the tips file");
        EXPECT_EQ(box.flags, MB_ICONEXCLAMATION);
    }
}

TEST_F(TipOfTheDay, CloseTakesTheCheckBoxAndEscapeDoesNot)
{
    writeTips(threeTips);
    // The box starts checked, so this click clears it and Close stores 0. Shown was filled before
    // the click, which is why checked is still true below.
    const Shown shown = showForced([](Dialog &d) { d.GetDlgItem(checkBoxId)->Click(); });
    EXPECT_TRUE(shown.checked);
    EXPECT_TRUE(shown.checkEnabled);
    EXPECT_EQ(appState->showTips, 0);

    // Set back to 1 so that a cancel that wrongly stored the cleared box would show up as 0.
    appState->showTips = 1;
    ScriptedResponder responder;
    responder.answerDialog([](Dialog &d) {
        d.GetDlgItem(checkBoxId)->Click();
        d.OnCancel();
        return -1;
    });
    OpenTipOfTheDay(nullptr);
    EXPECT_EQ(appState->showTips, 1);
}

TEST_F(TipOfTheDay, NextTipKeepsWhatTheUserSetInTheCheckBox)
{
    writeTips(threeTips);
    // Starts as true, the opposite of the expected value, so the test also fails if the handler
    // never runs.
    bool checkedAfterNext = true;
    showForced([&](Dialog &d) {
        d.GetDlgItem(checkBoxId)->Click();
        d.GetDlgItem(nextTipId)->Click();
        checkedAfterNext = d.IsDlgButtonChecked(checkBoxId) == BST_CHECKED;
    });
    EXPECT_FALSE(checkedAfterNext);
    EXPECT_EQ(appState->showTips, 0);
}

TEST_F(TipOfTheDay, HeadingAndTipHaveTheirOwnFonts)
{
    writeTips(threeTips);
    QFont heading, tip, dialogFont;
    showForced([&](Dialog &d) {
        heading = d.GetDlgItem(1005)->GetFont();
        tip = d.GetDlgItem(tipTextId)->GetFont();
        dialogFont = d.dialogFont();
    });
    EXPECT_TRUE(heading.underline());
    EXPECT_FALSE(tip.underline());
    EXPECT_NE(tip, dialogFont);
}

}  // namespace
