#pragma once
// Looking at and acting on the windows of a test desktop. Window facts come straight from the X
// server (xcb); pointer and keyboard input is synthesised with xdotool (XTEST), screenshots with
// ImageMagick's import. Every call is bounded in time. Queries answer nullopt or false when
// there is nothing to report; input that cannot be delivered is a test failure (reported here)
// and answers false, so the test can stop with ASSERT_TRUE.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

struct xcb_connection_t;
class XSession;

using XWindowId = std::uint32_t;

struct XWindowInfo {
    XWindowId id = 0;
    QString title;
    QRect geometry;          // outer rectangle in root coordinates
    bool mapped = false;
    bool viewable = false;   // mapped, and all its ancestors too
    bool overrideRedirect = false;
};

class E2eDesktop {
public:
    explicit E2eDesktop(const XSession &session);
    ~E2eDesktop();
    E2eDesktop(const E2eDesktop &) = delete;
    E2eDesktop &operator=(const E2eDesktop &) = delete;

    bool connect(const QString &display);   // false when the server does not answer
    void disconnect();
    bool connected() const;

    // The window manager's name as it announces it (_NET_SUPPORTING_WM_CHECK), if one runs.
    std::optional<QString> windowManagerName();
    // Maps a small window of its own and waits until the window manager has put it into a
    // frame: the announcement comes before the window manager handles new windows.
    bool windowManagerManages(int timeoutMs);

    // Top-level windows that have a title: children of the root and the clients that the
    // window manager put into its frames.
    std::vector<XWindowInfo> listWindows();
    // Waits up to timeoutMs for a window whose whole title matches the regular expression;
    // only viewable windows count unless anyState.
    std::optional<XWindowId> findWindow(const QString &titlePattern, int timeoutMs = 5000,
                                        bool anyState = false);
    // Waits up to timeoutMs until the window is gone or no longer viewable.
    bool waitForWindowGone(XWindowId id, int timeoutMs = 5000);
    QString describeWindows();   // one line per listed window, for failure messages

    std::optional<XWindowInfo> window(XWindowId id);
    std::optional<QRect> windowGeometry(XWindowId id);
    std::optional<QString> windowTitle(XWindowId id);
    bool isMapped(XWindowId id);
    bool isViewable(XWindowId id);
    QStringList windowStates(XWindowId id);   // _NET_WM_STATE atom names
    bool hasWindowState(XWindowId id, const QString &atomName);
    // Asks the window manager to add or remove a state, as its own menu would
    // ("_NET_WM_STATE_ABOVE"); the window's property changes once the window manager agrees.
    bool requestWindowState(XWindowId id, const QString &atomName, bool on);
    std::vector<XWindowInfo> childWindows(XWindowId id);   // all descendants, titled or not
    std::optional<XWindowId> activeWindow();
    // The process that made the window (_NET_WM_PID), if it says.
    std::optional<qint64> windowPid(XWindowId id);
    // Asks the window to close as its close box would (WM_DELETE_WINDOW); no input is involved,
    // so it can be sent while other input goes on.
    bool requestClose(XWindowId id);
    std::optional<XWindowId> parentWindow(XWindowId id);
    XWindowId rootWindow() const { return root_; }

    bool moveMouse(QPoint to);
    bool click(QPoint at, int button = 1);
    bool doubleClick(QPoint at);
    bool rightClick(QPoint at) { return click(at, 3); }
    bool drag(QPoint from, QPoint to, int button = 1);
    bool type(const QString &text);
    // One or more key combinations separated by spaces, in xdotool's names: "ctrl+alt+r",
    // "Tab Return".
    bool key(const QString &keys);
    // Asks the window manager to activate the window and waits until it is the active one.
    bool activate(XWindowId id, int timeoutMs = 5000);

    bool screenshot(const QString &path);   // the whole root window as PNG
    QImage grabScreen();                    // a fresh screenshot; null image on failure
    std::optional<QColor> pixel(int x, int y);

private:
    std::uint32_t atom(const char *name);
    QString atomName(std::uint32_t atom);
    std::optional<QByteArray> property(XWindowId id, std::uint32_t property,
                                       std::uint32_t *type = nullptr);
    std::vector<XWindowId> children(XWindowId id);
    bool xdotool(const QStringList &arguments);

    const XSession &session_;
    xcb_connection_t *connection_ = nullptr;
    XWindowId root_ = 0;
    std::map<QByteArray, std::uint32_t> atoms_;
    int screenshotCounter_ = 0;
};
