// Message boxes and common dialogs through the prompter, answered by the scripted responder.
#include "dialog_fixtures.h"

#include "platform/ui/common_dialogs.h"
#include "platform/ui/message_box.h"
#include "tests/support/scripted_responder.h"

#include <cstring>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace dialog_test;

namespace {

TEST(ScriptedResponder, RecordsTheMessageBoxAndAnswersIt)
{
    ScriptedResponder responder;
    // The answer is queued before the call, because MessageBox takes it from the responder and
    // returns at once without a user.
    responder.answerMessageBox(IDNO);
    const int answer = MessageBox(nullptr, "Tools\nDo You Really Want To Remove This From The Bar?",
                                  "QorDock", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(answer, IDNO);
    ASSERT_EQ(responder.requests().size(), 1u);
    const ScriptedResponder::Request &asked = responder.requests()[0];
    EXPECT_EQ(asked.kind, ScriptedResponder::Kind::MessageBox);
    EXPECT_EQ(asked.text, "Tools\nDo You Really Want To Remove This From The Bar?");
    EXPECT_EQ(asked.caption, "QorDock");
    EXPECT_EQ(asked.flags, MB_YESNO | MB_ICONQUESTION);
}

TEST(ScriptedResponder, FailsWhenAskedWithoutAnAnswer)
{
    int answer = 0;
    {
        // The inner scope ends this responder before the next one is made. The unscripted box is
        // still recorded, with the caption and the MB_OK flags that AfxMessageBox supplied itself,
        // and it falls back to IDCANCEL.
        ScriptedResponder responder;
        EXPECT_NONFATAL_FAILURE(answer = AfxMessageBox("Operation cancelled.\nNo group selected."),
                                "unscripted message box");
        ASSERT_EQ(responder.requests().size(), 1u);
        EXPECT_EQ(responder.requests()[0].caption, "QorDock");
        EXPECT_EQ(responder.requests()[0].flags, MB_OK);
    }
    EXPECT_EQ(answer, IDCANCEL);
    // A leftover answer is reported when the responder is destroyed, so its whole lifetime has to
    // lie inside the checked statement.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedResponder unused;
            unused.answerMessageBox(IDOK);
        },
        "left unused");
}

TEST(ScriptedResponder, UnscriptedModalDialogFails)
{
    ScriptedResponder responder;
    Dialog dialog(dialogTemplate({}));
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = dialog.DoModal(), "unscripted modal dialog");
    EXPECT_EQ(result, IDCANCEL);
    // The handler stands in for the modal loop. EndDialog sets IDOK and the handler then returns
    // 0, yet DoModal gives IDOK, so the value passed to EndDialog wins. The failed first run was
    // recorded as well, which makes two requests.
    responder.answerDialog([](Dialog &d) {
        d.EndDialog(IDOK);
        return 0;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(responder.requestsOf(ScriptedResponder::Kind::Dialog).size(), 2u);
    EXPECT_EQ(responder.requests().back().text, "Test Dialog");
}

TEST(ScriptedResponder, RestoresThePreviousPrompter)
{
    // Compared by address: each responder installs itself when built and puts back its predecessor
    // when destroyed, so they have to be destroyed in reverse order, as nested scopes do.
    Prompter *before = &prompter();
    {
        ScriptedResponder outer;
        {
            ScriptedResponder inner;
            EXPECT_EQ(&prompter(), &inner);
        }
        EXPECT_EQ(&prompter(), &outer);
    }
    EXPECT_EQ(&prompter(), before);
}

// Label and pattern alternate between the bars. The last label ends in two spaces, which the
// parser keeps and the Qt form drops.
const QString runFilter = "Applications|*.EXE;*.COM|Batch Files|*.BAT|All Files (*.*)  |*.*|";

TEST(CommonDialogs, OpenFileNameCarriesTheRequestAndTheAnswer)
{
    ScriptedResponder responder;
    // Answers are used up in this order: the first open gets xterm with filter 3, the save is
    // cancelled, and the last open gets a path of 300 characters.
    responder.answerFile("/usr/bin/xterm", 3).cancelFile().answerFile(QString(300, 'a'));
    OPENFILENAME ofn;
    ofn.lpstrTitle = "Select A File To Run";
    ofn.lpstrFilter = runFilter;
    ofn.lpstrDefExt = "EXE";
    ofn.nMaxFile = 250;
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    EXPECT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(ofn.lpstrFile, "/usr/bin/xterm");
    EXPECT_EQ(ofn.lpstrFileTitle, "xterm");
    EXPECT_EQ(ofn.nFilterIndex, 3);
    const FileDialogRequest &asked = responder.requests()[0].file;
    EXPECT_EQ(asked.mode, FileDialogRequest::Mode::Open);
    EXPECT_EQ(asked.title, "Select A File To Run");
    EXPECT_EQ(asked.filter, runFilter);
    EXPECT_EQ(asked.defaultExtension, "EXE");
    // The three flags arrive unchanged: 0x4 + 0x800 + 0x1000 = 0x1804.
    EXPECT_EQ(asked.flags, 0x1804u);

    OPENFILENAME save;
    save.lpstrFile = "note.txt";
    EXPECT_FALSE(GetSaveFileName(&save));
    EXPECT_EQ(save.lpstrFile, "note.txt");   // untouched when cancelled
    EXPECT_EQ(responder.requests()[1].file.mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(responder.requests()[1].file.initialFile, "note.txt");

    // A path longer than the caller's buffer is refused, not cut.
    OPENFILENAME small;
    // The 300 scripted characters exceed these 250, so the call fails and leaves lpstrFile empty.
    small.nMaxFile = 250;
    EXPECT_FALSE(GetOpenFileName(&small));
    EXPECT_TRUE(small.lpstrFile.isEmpty());
}

TEST(CommonDialogs, FilterPairsAndQtFilters)
{
    const auto pairs = parseFileFilter(runFilter);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], std::make_pair(QString("Applications"), QString("*.EXE;*.COM")));
    EXPECT_EQ(pairs[2], std::make_pair(QString("All Files (*.*)  "), QString("*.*")));
    // The same list with NUL separators and a double NUL at the end. The NULs are joined on as
    // QChar because a plain string literal would end at the first one.
    EXPECT_EQ(parseFileFilter(QString("Text") + QChar(0) + "*.txt" + QChar(0) + QChar(0)).size(), 1u);
    EXPECT_EQ(parseFileFilter("Unpaired|").size(), 0u);
    const QStringList qt = qtNameFilters(runFilter);
    ASSERT_EQ(qt.size(), 3);
    // Each pattern also appears in lower case, so a case-sensitive match still finds "setup.exe".
    // In the last filter "*.*" turns into "*", since Unix names often have no dot.
    EXPECT_EQ(qt[0], "Applications (*.EXE *.exe *.COM *.com)");
    EXPECT_EQ(qt[2], "All Files (*.*) (*)");
}

TEST(CommonDialogs, ChooseFontAndColour)
{
    LOGFONT chosen;
    chosen.lfHeight = -14;
    chosen.lfWeight = FW_BOLD;
    std::strcpy(chosen.lfFaceName, "Courier New");
    ScriptedResponder responder;
    // Used in order by two ChooseFont calls, the second of them cancelled, and one ChooseColor
    // call.
    responder.answerFont(chosen, RGB(255, 0, 0)).cancelFont().answerColor(RGB(1, 2, 3));

    LOGFONT font;
    font.lfHeight = -11;
    std::strcpy(font.lfFaceName, "MS Sans Serif");
    CHOOSEFONT cf;
    cf.lpLogFont = &font;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    EXPECT_TRUE(ChooseFont(&cf));
    EXPECT_EQ(font, chosen);
    EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));
    // The request keeps the height as it was when asked. By now the answer has been written
    // through lpLogFont, so font itself holds -14.
    EXPECT_EQ(responder.requests()[0].font.logFont.lfHeight, -11);

    // A copy to compare with, since a cancelled dialog must leave the caller's font as it was.
    LOGFONT kept = font;
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_EQ(font, kept);

    CHOOSECOLOR cc;
    EXPECT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
}

}  // namespace
