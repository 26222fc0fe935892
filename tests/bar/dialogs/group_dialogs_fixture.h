#pragma once
// A shown main bar whose Copy To / Move To and Groups dialogs are opened through the bar's real
// commands and worked by a handler on the initialised dialog.
#include "tests/bar/layout/bar_layout_fixture.h"

#include "platform/ui/control.h"
#include "platform/ui/dialog.h"

#include <QDir>
#include <QStringList>
#include <functional>
#include <vector>

namespace bartest {

class GroupDialogs : public BarLayoutTest {
protected:
    using Kind = ScriptedResponder::Kind;

    static constexpr int listId = 1382;

    void SetUp() override
    {
        BarLayoutTest::SetUp();
        bar()->MainGroupName = QStringLiteral("Main");
        showWithDataFolder();
    }

    BarItem *program(const QString &name, BYTE belongsTo = 0)
    {
        return addItem(bar(), "/nonexistent/" + name, belongsTo, 0, name);
    }
    void makeCurrent(BarItem *item)
    {
        appState->currentItem = item;
        item->Selected = 1;
    }

    // Sends the command with the handler answering the dialog it opens.
    void run(UINT command, std::function<void(platform::Dialog &)> handler)
    {
        responder.answerDialog([handler](platform::Dialog &dialog) {
            handler(dialog);
            return IDCANCEL;
        });
        bar()->SendMessage(WM_COMMAND, command);
    }

    static QStringList lines(platform::Dialog &dialog)
    {
        QStringList out;
        platform::Control *list = dialog.GetDlgItem(listId);
        for (int i = 0; list && i < list->GetCount(); ++i)
            out << list->GetText(i);
        return out;
    }
    // Selects a line as the user does: the list tells the dialog its selection changed.
    static void select(platform::Dialog &dialog, int line)
    {
        platform::Control *list = dialog.GetDlgItem(listId);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->SetCurSel(line), line);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(list));
    }
    // Selects the line that shows name.
    static void selectNamed(platform::Dialog &dialog, const QString &name)
    {
        const QStringList all = lines(dialog);
        for (int i = 0; i < all.size(); ++i)
            if (all[i].section(QLatin1Char(' '), 0, 0) == name)
                return select(dialog, i);
        ADD_FAILURE() << "no line for " << name.toStdString();
    }
    static void press(platform::Dialog &dialog, int buttonId)
    {
        platform::Control *button = dialog.GetDlgItem(buttonId);
        ASSERT_NE(button, nullptr);
        button->Click();
    }

    static QStringList names(const BarWindow *bar) { return bartest::itemNames(bar); }
    QStringList messages() const { return responder.messageTexts(); }
    void clearBar()
    {
        appState->currentItem = nullptr;
        while (!bar()->Items.empty())
            DeleteFromBar(bar()->Items.back(), 0, 0);
    }
};

}  // namespace bartest
