#pragma once
// The one-line prompt (dialog 1225, caption "Run", edit 1304): the parameters of a launch or
// the name of a new group.
#include "platform/ui/dialog.h"

#include <QString>

class PromptDialog : public platform::Dialog {
public:
    // With launch set, OK launches AppState's currentItem with the typed text as parameters.
    // A non-empty caption replaces "Run"; a non-empty initialText fills the edit; result, when
    // given, receives the typed text on OK.
    PromptDialog(platform::Window *owner, BOOL launch, const QString &caption,
                 const QString &initialText, QString *result);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The text typed when OK was pressed.
    QString text() const { return text_; }

private:
    BOOL launch_;
    QString caption_;
    QString initialText_;
    QString *result_;
    QString text_;
};
