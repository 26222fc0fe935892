#include "platform/ui/message_box.h"

#include "platform/res/resource_script.h"
#include "platform/ui/prompter.h"
#include "platform/ui/window.h"

#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace platform {

int MessageBox(Window *owner, const QString &text, const QString &caption, UINT flags)
{
    MessageBoxRequest request;
    request.owner = Window::IsLiveWindow(owner) ? owner : nullptr;
    request.text = text;
    request.caption = caption.isNull() ? QStringLiteral("Error") : caption;
    request.flags = flags;
    return prompter().messageBox(request);
}

int AfxMessageBox(const QString &text, UINT flags)
{
    return MessageBox(nullptr, text, QStringLiteral("QorDock"), flags);
}

int AfxMessageBox(UINT stringId, UINT flags)
{
    return AfxMessageBox(resources().string(int(stringId)).value_or(QString()), flags);
}

int showQtMessageBox(const MessageBoxRequest &request)
{
    QMessageBox box(request.owner ? request.owner->widget() : nullptr);
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    box.setTextFormat(Qt::PlainText);
    switch (request.flags & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    std::vector<Choice> choices;
    int escapeId = 0;
    switch (request.flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        escapeId = IDCANCEL;
        break;
    case MB_ABORTRETRYIGNORE:
        choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        escapeId = IDCANCEL;
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        escapeId = IDCANCEL;
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        escapeId = IDOK;
        break;
    }
    std::vector<QAbstractButton *> buttons;
    for (const Choice &choice : choices) {
        QPushButton *button = box.addButton(choice.button);
        buttons.push_back(button);
        if (choice.id == escapeId)
            box.setEscapeButton(button);
    }
    const size_t defaultIndex = (request.flags & MB_DEFBUTTON3) ? 2 : (request.flags & MB_DEFBUTTON2) ? 1 : 0;
    if (defaultIndex < buttons.size())
        box.setDefaultButton(static_cast<QPushButton *>(buttons[defaultIndex]));
    if (request.flags & (MB_TOPMOST | MB_SYSTEMMODAL))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked)
            return choices[i].id;
    // Closed without a button: the escape answer, else the first button's.
    return escapeId ? escapeId : choices.front().id;
}

}  // namespace platform
