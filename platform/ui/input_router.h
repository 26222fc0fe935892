#pragma once
// One application event filter for the input that does not simply go to the widget under the
// mouse: keyboard hooks, the move/size loop, and the mouse capture. It also keeps the key and
// button state that GetKeyState reports.
#include <QObject>

namespace platform {

class InputRouter : public QObject {
public:
    // Installs the filter on the running application (once).
    static void ensure();
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace platform
