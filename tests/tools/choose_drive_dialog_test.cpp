// Choose A Drive: the drive table's letters as "[-c-]" lines; OK or a double click gives the
// letter of the selected line.
#include "tests/tools/drive_fixture.h"

#include "platform/ui/control.h"
#include "tests/support/scripted_responder.h"
#include "tools/choose_drive_dialog.h"

#include <QListWidget>
#include <QTest>

using namespace platform;

namespace {

using ChooseADriveTest = DriveFixture;

QStringList lines(Control *list)
{
    QStringList out;
    for (int i = 0; i < list->GetCount(); ++i)
        out << list->GetText(i);
    return out;
}

TEST_F(ChooseADriveTest, ListsTheDrivesAndOkGivesTheSelectedLetter)
{
    ScriptedResponder responder;
    QStringList shown;
    responder.answerDialog([&](Dialog &d) {
        Control *list = d.GetDlgItem(1376);
        shown = lines(list);
        // Starting at -1 searches from the first line. The entry is in lower case, and
        // ChooseADrive() gives the letter in upper case.
        list->SetCurSel(list->FindStringExact(-1, "[-e-]"));
        d.GetDlgItem(IDOK)->Click();
        return -1;
    });
    EXPECT_EQ(ChooseADrive(mainBar), "E");
    EXPECT_EQ(responder.requestsOf(ScriptedResponder::Kind::Dialog).front().text, "Choose A Drive");
    EXPECT_EQ(shown, (QStringList{"[-c-]", "[-d-]", "[-e-]", "[-f-]"}));
}

TEST_F(ChooseADriveTest, ADoubleClickActsAsOk)
{
    ScriptedResponder responder;
    responder.answerDialog([&](Dialog &d) {
        auto *list = qobject_cast<QListWidget *>(d.GetDlgItem(1376)->widget());
        // ASSERT cannot be used in a lambda that returns a value, so the null case is reported
        // here and left by the return below.
        EXPECT_NE(list, nullptr);
        if (!list)
            return IDCANCEL;
        // Item 1 is the second line, "[-d-]", hence the "D" expected at the end. The events go to
        // the viewport, which is where a QListWidget takes its mouse input.
        const QRect rect = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_TRUE(d.hasEnded());
        // The dialog has already ended with OK, so this IDCANCEL does not change the result.
        return IDCANCEL;
    });
    EXPECT_EQ(ChooseADrive(mainBar), "D");
}

TEST_F(ChooseADriveTest, CancelOrNoSelectionGivesNothing)
{
    // The two scripts are used in order: first Cancel with a line selected, then OK with none.
    // Both must give an empty string.
    ScriptedResponder responder;
    responder.answerDialog([](Dialog &d) {
        d.GetDlgItem(1376)->SetCurSel(0);
        d.GetDlgItem(IDCANCEL)->Click();
        return -1;
    });
    responder.answerDialog([](Dialog &d) {
        d.GetDlgItem(IDOK)->Click();
        return -1;
    });
    EXPECT_EQ(ChooseADrive(mainBar), "");
    EXPECT_EQ(ChooseADrive(mainBar), "");
}

TEST(DriveListEntry, TheLetterIsTheThirdCharacterOfALongEnoughEntry)
{
    EXPECT_EQ(driveLetterOfEntry("[-c-]"), "C");
    EXPECT_EQ(driveLetterOfEntry("[-D-]"), "D");
    // The letter is there as the third character, but three characters are too few for an entry,
    // so the result is empty.
    EXPECT_EQ(driveLetterOfEntry("[-c"), "");
    EXPECT_EQ(driveLetterOfEntry(""), "");
}

}  // namespace
