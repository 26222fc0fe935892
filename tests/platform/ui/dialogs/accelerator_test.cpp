// Accelerator tables: virtual keys with their exact modifier state, characters, and tables
// installed for a window that translate before the focused control sees the key.
#include "dialog_fixtures.h"

#include "platform/ui/accelerator.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace dialog_test;

namespace {

// The notes' shape: Ctrl+O, Ctrl+S, Ctrl+Shift+S, F1, an Alt key and a character entry.
AcceleratorTable notesTable()
{
    // Each entry is key, command id, flags. With FVIRTKEY the key is a virtual key and the
    // modifiers are part of the match; without it the key is a character code, so 'K' - 'A' + 1 is
    // 11. The BYTE casts are needed because or-ing the flags gives an int, which braces will not
    // narrow.
    return AcceleratorTable({
        {'O', 40008, BYTE(FVIRTKEY | FCONTROL)},
        {'S', 40002, BYTE(FVIRTKEY | FCONTROL)},
        {'S', 40007, BYTE(FVIRTKEY | FCONTROL | FSHIFT)},
        {VK_F1, 40028, FVIRTKEY},
        {VK_DOWN, 40024, BYTE(FVIRTKEY | FCONTROL)},
        {'M', 40013, BYTE(FVIRTKEY | FALT)},
        {'q', 1017, 0},
        {'K' - 'A' + 1, 40006, 0},   // "^K": Ctrl+K as a character
    });
}

// Bit 29 of a key message's lParam is set while Alt is held. Shift and Ctrl are passed to
// Translate as separate arguments.
constexpr LPARAM Alt = LPARAM(1) << 29;

// Translate returns the command id, or 0 for no match. An extra modifier spoils a virtual key:
// Ctrl+Alt+S is not Ctrl+S. Character entries match by code alone, so 11 matches with Ctrl held
// although its entry has no FCONTROL, while 'Q' is not 'q'.
TEST(Accelerators, TranslateMatchesKeysAndModifiersExactly)
{
    const AcceleratorTable table = notesTable();
    struct Case {
        const char *name;
        UINT message;
        WPARAM key;
        LPARAM lParam;
        bool shift, control;
        int id;
    } cases[] = {
        {"Ctrl+O", WM_KEYDOWN, 'O', 0, false, true, 40008},
        {"O alone", WM_KEYDOWN, 'O', 0, false, false, 0},
        {"Ctrl+S", WM_KEYDOWN, 'S', 0, false, true, 40002},
        {"Ctrl+Shift+S", WM_KEYDOWN, 'S', 0, true, true, 40007},
        {"Ctrl+Alt+S", WM_SYSKEYDOWN, 'S', Alt, false, true, 0},
        {"F1", WM_KEYDOWN, VK_F1, 0, false, false, 40028},
        {"Shift+F1", WM_KEYDOWN, VK_F1, 0, true, false, 0},
        {"F2", WM_KEYDOWN, VK_F2, 0, false, false, 0},
        {"F1 released", WM_KEYUP, VK_F1, 0, false, false, 0},
        {"Ctrl+Down", WM_KEYDOWN, VK_DOWN, 0, false, true, 40024},
        {"Alt+M", WM_SYSKEYDOWN, 'M', Alt, false, false, 40013},
        {"M without Alt", WM_KEYDOWN, 'M', 0, false, false, 0},
        {"q typed", WM_CHAR, 'q', 0, false, false, 1017},
        {"Q typed", WM_CHAR, 'Q', 0, true, false, 0},
        {"q as a key", WM_KEYDOWN, 'Q', 0, false, false, 0},
        {"Ctrl+K typed", WM_CHAR, 11, 0, false, true, 40006},
    };
    for (const Case &c : cases)
        EXPECT_EQ(table.Translate(c.message, c.key, c.lParam, c.shift, c.control), c.id) << c.name;
}

TEST(Accelerators, InstalledTableTranslatesBeforeTheFocusedControl)
{
    class Note : public RecordingWindow {};
    Note note;
    ASSERT_TRUE(note.create());
    note.ShowWindow(SW_SHOW);
    ControlTemplate editTemplate = controlTemplate("Edit", 999, "", 0, 0, 100, 50, ES_MULTILINE | ES_WANTRETURN);
    auto edit = Control::Create(editTemplate, &note, QRect(0, 0, 200, 100), QFont());
    ASSERT_NE(edit, nullptr);
    AcceleratorTable::install(&note, std::make_shared<AcceleratorTable>(notesTable()));

    // The event goes straight to the edit's widget, as a key would with the focus there, so the
    // table has to step in before the widget handles it. Ctrl with a letter carries a control
    // character as its text: 15 for O, 19 for S.
    auto press = [&](int key, Qt::KeyboardModifiers mods, const QString &text) {
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(edit->widget(), &event);
    };
    press(Qt::Key_O, Qt::ControlModifier, QString(QChar(15)));
    press(Qt::Key_F1, Qt::NoModifier, {});
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(19)));
    press(Qt::Key_A, Qt::NoModifier, "a");   // not in the table: the edit gets it
    auto accelerated = [&] {
        std::vector<int> ids;
        // The edit's own notifications arrive in the same list, for example when "a" is typed, so
        // they are filtered out by code.
        for (const Command &c : note.commands)
            if (c.code == 1)   // accelerators say 1 in the high word
                ids.push_back(c.id);
        return ids;
    };
    // Three ids in the order pressed, and only "a" in the edit: a translated key is not passed on
    // as well.
    EXPECT_EQ(accelerated(), (std::vector<int>{40008, 40028, 40007}));
    EXPECT_EQ(edit->GetWindowText(), "a");

    AcceleratorTable::uninstall(&note);
    press(Qt::Key_F1, Qt::NoModifier, {});
    // Still three: F1 no longer becomes a command once the table is uninstalled.
    EXPECT_EQ(accelerated().size(), 3u);
}

TEST(Accelerators, LoadingAMissingTableGivesNothing)
{
    // A missing table is an empty optional, not a table without entries.
    EXPECT_FALSE(AcceleratorTable::LoadAccelerators(ResId::of(QStringLiteral("NO-SUCH-TABLE"))).has_value());
}

}  // namespace
