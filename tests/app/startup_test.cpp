// Start-up as a user meets it: the questions of a first start and when they come, the data
// path dialog, the command-line switch, the activation hot key, the logon-shell test, the
// defaults, and leaving through the bar's close box.
#include "app/app_state.h"
#include "app/bar_app.h"
#include "app/default_fonts.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/gdi/bitmap.h"
#include "platform/res/resource_script.h"
#include "platform/shell/opener_recording.h"
#include "platform/ui/hot_key_service.h"
#include "platform/ui/window.h"
#include "tests/app/app_test_support.h"
#include "tests/support/recording_hot_keys.h"

#include <QApplication>
#include <QFile>
#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using namespace apptest;

namespace {

// Notes whether the bar was on the screen when each message box came up.
class WatchingResponder : public ScriptedResponder {
public:
    // The visibility is noted before the scripted answer is given, so entry i in barShownAtBox
    // belongs to the i-th message box, counted over the whole test.
    int messageBox(const MessageBoxRequest &request) override
    {
        barShownAtBox.push_back(barShown());
        return ScriptedResponder::messageBox(request);
    }
    static bool barShown()
    {
        // Boxes can come up before there is a bar, so both pointers are checked in turn, and a
        // missing one counts as not shown.
        return appState && appState->barWindow && appState->barWindow->IsWindowVisible();
    }
    std::vector<bool> barShownAtBox;
};

// A visible top-level window of the splash picture's size (278 x 188 and its frame).
bool splashOnScreen()
{
    // The splash is recognised by its outer size alone, 286 x 196 with the frame, so another
    // visible window of exactly that size would count as well.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->frameGeometry().size() == QSize(278 + 8, 188 + 8))
            return true;
    return false;
}

// Fixture that runs a real BarApp against recorded or scripted surroundings. A test first stores
// settings and queues its answers, then calls start(), because the questions come up inside
// InitInstance. Members are destroyed in reverse order, so app goes while responder, env and
// hotKeys still exist.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearRegistryProblems();
        resetGlobals();
        // Companion programs are only written down here, not launched. The lambda holds a pointer
        // to the fixture, which is why TearDown replaces it with an empty one.
        BarApp::setCompanionStarter([this](const QString &program) { companions << program; });
    }
    void TearDown() override
    {
        if (appState) {
            // The loop ends only because destroying a bar takes it out of appState->bars; a bar
            // that stayed in the list would keep it going for ever.
            while (!appState->bars.empty())
                appState->bars.back()->DestroyWindow();
        }
        // Tests that start several times in a loop have already called ExitInstance on their last
        // app, so it runs a second time here and has to bear that.
        if (app)
            app->ExitInstance();
        BarApp::setCompanionStarter({});
        // Events still waiting are delivered before appState is deleted, since their handlers may
        // look at it.
        QCoreApplication::processEvents();
        delete appState;
        // The null matters: barShown() and the check at the top of TearDown both take a non-null
        // appState as a living one.
        appState = nullptr;
    }
    // Every start ends with the tip of the day while tips are on; it is closed with Close and
    // noted with what came before it.
    void start(const QString &commandLine = {})
    {
        // The tip dialog runs inside InitInstance, so its answer has to be queued beforehand. It
        // goes in after the test's own answers, which matches the order of the questions, as the
        // tip comes last.
        if (expectTip)
            responder.answerDialog([this](Dialog &dialog) {
                ++tipsShown;
                // The text and the state of the bar are copied now, because the dialog is gone by
                // the time the test can check them.
                shownTip = dialog.GetDlgItemText(1004);
                boxesBeforeTip = responder.requestsOf(ScriptedResponder::Kind::MessageBox).size();
                barShownAtTip = WatchingResponder::barShown();
                barReadyAtTip = bar()->Ready;
                dialog.GetDlgItem(IDOK)->Click();
                return IDOK;
            });
        // On a second start the new BarApp is built before the assignment destroys the old one. A
        // test that starts twice therefore calls ExitInstance on the old app first.
        app = std::make_unique<BarApp>(commandLine);
        EXPECT_TRUE(app->InitInstance());
    }
    // A settings key that knows the data folder, so that nothing is asked at start-up.
    void settledUser() { setUserString("NotesPath", (env.home() + "/data/").toUtf8()); }
    // Answers the data path dialog with folder, noting whether the bar was shown then.
    void answerDataPath(const QString &folder)
    {
        // The folder is captured by value because the lambda runs later, during start(), when the
        // caller's temporary string no longer exists.
        responder.answerDialog([this, folder](Dialog &dialog) {
            barShownAtDialog = WatchingResponder::barShown();
            splashAtDialog = splashOnScreen();
            dialog.SetDlgItemText(1372, folder);
            // The dialog's own OnOK is run, so its handling of the typed folder is tested too, not
            // just the returned IDOK.
            dialog.OnOK();
            return IDOK;
        });
    }
    // Valid only after start() has created appState. Once the bar has been closed it returns null.
    BarWindow *bar() const { return appState->barWindow; }

    RecordingHotKeys hotKeys;
    TempEnv env;
    WatchingResponder responder;
    std::unique_ptr<BarApp> app;
    QStringList companions;
    RecordingOpener opened;
    // This and the flags below begin with the value a test does not expect, so a dialog that never
    // came up makes the test fail instead of passing unnoticed.
    bool barShownAtDialog = true;
    bool splashAtDialog = false;
    // Set to false by a test that switches tips off; start() then queues no answer for a tip
    // dialog.
    bool expectTip = true;
    int tipsShown = 0;
    QString shownTip;
    size_t boxesBeforeTip = 0;
    bool barShownAtTip = false;
    bool barReadyAtTip = false;
};

// Where the tip after `tip` begins in the tips file beside the program.
int positionAfter(const QString &tip)
{
    QFile file(appState->programDir + "QorDock.tps");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    const qsizetype at = text.indexOf(tip.toUtf8());
    // The position is a byte offset, hence the UTF-8 size and not the count of characters: a tip
    // of 24 bytes found at 100 gives 124. The first match counts, and -1 means the tip was not
    // found or the file could not be read.
    return at < 0 ? -1 : int(at + tip.toUtf8().size());
}

TEST_F(StartUp, AFirstStartTellsTheUserThenAsksTheSetupQuestionOnceTheBarIsShown)
{
    // The answers are queued in the order the questions come: the notice about missing settings,
    // the data path, then the setup question, here answered with No.
    responder.answerMessageBox(IDOK);
    answerDataPath(env.home() + "/data");
    responder.answerMessageBox(IDNO);
    start();

    const auto boxes = responder.requestsOf(ScriptedResponder::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].text.startsWith("QorDock's settings were not found."));
    EXPECT_EQ(boxes[0].caption, "QorDock");
    // Only the icon bits are compared here, so the choice of buttons is left open. The setup
    // question below is checked with its full flags.
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    EXPECT_EQ(boxes[1].text, ::loadString(49));
    EXPECT_TRUE(boxes[1].text.startsWith("There are a few things you might want to\ndo right away"));
    EXPECT_EQ(boxes[1].caption, "QorDock Setup");
    EXPECT_EQ(boxes[1].flags, UINT(MB_ICONINFORMATION | MB_YESNO));
    // The notice comes before the bar is on the screen and the setup question after it.
    EXPECT_EQ(responder.barShownAtBox, (std::vector<bool>{false, true}));
    EXPECT_FALSE(barShownAtDialog);
    // Last comes the tip of the day, once, after the setup question, on the finished bar.
    EXPECT_EQ(tipsShown, 1);
    EXPECT_EQ(boxesBeforeTip, 2u);
    EXPECT_TRUE(barShownAtTip);
    EXPECT_TRUE(barReadyAtTip);
    EXPECT_TRUE(shownTip.startsWith("Press Alt+Ctrl+R")) << shownTip.toStdString();
    // The tip is the last request of all, so nothing else is asked after it.
    EXPECT_EQ(responder.requests().back().kind, ScriptedResponder::Kind::Dialog);
    EXPECT_EQ(responder.requests().back().text, "Tip of the Day");

    EXPECT_TRUE(firstRun);
    EXPECT_FALSE(settingsLoaded);
    // The folder was typed without a slash at its end; the stored path has one.
    EXPECT_EQ(appState->dataPath, env.home() + "/data/");
    // The answer No must not open the help book.
    EXPECT_TRUE(opened.calls().empty());
    EXPECT_TRUE(bar()->IsWindowVisible());
    EXPECT_EQ(bar()->GetWindowText(), "QorDock Pro V2.1");
    EXPECT_TRUE(bar()->Ready);
    // No settings are written until something is changed or the bar is closed.
    EXPECT_FALSE(userKeyExists());
}

TEST_F(StartUp, AnsweringYesOpensTheHelpBookAtContext181)
{
    responder.answerMessageBox(IDOK);
    answerDataPath(env.home() + "/data/");
    responder.answerMessageBox(IDYES);
    start();
    ASSERT_EQ(opened.calls().size(), 1u);
    EXPECT_EQ(opened.calls()[0].kind, OpenerCall::Uri);
    // The target is a file address with the context number as its fragment, so the browser goes to
    // that entry of the book.
    EXPECT_EQ(opened.calls()[0].target,
              QUrl::fromLocalFile(appState->programDir + "help/index.html").toString() + "#context-181");
}

TEST_F(StartUp, SettingsWithoutADataPathAskForItBeforeTheBarIsShown)
{
    // This one value does two jobs. It makes the settings exist without a NotesPath, so the start
    // is no first run but must still ask for the folder, and it puts the tip search at byte 3, in
    // the middle of a line.
    setUserDword("Tips", 3);
    answerDataPath(env.home() + "/notes");
    start();
    EXPECT_TRUE(responder.requestsOf(ScriptedResponder::Kind::MessageBox).empty());
    const auto dialogs = responder.requestsOf(ScriptedResponder::Kind::Dialog);
    // The first dialog is the data path, the second the tip.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].text, "Tip of the Day");
    EXPECT_FALSE(barShownAtDialog);
    // The splash is still up while the folder is asked for and must be gone once the start is
    // finished.
    EXPECT_TRUE(splashAtDialog);
    EXPECT_FALSE(splashOnScreen());
    EXPECT_TRUE(settingsLoaded);
    EXPECT_FALSE(firstRun);
    // The stored position is where the search for the tip begins, even inside a line; it
    // moved on past the tip shown.
    EXPECT_EQ(shownTip, "orDock tips of the day.\n");
    EXPECT_EQ(appState->tips, positionAfter(shownTip));
    EXPECT_EQ(appState->dataPath, env.home() + "/notes/");
}

TEST_F(StartUp, SettingsWithADataPathAskNothingButShowTheTip)
{
    settledUser();
    start();
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].text, "Tip of the Day");
    EXPECT_EQ(tipsShown, 1);
    EXPECT_EQ(appState->showTips, 1);
    EXPECT_TRUE(bar()->IsWindowVisible());
    EXPECT_EQ(bar()->GetWindowText(), "QorDock Pro V2.1");
}

TEST_F(StartUp, TheSavedRectangleIsWhereTheBarAppears)
{
    settledUser();
    // The rectangle is stored as the raw bytes of a RECT in the order left, top, right, bottom, so
    // this bar is 100 wide and 300 high.
    setUserValue("MainRect", REG_BINARY, bytesOf(RECT{20, 30, 120, 330}));
    start();
    RECT rect;
    bar()->GetWindowRect(&rect);
    EXPECT_EQ(rect, (RECT{20, 30, 120, 330}));
}

TEST_F(StartUp, SettingsWithoutARectangleLeaveTheBarWhereItWas)
{
    settledUser();
    start();
    RECT rect;
    bar()->GetWindowRect(&rect);
    // Only the size is fixed by this test, not the position.
    EXPECT_EQ(rect.Width(), 100);
    EXPECT_EQ(rect.Height(), 100);
}

TEST(MonoSwitch, IsTheWordInSmallOrCapitalLettersAnywhere)
{
    // The word is looked for anywhere in the line, so /opt/monolith switches it on as well. Only
    // all small or all capital letters count: Mono and mOnO do not.
    const std::pair<const char *, BOOL> cases[] = {
        {"mono", 1}, {"/mono", 1}, {"MONO", 1}, {"-x /opt/monolith", 1}, {"Mono", 0},
        {"mOnO", 0}, {"", 0}, {"/color", 0},
    };
    for (const auto &[text, mono] : cases)
        EXPECT_EQ(commandLineSelectsMono(text), mono) << text;
}

TEST_F(StartUp, MonoMakesTheGraphsBlackAndWhiteAndTheToolsWhite)
{
    struct Case {
        const char *commandLine;
        BOOL mono;
        COLORREF graph, alert, toolBackground;
    };
    // Mono gives black graphs with white alerts; otherwise they are blue and red. COLOR_BTNFACE +
    // 1 is the Windows way to name a system colour where a brush is expected, so
    // toolWindowBackground holds either such a number or a plain colour.
    const Case cases[] = {
        {"/mono", 1, RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255)},
        {"Mono", 0, RGB(0, 0, 255), RGB(255, 0, 0), COLOR_BTNFACE + 1},
    };
    settledUser();
    for (const Case &c : cases) {
        // The globals are not reset between the rounds, so the second one also shows that mono
        // does not carry over from the start before.
        start(c.commandLine);
        EXPECT_EQ(appState->mono, c.mono) << c.commandLine;
        EXPECT_EQ(appState->graphBrush->color(), c.graph) << c.commandLine;
        EXPECT_EQ(appState->graphAlertBrush->color(), c.alert) << c.commandLine;
        EXPECT_EQ(appState->toolWindowBackground, c.toolBackground) << c.commandLine;
        while (!appState->bars.empty())
            appState->bars.back()->DestroyWindow();
        app->ExitInstance();
    }
}

TEST_F(StartUp, TheDefaultsBeforeAnyValueIsRead)
{
    settledUser();
    start();
    const AppState &s = *appState;
    // These are the defaults for existing settings that lack the values. A first run differs: it
    // ends up with AutoSize 0 and ShowTitles 2, as the closing test below shows.
    EXPECT_EQ(s.autoSize, 2);
    EXPECT_EQ(s.isTopMost, 1);
    EXPECT_TRUE(bar()->IsTopMost());
    EXPECT_EQ(s.dateFormat, 1);
    EXPECT_EQ(s.showTitles, 0);
    EXPECT_EQ(s.titleHeight, 0);
    EXPECT_EQ(s.iconPixels, 32);
    // A cell is the 32-pixel icon plus 2, and the iconized bar is one cell wide and two high: 34 x
    // 68.
    EXPECT_EQ(s.cellWidth, 34);
    EXPECT_EQ(s.cellHeight, 34);
    EXPECT_EQ(s.iconizedRect, (RECT{0, 0, 34, 68}));
    // Nothing stored: the tips start at the top, and the start-up tip moved them on by one.
    EXPECT_EQ(s.tips, positionAfter(shownTip));
    EXPECT_EQ(s.showTips, 1);
    EXPECT_EQ(s.confirmExit, 1);
    EXPECT_EQ(s.trackApps, 1);
    EXPECT_EQ(s.memToolIsGraph, 1);
    EXPECT_EQ(s.resWarningArmed, 1);
    EXPECT_EQ(hotModifierKey, 0x110);
    // 0x52 is the key code of the letter R, so hotKey and hotText must be changed together.
    EXPECT_EQ(hotKey, 0x52u);
    EXPECT_STREQ(hotText, "Alt+Ctrl+R");
    // An assertion, not an expectation, because the next lines follow the pointer.
    ASSERT_TRUE(s.configItem);
    EXPECT_EQ(s.configItem->TheApp, "QORCONFIG");
    EXPECT_EQ(s.configItem->Name, "CONFIG");
    EXPECT_TRUE(s.programDir.endsWith('/'));
    // Exactly one companion is started, by its full path. The path is simply joined on, which
    // relies on the slash at the end of programDir.
    EXPECT_EQ(companions, QStringList{s.programDir + "miniqor"});
    EXPECT_FALSE(s.userName.isEmpty());
    EXPECT_TRUE(s.largeFontObj && s.tabFontObj && s.oemFontObj);
    EXPECT_FALSE(s.defaultIcon.isNull());
    ASSERT_TRUE(pageBitmap);
    EXPECT_FALSE(pageBitmap->isNull());
    EXPECT_EQ(s.shellRegistered, 0);
}

// The icons are drawn while the start-up goes on; each must still be its resource's picture
// by the time it is used, and the bar's window must carry its own.
TEST_F(StartUp, TheStartUpIconsAreThePicturesOfTheirResources)
{
    settledUser();
    start();
    const struct {
        const char *what;
        QImage image;
        ResId id;
    } cases[] = {
        {"bar icon", barIcon, ResId::of(QStringLiteral("A"))},
        {"note window icon", appState->noteWindowIcon, ResId::of(1434)},
        {"default item icon", appState->defaultIcon, ResId::of(QStringLiteral("DEFAULTICON"))},
    };
    for (const auto &c : cases) {
        // The expected picture is decoded here from the resource itself, apart from the start-up
        // code, so an icon that was mixed up or left unfinished shows as a difference.
        const QImage expected = QImage::fromData(pictureBytes(QStringLiteral("ICON"), c.id));
        // Without this check two null images would compare equal and the test would pass with no
        // picture at all.
        ASSERT_FALSE(expected.isNull()) << c.what;
        EXPECT_EQ(c.image, expected) << c.what;
    }
    EXPECT_FALSE(bar()->widget()->windowIcon().isNull());
}

TEST_F(StartUp, TipsSwitchedOffShowNothingButStillMoveOnByOneTip)
{
    struct Case {
        const char *what;
        // A negative value is a marker, replaced in the loop by the byte offset of the second tip.
        // The offset is looked up so that the case survives edits to the tips file.
        int storedTips;
        const char *tip;   // the tip whose end is the new position
    };
    const Case cases[] = {
        {"from the top", 0, "Press Alt+Ctrl+R"},
        {"from the second tip", -1, "Drag a program"},
        {"beyond the end", 1 << 30, "Press Alt+Ctrl+R"},
    };
    expectTip = false;
    settledUser();
    setUserDword("ShowTips", 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from fresh globals; otherwise the position left by the previous round
        // could decide the result instead of the stored one.
        resetGlobals();
        int stored = c.storedTips;
        if (stored < 0) {
            // The path is built from QD_BIN_DIR because this round's start, which fills in
            // programDir, has not happened yet.
            QFile file(QStringLiteral(QD_BIN_DIR) + "/QorDock.tps");
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            stored = int(file.readAll().indexOf("Drag a program"));
        }
        setUserDword("Tips", uint32_t(stored));
        start();
        EXPECT_EQ(tipsShown, 0);
        EXPECT_TRUE(responder.requests().empty());
        EXPECT_EQ(appState->showTips, 0);
        QFile file(appState->programDir + "QorDock.tps");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const qsizetype at = text.indexOf(c.tip);
        ASSERT_GE(at, 0);
        // The new position is the byte after the newline that ends the tip's line, which is where
        // the next line begins.
        EXPECT_EQ(appState->tips, int(text.indexOf('\n', at) + 1));
        while (!appState->bars.empty())
            appState->bars.back()->DestroyWindow();
        app->ExitInstance();
    }
}

TEST_F(StartUp, StoredTopMostOffLeavesTheBarNormal)
{
    settledUser();
    setUserDword("IsTopMost", 0);
    start();
    EXPECT_FALSE(bar()->IsTopMost());
}

TEST_F(StartUp, TheLogonShellTestSetsBothFlags)
{
    settledUser();
    // The machine-wide settings are written as a registry text file before the start, because the
    // shell test is made while the program starts. The doubled backslashes stand for single ones
    // in the file.
    env.writeFile("xdg/qordock/machine.reg",
                  "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\"
                  "Winlogon]\n\"Shell\"=\"QORHOST.EXE\"\n");
    start();
    EXPECT_EQ(appState->shellRegistered, 1);
    EXPECT_EQ(appState->runningAsShell, 1);
}

TEST_F(StartUp, TheStoredActivationKeyIsGivenToTheBar)
{
    RecordingHotKeyService keys;
    // The recording service is in place only during start(). It is a local object, so the previous
    // service has to be back before the test ends and TearDown closes the bar.
    HotKeyService *previous = setHotKeyService(&keys);
    settledUser();
    setUserDword("HotModifierKey", HOTKEY_SHIFT | HOTKEY_CTRL, 2);
    setUserDword("HotKey", 0x70);
    start();
    setHotKeyService(previous);
    bool found = false;
    // Other keys or windows may be registered too, so only an entry for this bar with the stored
    // key counts.
    for (const auto &r : keys.registrations())
        if (r.window == bar() && r.vk == 0x70) {
            found = true;
            // The settings hold HOTKEY_ flags while the registration takes MOD_ flags, so this
            // checks the translation between the two.
            EXPECT_EQ(r.modifiers, MOD_SHIFT | MOD_CONTROL);
        }
    EXPECT_TRUE(found);
}

// Stands for a system on which every hot key is already taken: registering always fails, while
// unregistering reports success.
class RefusingHotKeys : public HotKeyService {
public:
    bool registerHotKey(Window *, int, UINT, UINT) override { return false; }
    bool unregisterHotKey(Window *, int) override { return true; }
};

TEST_F(StartUp, AnActivationKeyThatCannotBeHadIsReportedAndStartUpGoesOn)
{
    RefusingHotKeys keys;
    HotKeyService *previous = setHotKeyService(&keys);
    settledUser();
    // The answer is for the failure message. With the data path settled, it must be the only
    // message box.
    responder.answerMessageBox(IDOK);
    start();
    setHotKeyService(previous);
    const auto boxes = responder.requestsOf(ScriptedResponder::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Setting HotKey Failed.");
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, UINT(MB_ICONSTOP));
    EXPECT_TRUE(bar()->IsWindowVisible());
}

TEST_F(StartUp, ClosingTheBarSavesEverythingAndEndsTheProgram)
{
    responder.answerMessageBox(IDOK);
    answerDataPath(env.home() + "/data");
    responder.answerMessageBox(IDNO);
    start();
    // Nothing may be stored yet; only then do the values found further down prove that closing
    // wrote them.
    ASSERT_FALSE(userKeyExists());
    RECT closedAt;
    // Taken before closing, because the window no longer exists afterwards.
    bar()->GetWindowRect(&closedAt);

    bool timedOut = false;
    // Guards the exec() below: if the close does not end the event loop, the timer does so after
    // five seconds with code 99, and the test fails instead of hanging.
    QTimer::singleShot(5000, [&] {
        timedOut = true;
        QCoreApplication::exit(99);
    });
    // Closing asks first; Yes goes on.
    responder.answerMessageBox(IDYES);
    // SendMessage returns only after the close has been handled, including the question, so the
    // checks can follow at once.
    bar()->SendMessage(WM_CLOSE);
    EXPECT_EQ(responder.requests().back().text, "Do you really want to exit QorDock?");
    EXPECT_EQ(appState->barWindow, nullptr);
    // Code 0 must come from the program's own exit, as the timer would give 99.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);

    ASSERT_TRUE(userKeyExists());
    EXPECT_EQ(userValue("NotesPath")->data, (env.home() + "/data/").toUtf8());
    EXPECT_EQ(userValue("MainRect")->data, bytesOf(closedAt));
    EXPECT_EQ(userValue("ConfigTool")->data, dwordBytes(1));
    // The first-run options were kept: titles in bubbles, vertical sizing.
    EXPECT_EQ(userValue("ShowTitles")->data, dwordBytes(2));
    EXPECT_EQ(userValue("AutoSize")->data, dwordBytes(0));

    // The next start finds them and asks nothing.
    while (!appState->bars.empty())
        appState->bars.back()->DestroyWindow();
    // The second start runs in the same process, so the first app is shut down and the globals are
    // reset. What the new start knows must then come from the stored settings.
    app->ExitInstance();
    resetGlobals();
    start();
    // Still only the first start's two questions and the close question.
    EXPECT_EQ(responder.requestsOf(ScriptedResponder::Kind::MessageBox).size(), 3u);
    EXPECT_TRUE(settingsLoaded);
    EXPECT_FALSE(firstRun);
    RECT rect;
    bar()->GetWindowRect(&rect);
    // Together with the stored MainRect above, this checks the round trip: the rectangle saved on
    // closing is the one the next start uses.
    EXPECT_EQ(rect, closedAt);
}

TEST(DefaultFonts, AreTheClassicSeven)
{
    // A bare AppState is enough here; neither an app nor a bar has to be started.
    AppState state;
    makeDefaultFonts(state);
    struct Case {
        const char *what;
        // A reference into state, so the table checks the fonts in place and not copies of them.
        const LOGFONT &font;
        LONG height, weight, escapement;
        BYTE charSet, pitchAndFamily;
        const char *face;
    };
    const Case cases[] = {
        {"large", state.largeFont, 18, 700, 0, 0, 0x12, "Times New Roman"},
        {"small", state.smallFont, 14, 0, 0, 0, 0x12, "Times New Roman"},
        {"notes", state.notesFont, 18, 0, 0, 0, 0x12, "Times New Roman"},
        {"title", state.titleFont, 12, 0, 0, 0, 0x22, "Arial"},
        {"tab", state.tabFont, 12, 1, 900, 0, 0x22, "Arial"},
        {"fixed", state.fixedFont, 14, 0, 0, 0, 0x11, "Courier New"},
        {"oem", state.oemFont, 18, 0, 0, 255, 0x11, "Times New Roman"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.font.lfHeight, c.height);
        EXPECT_EQ(c.font.lfWidth, 0);
        EXPECT_EQ(c.font.lfWeight, c.weight);
        EXPECT_EQ(c.font.lfEscapement, c.escapement);
        // Orientation has to equal escapement, so that the letters turn together with their line.
        EXPECT_EQ(c.font.lfOrientation, c.escapement);
        EXPECT_EQ(c.font.lfCharSet, c.charSet);
        EXPECT_EQ(c.font.lfPitchAndFamily, c.pitchAndFamily);
        EXPECT_EQ(c.font.lfQuality, 2);
        // The fields are combined with OR, so the result is 0 only if each of them is 0.
        EXPECT_EQ(c.font.lfItalic | c.font.lfUnderline | c.font.lfStrikeOut, 0);
        EXPECT_EQ(c.font.lfOutPrecision | c.font.lfClipPrecision, 0);
        EXPECT_STREQ(c.font.lfFaceName, c.face);
        // Nothing of a longer face is left behind a shorter one.
        for (size_t i = std::strlen(c.face); i < sizeof c.font.lfFaceName; ++i)
            EXPECT_EQ(c.font.lfFaceName[i], 0) << i;
    }
    for (auto *object : {&state.largeFontObj, &state.smallFontObj, &state.titleFontObj,
                         &state.notesFontObj, &state.tabFontObj, &state.fixedFontObj,
                         &state.oemFontObj}) {
        ASSERT_TRUE(*object);
        EXPECT_FALSE((*object)->isNull());
    }
    // The tab font is the turned one, so it also shows that the angle reaches the font object
    // unchanged.
    EXPECT_EQ(state.tabFontObj->logFont(), state.tabFont);
}

}  // namespace
