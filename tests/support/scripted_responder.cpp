/*
 * Each prompt takes the same path: it is logged in requests_, then the front answer of the queue
 * for its own kind is removed and returned. Modal dialogs arrive through the Dialog hook and
 * runDialog, the other prompts through the installed Prompter. Since the queues are separate, the
 * order of scripting matters only within one kind. A prompt with an empty queue fails the test but
 * still returns a cancel-like value, so the code that asked can carry on. Nothing is locked, so
 * scripting and prompting belong on one thread.
 */
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

using namespace platform;

ScriptedResponder::ScriptedResponder()
{
    // The former prompter and hook are kept so that the destructor can put them back. Nested
    // responders must therefore go in reverse order of creation, or a stale one is reinstalled.
    previous_ = setPrompter(this);
    // The hook holds this, so it must be taken out before the object goes, and the object must not
    // move.
    previousHook_ = Dialog::setModalHook([this](Dialog &dialog) { return runDialog(dialog); });
}

ScriptedResponder::~ScriptedResponder()
{
    Dialog::setModalHook(std::move(previousHook_));
    setPrompter(previous_);
    // ADD_FAILURE is non-fatal and only records the failure, which lets a destructor report it.
    if (!allowUnused_ && pendingAnswers() > 0)
        ADD_FAILURE() << "scripted answers left unused: " << pendingAnswers();
}

ScriptedResponder &ScriptedResponder::answerMessageBox(int answer)
{
    messageAnswers_.push_back(answer);
    return *this;
}

ScriptedResponder &ScriptedResponder::answerFile(const QString &path, int filterIndex)
{
    fileAnswers_.push_back(FileDialogResult{path, filterIndex});
    return *this;
}

ScriptedResponder &ScriptedResponder::cancelFile()
{
    // An empty optional in the queue is a scripted cancel. It counts as an answer, unlike an empty
    // queue, which fails the test.
    fileAnswers_.push_back(std::nullopt);
    return *this;
}

ScriptedResponder &ScriptedResponder::answerFont(const LOGFONT &logFont, COLORREF color)
{
    fontAnswers_.push_back(FontResult{logFont, color});
    return *this;
}

ScriptedResponder &ScriptedResponder::cancelFont()
{
    fontAnswers_.push_back(std::nullopt);
    return *this;
}

ScriptedResponder &ScriptedResponder::answerColor(COLORREF color)
{
    colorAnswers_.push_back(color);
    return *this;
}

ScriptedResponder &ScriptedResponder::cancelColor()
{
    colorAnswers_.push_back(std::nullopt);
    return *this;
}

ScriptedResponder &ScriptedResponder::chooseMenuCommand(UINT id)
{
    // Id 0 stands for closing the menu without a choice, which is what dismissMenu() queues.
    menuAnswers_.push_back(id);
    return *this;
}

ScriptedResponder &ScriptedResponder::dismissMenu() { return chooseMenuCommand(0); }

ScriptedResponder &ScriptedResponder::answerDialog(std::function<int(Dialog &)> handler)
{
    dialogAnswers_.push_back(std::move(handler));
    return *this;
}

ScriptedResponder &ScriptedResponder::allowUnused()
{
    allowUnused_ = true;
    return *this;
}

std::vector<ScriptedResponder::Request> ScriptedResponder::requestsOf(Kind kind) const
{
    // The matches are copied, so the result stays valid when later prompts make requests_ grow.
    std::vector<Request> found;
    for (const Request &request : requests_)
        if (request.kind == kind)
            found.push_back(request);
    return found;
}

QStringList ScriptedResponder::messageTexts() const
{
    QStringList out;
    for (const Request &r : requestsOf(Kind::MessageBox))
        out << r.text;
    return out;
}

size_t ScriptedResponder::pendingAnswers() const
{
    return messageAnswers_.size() + fileAnswers_.size() + fontAnswers_.size() + colorAnswers_.size() +
           menuAnswers_.size() + dialogAnswers_.size();
}

int ScriptedResponder::messageBox(const MessageBoxRequest &request)
{
    Request record;
    record.kind = Kind::MessageBox;
    record.text = request.text;
    record.caption = request.caption;
    record.flags = request.flags;
    // Logged before the queue is looked at, so an unscripted prompt also shows up in requests().
    requests_.push_back(record);
    if (messageAnswers_.empty()) {
        ADD_FAILURE() << "unscripted message box: \"" << request.text.toStdString() << "\" (caption \""
                      << request.caption.toStdString() << "\")";
        return IDCANCEL;
    }
    const int answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    return answer;
}

std::optional<FileDialogResult> ScriptedResponder::fileDialog(const FileDialogRequest &request)
{
    Request record;
    record.kind = Kind::FileDialog;
    record.caption = request.title;
    record.flags = request.flags;
    record.file = request;
    requests_.push_back(record);
    if (fileAnswers_.empty()) {
        ADD_FAILURE() << "unscripted file dialog: \"" << request.title.toStdString() << "\"";
        return std::nullopt;
    }
    // The front entry is copied out before pop_front() destroys it. With a queue of {cancel,
    // "a.txt"}, the first call returns nullopt and the second returns "a.txt".
    const bool chosen = fileAnswers_.front().has_value();
    const FileDialogResult answer = chosen ? *fileAnswers_.front() : FileDialogResult{};
    fileAnswers_.pop_front();
    if (!chosen)
        return std::nullopt;
    return answer;
}

std::optional<FontResult> ScriptedResponder::chooseFont(const FontRequest &request)
{
    Request record;
    record.kind = Kind::Font;
    record.flags = request.flags;
    record.font = request;
    requests_.push_back(record);
    if (fontAnswers_.empty()) {
        ADD_FAILURE() << "unscripted font dialog";
        return std::nullopt;
    }
    // A copy, not a reference: pop_front() would leave a reference dangling.
    auto answer = fontAnswers_.front();
    fontAnswers_.pop_front();
    return answer;
}

std::optional<COLORREF> ScriptedResponder::chooseColor(const ColorRequest &request)
{
    Request record;
    record.kind = Kind::Color;
    record.flags = request.flags;
    record.color = request;
    requests_.push_back(record);
    if (colorAnswers_.empty()) {
        ADD_FAILURE() << "unscripted colour dialog";
        return std::nullopt;
    }
    auto answer = colorAnswers_.front();
    colorAnswers_.pop_front();
    return answer;
}

UINT ScriptedResponder::trackMenu(const MenuRequest &request)
{
    Request record;
    record.kind = Kind::Menu;
    record.flags = request.flags;
    record.menu = request;
    // Only the logged copy loses its menu pointer; the lookup below works on the request itself.
    record.menu.menu = nullptr;
    requests_.push_back(record);
    if (menuAnswers_.empty()) {
        ADD_FAILURE() << "unscripted menu at (" << request.x << ", " << request.y << ")";
        return 0;
    }
    const UINT id = menuAnswers_.front();
    menuAnswers_.pop_front();
    // A dismissal names no item, so it must leave before the lookup, which would report id 0 as
    // missing.
    if (id == 0)
        return 0;
    // By now the answer is used up: a command that is missing or grayed fails the test, acts as a
    // dismissal and is not offered to the next menu.
    const MenuItemSnapshot *item = request.find(id);
    if (!item) {
        ADD_FAILURE() << "scripted menu command " << id << " is not in the menu shown";
        return 0;
    }
    // Either flag is enough to refuse the command, as a user could not pick such an item.
    if (item->flags & (MF_GRAYED | MF_DISABLED)) {
        ADD_FAILURE() << "scripted menu command " << id << " is grayed in the menu shown";
        return 0;
    }
    return id;
}

int ScriptedResponder::runDialog(Dialog &dialog)
{
    Request record;
    record.kind = Kind::Dialog;
    record.text = dialog.GetWindowText();
    // A dialog without a template keeps the default dialogId in its record.
    if (const DialogTemplate *tmpl = dialog.dialogTemplate())
        record.dialogId = tmpl->id;
    requests_.push_back(record);
    if (dialogAnswers_.empty()) {
        ADD_FAILURE() << "unscripted modal dialog \"" << record.text.toStdString() << "\"";
        return IDCANCEL;
    }
    // The handler is moved out and removed before it runs. It may open another modal dialog, which
    // comes back into this function and must find the next handler at the front, and it may also
    // queue more answers.
    auto handler = std::move(dialogAnswers_.front());
    dialogAnswers_.pop_front();
    return handler(dialog);
}
