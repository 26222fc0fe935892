// The one classic look: menus, message boxes and the controls of dialogs drawn in the 3-D
// style and grey scheme of the bar's own frames; message boxes with our own caption and the
// classic keys.
#include "platform/ui/application.h"
#include "platform/ui/classic_style.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/prompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <functional>

using namespace platform;

namespace {

// qRgb sets alpha to 255, as pixel() does for the RGB32 pictures below, so the two compare equal
// as plain numbers.
QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

class ClassicLook : public ::testing::Test {
protected:
    void SetUp() override { applyClassicLook(qApp); }
    // Hooks set by the tests refer to their locals, so none may outlive the test, even one that
    // stopped early.
    void TearDown() override { Dialog::setModalHook({}); }

    // A menu as the bar shows one, drawn off screen.
    QImage menuPicture()
    {
        QMenu menu;
        menu.addAction("Properties...");
        menu.addSeparator();
        menu.addAction("Cancel");
        // The menu is never shown, so it has to be given its size before it is drawn.
        menu.adjustSize();
        return menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Runs a message box; the handler sees the shown box, may act on it, and gives an answer
    // when it ended nothing.
    int runBox(const QString &text, const QString &caption, UINT flags, std::function<void(Dialog &)> act)
    {
        // The hook is called in place of the modal loop, with the box already built. The -1 is no
        // button's id, so it cannot be mistaken for a real answer.
        Dialog::setModalHook([&](Dialog &d) {
            act(d);
            return -1;
        });
        MessageBoxRequest request;
        request.text = text;
        request.caption = caption;
        request.flags = flags;
        const int answer = showMessageBoxDialog(request);
        // Cleared at once, since the hook refers to act, a parameter of this call.
        Dialog::setModalHook({});
        return answer;
    }
};

// Sends both halves of a keystroke to the same widget, so the target must still exist after the
// press, even when that press ended the box.
void press(QWidget *target, int key, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

QImage picture(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

TEST_F(ClassicLook, MenusAreGreyWithARaisedDoubleEdge)
{
    const QImage m = menuPicture();
    ASSERT_GT(m.width(), 10);
    EXPECT_EQ(m.pixel(m.width() / 2, m.height() / 2 + 1) , rgb(192, 192, 192)) << "the face";
    // The edge has two rings. Going inward at the bottom right it is black and then dark grey; at
    // the top left it is face grey and then white.
    EXPECT_EQ(m.pixel(m.width() - 1, m.height() - 1), rgb(0, 0, 0)) << "outer shadow";
    EXPECT_EQ(m.pixel(m.width() - 2, m.height() - 2), rgb(128, 128, 128)) << "inner shadow";
    EXPECT_EQ(m.pixel(1, 1), rgb(255, 255, 255)) << "inner highlight";
    EXPECT_EQ(m.pixel(0, m.height() / 2), rgb(192, 192, 192)) << "outer light";
}

TEST_F(ClassicLook, MessageBoxesHaveOurCaptionFrameAndClassicButtons)
{
    QImage box, yes, no;
    QString title;
    bool frameless = false, focusOnDefault = false;
    QString yesText;
    // Pictures and texts are taken inside the handler, while the box and its buttons still exist.
    // Clicking No at the end closes the box, so the handler's -1 is not needed.
    runBox("Do you really want to exit QorDock?", "QorDock", MB_YESNO | MB_ICONQUESTION, [&](Dialog &d) {
        box = picture(d.widget());
        title = d.GetWindowText();
        frameless = d.widget()->windowFlags() & Qt::FramelessWindowHint;
        yes = picture(d.GetDlgItem(IDYES)->widget());
        no = picture(d.GetDlgItem(IDNO)->widget());
        yesText = d.GetDlgItem(IDYES)->GetWindowText();
        // Yes is the first button and no MB_DEFBUTTON flag is given, so it has the focus from the
        // start.
        focusOnDefault = d.widget()->focusWidget() == d.GetDlgItem(IDYES)->widget();
        d.GetDlgItem(IDNO)->Click();
    });
    EXPECT_EQ(title, "QorDock");
    EXPECT_TRUE(frameless) << "the window manager draws no title bar of its own";
    EXPECT_EQ(yesText, "&Yes");
    EXPECT_TRUE(focusOnDefault);
    ASSERT_GT(box.width(), 100);
    // The frame of the bar's own windows: two raised rings, then the caption strip.
    EXPECT_EQ(box.pixel(0, 0), rgb(223, 223, 223));
    EXPECT_EQ(box.pixel(box.width() - 1, box.height() - 1), rgb(0, 0, 0));
    EXPECT_EQ(box.pixel(1, 1), rgb(255, 255, 255));
    EXPECT_EQ(box.pixel(box.width() - 2, box.height() - 2), rgb(128, 128, 128));
    // A point inside the strip, close to its right end and away from the title text. Navy is an
    // active caption and grey an inactive one; both are accepted because a test cannot count on
    // its box being activated.
    const QRgb caption = box.pixel(box.width() - 6, 10);
    EXPECT_TRUE(caption == rgb(0, 0, 128) || caption == rgb(128, 128, 128)) << std::hex << caption;
    // Just inside the frame at the bottom left, where the grey face shows.
    EXPECT_EQ(box.pixel(5, box.height() - 6), rgb(192, 192, 192));
    // Classic push buttons: square, black at the bottom right, white at the top left of a plain one.
    EXPECT_EQ(no.pixel(no.width() - 1, no.height() - 1), rgb(0, 0, 0));
    EXPECT_EQ(no.pixel(0, 0), rgb(255, 255, 255));
    EXPECT_EQ(no.pixel(no.width() / 2, 3), rgb(192, 192, 192));
    // The default button is not checked at its top left, where it need not look like a plain one.
    EXPECT_EQ(yes.pixel(yes.width() - 1, yes.height() - 1), rgb(0, 0, 0));
}

TEST_F(ClassicLook, MessageBoxKeysAnswerAsOnTheClassicDesktop)
{
    // One keystroke in one kind of box. The flags choose the buttons and which of them is the
    // default, and text is what the key would type, empty for keys that type nothing.
    struct Case {
        const char *what;
        UINT flags;
        int key;
        const char *text;
        int answer;   // 0: the box stays
    };
    // Enter takes the default button, which MB_DEFBUTTON2 and MB_DEFBUTTON3 move along the row.
    // Esc answers Cancel where there is one and OK where that is the sole button; with Yes and No
    // alone it does nothing. A letter works without Alt.
    const Case cases[] = {
        {"Enter on Yes", MB_YESNO, Qt::Key_Return, "", IDYES},
        {"Enter, No the default", MB_YESNO | MB_DEFBUTTON2, Qt::Key_Return, "", IDNO},
        {"the letter n", MB_YESNO, Qt::Key_N, "n", IDNO},
        {"Esc with no way out", MB_YESNO, Qt::Key_Escape, "", 0},
        {"Esc on OK alone", MB_OK, Qt::Key_Escape, "", IDOK},
        {"Esc with Cancel", MB_OKCANCEL, Qt::Key_Escape, "", IDCANCEL},
        {"Esc in yes-no-cancel", MB_YESNOCANCEL, Qt::Key_Escape, "", IDCANCEL},
        {"the letter r", MB_ABORTRETRYIGNORE, Qt::Key_R, "r", IDRETRY},
        {"the third default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, Qt::Key_Return, "", IDIGNORE},
        {"Enter, Cancel the default", MB_RETRYCANCEL | MB_DEFBUTTON2, Qt::Key_Return, "", IDCANCEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool ended = false;
        const int answer = runBox("Text", "QorDock", c.flags, [&](Dialog &d) {
            // The key goes to whatever has the focus, as a real one would, so these cases also
            // depend on the box focusing its default button.
            press(d.widget()->focusWidget(), c.key, c.text);
            ended = d.hasEnded();
        });
        // Checked apart from the answer, because a box that stays open returns the handler's -1,
        // which says nothing about the key.
        EXPECT_EQ(ended, c.answer != 0);
        if (c.answer)
            EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(ClassicLook, LongTextsWrapAndTheBoxFitsThemAndItsButtons)
{
    // 200 words of four letters with spaces between, 999 characters, far too long for one line.
    const QString longText = QString("word ").repeated(200).trimmed();
    QRect textRect, boxRect, lastButton;
    runBox(longText, "QorDock", MB_ABORTRETRYIGNORE | MB_ICONHAND, [&](Dialog &d) {
        boxRect = d.widget()->rect();
        // The text control is found by its contents. If none matched, textRect would stay null
        // with height 0 and the height check below would fail.
        for (Control *c : d.controls())
            if (c->GetWindowText() == longText)
                textRect = c->widget()->geometry();
        lastButton = d.GetDlgItem(IDIGNORE)->widget()->geometry();
        d.GetDlgItem(IDABORT)->Click();
    });
    EXPECT_LE(boxRect.width(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GT(textRect.height(), 3 * QFontMetrics(classicFont()).height()) << "wrapped onto several lines";
    // Both rectangles are relative to the box, so they compare directly: the text ends above the
    // buttons, and the last button ends inside the right edge.
    EXPECT_LE(textRect.bottom(), lastButton.top());
    EXPECT_LT(lastButton.right(), boxRect.width());
}

TEST_F(ClassicLook, DialogControlsAreSunkenWhiteFieldsOnTheGreyFace)
{
    DialogTemplate t;
    // Sizes and positions in the template are dialog units, which the font named here turns into
    // pixels, so the checks below measure the pictures instead of assuming a size.
    t.cx = 160;
    t.cy = 90;
    t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.caption = "Controls";
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    t.controls = {
        controlTemplate("Edit", 10, "text", 7, 7, 100, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        controlTemplate("Listbox", 11, "", 7, 25, 100, 40, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP),
        controlTemplate("Button", IDOK, "OK", 110, 7, 45, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
    };
    QImage edit, list;
    // Takes the pictures while the controls exist and returns IDOK as the dialog's result. It
    // stays set until TearDown, which is fine as no other dialog runs here.
    Dialog::setModalHook([&](Dialog &d) {
        edit = picture(d.GetDlgItem(10)->widget());
        list = picture(d.GetDlgItem(11)->widget());
        return IDOK;
    });
    Dialog dialog(t);
    dialog.DoModal();
    for (const auto &[name, image] : {std::pair{"edit", edit}, std::pair{"list", list}}) {
        SCOPED_TRACE(name);
        ASSERT_GT(image.width(), 10);
        // A sunken edge is the raised one turned round: dark at the top left and light at the
        // bottom right.
        EXPECT_EQ(image.pixel(0, 0), rgb(128, 128, 128)) << "outer shadow";
        EXPECT_EQ(image.pixel(1, 1), rgb(0, 0, 0)) << "inner shadow";
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), rgb(255, 255, 255)) << "outer highlight";
        // Four rows from the bottom is clear of the two-pixel edge and so lies in the field
        // itself.
        EXPECT_EQ(image.pixel(image.width() / 2, image.height() - 4), rgb(255, 255, 255)) << "the field";
    }
}

}  // namespace

namespace {

// Notes the owner of each message box.
class OwnerResponder : public platform::Prompter {
public:
    int messageBox(const MessageBoxRequest &request) override
    {
        // Notes the owner as it is at the moment of asking, and answers OK without opening
        // anything.
        owners.push_back(request.owner);
        return IDOK;
    }
    // The remaining requests are answered as if cancelled, since the interface demands them but
    // this test makes none.
    std::optional<FileDialogResult> fileDialog(const FileDialogRequest &) override { return {}; }
    std::optional<FontResult> chooseFont(const FontRequest &) override { return {}; }
    std::optional<COLORREF> chooseColor(const ColorRequest &) override { return {}; }
    UINT trackMenu(const MenuRequest &) override { return 0; }
    // The pointers are compared and never followed, so one may stay here after its window is
    // destroyed.
    std::vector<Window *> owners;
};

TEST(ProgramMessageBoxes, AreOwnedByTheMainWindowWhileItIsShown)
{
    OwnerResponder responder;
    // Replaces the prompter for the whole program, so the previous one is kept and put back before
    // the responder goes out of scope.
    Prompter *previous = setPrompter(&responder);
    Window main;
    ASSERT_TRUE(main.CreateEx(0, "Main", WS_OVERLAPPEDWINDOW, RECT{0, 0, 80, 80}, nullptr));
    SetMainWindow(&main);
    // Main exists but is not shown yet, so the box has no owner. The same call after ShowWindow
    // gets main, and after DestroyWindow none again.
    AfxMessageBox("hidden");
    main.ShowWindow(SW_SHOWNOACTIVATE);
    AfxMessageBox("shown");
    // MessageBox passes on the owner it is given, so null stays null even while the main window is
    // shown.
    MessageBox(nullptr, "a box of no window", "QorDock Setup", MB_OK);
    main.DestroyWindow();
    AfxMessageBox("gone");
    // main is a local, so the program must forget it before the test returns.
    SetMainWindow(nullptr);
    setPrompter(previous);
    EXPECT_EQ(responder.owners, (std::vector<Window *>{nullptr, &main, nullptr, nullptr}));
}

}  // namespace
