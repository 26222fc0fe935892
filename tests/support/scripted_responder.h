#pragma once
// A prompter for tests: installed for its lifetime, it answers message boxes, file, font and
// colour dialogs, pop-up menus and modal dialogs from queues of scripted answers, records every
// request, and fails the test when asked something it has no answer for (or when a scripted
// menu command is not in the menu shown, or is grayed). Answers left unused when it goes also
// fail the test, unless allowUnused() was called.
#include "platform/ui/dialog.h"
#include "platform/ui/prompter.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class ScriptedResponder : public platform::Prompter {
public:
    enum class Kind { MessageBox, FileDialog, Font, Color, Menu, Dialog };

    struct Request {
        Kind kind = Kind::MessageBox;
        QString text;      // message text; menu: empty; dialog: its caption
        QString caption;
        UINT flags = 0;
        platform::FileDialogRequest file;
        platform::FontRequest font;
        platform::ColorRequest color;
        platform::MenuRequest menu;   // menu.menu is cleared: the menu may be gone later
        platform::ResId dialogId;
    };

    ScriptedResponder();
    ~ScriptedResponder() override;
    ScriptedResponder(const ScriptedResponder &) = delete;
    ScriptedResponder &operator=(const ScriptedResponder &) = delete;

    ScriptedResponder &answerMessageBox(int answer);
    ScriptedResponder &answerFile(const QString &path, int filterIndex = 1);
    ScriptedResponder &cancelFile();
    ScriptedResponder &answerFont(const LOGFONT &logFont, COLORREF color = 0);
    ScriptedResponder &cancelFont();
    ScriptedResponder &answerColor(COLORREF color);
    ScriptedResponder &cancelColor();
    ScriptedResponder &chooseMenuCommand(UINT id);
    ScriptedResponder &dismissMenu();
    // The next modal dialog is handed to handler (after its initialisation); the dialog ends
    // with what the handler gives unless it called EndDialog.
    ScriptedResponder &answerDialog(std::function<int(platform::Dialog &)> handler);
    ScriptedResponder &allowUnused();

    const std::vector<Request> &requests() const { return requests_; }
    std::vector<Request> requestsOf(Kind kind) const;
    // The texts of the message boxes asked so far, in order.
    QStringList messageTexts() const;
    size_t pendingAnswers() const;

    int messageBox(const platform::MessageBoxRequest &request) override;
    std::optional<platform::FileDialogResult> fileDialog(const platform::FileDialogRequest &request) override;
    std::optional<platform::FontResult> chooseFont(const platform::FontRequest &request) override;
    std::optional<COLORREF> chooseColor(const platform::ColorRequest &request) override;
    UINT trackMenu(const platform::MenuRequest &request) override;

private:
    int runDialog(platform::Dialog &dialog);

    platform::Prompter *previous_ = nullptr;
    platform::Dialog::ModalHook previousHook_;
    bool allowUnused_ = false;
    std::deque<int> messageAnswers_;
    std::deque<std::optional<platform::FileDialogResult>> fileAnswers_;
    std::deque<std::optional<platform::FontResult>> fontAnswers_;
    std::deque<std::optional<COLORREF>> colorAnswers_;
    std::deque<UINT> menuAnswers_;
    std::deque<std::function<int(platform::Dialog &)>> dialogAnswers_;
    std::vector<Request> requests_;
};
