#pragma once
// The one way the system asks the user something outside its own dialogs: message boxes, the
// file open and save dialogs, the font and colour dialogs, and pop-up menus at a point. The
// default prompter shows Qt's dialogs; tests install a scripted one that records each request
// and answers it.
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <QString>
#include <optional>
#include <vector>

namespace platform {

class Menu;
class Window;

struct MessageBoxRequest {
    Window *owner = nullptr;
    QString text;
    QString caption;
    UINT flags = 0;   // MB_*
};

struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    Window *owner = nullptr;
    QString title;
    QString initialFolder;
    QString initialFile;
    QString filter;          // description and pattern pairs: "Text|*.txt|All Files (*.*)|*.*|"
    int filterIndex = 1;     // 1-based
    QString defaultExtension;   // without the dot
    DWORD flags = 0;         // OFN_*
};

struct FileDialogResult {
    QString path;
    int filterIndex = 1;
};

struct FontRequest {
    Window *owner = nullptr;
    LOGFONT logFont;
    COLORREF color = 0;
    DWORD flags = 0;   // CF_*
};

struct FontResult {
    LOGFONT logFont;
    COLORREF color = 0;
};

struct ColorRequest {
    Window *owner = nullptr;
    COLORREF color = 0;
    DWORD flags = 0;   // CC_*
};

// One entry of a menu as it was when shown: flags are the MF_ state bits (MF_CHECKED,
// MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_POPUP, MF_DEFAULT ...).
struct MenuItemSnapshot {
    UINT id = 0;
    QString text;
    UINT flags = 0;
    std::vector<MenuItemSnapshot> children;
    // The command entry with this id here or in a pop-up below, or null.
    const MenuItemSnapshot *find(UINT commandId) const;
};

struct MenuRequest {
    Window *owner = nullptr;
    int x = 0, y = 0;   // screen point
    UINT flags = 0;     // TPM_*
    std::vector<MenuItemSnapshot> items;
    const Menu *menu = nullptr;   // the menu being shown, for prompters that show it
    const MenuItemSnapshot *find(UINT commandId) const;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY or IDIGNORE.
    virtual int messageBox(const MessageBoxRequest &request) = 0;
    // The chosen path, or nothing when cancelled.
    virtual std::optional<FileDialogResult> fileDialog(const FileDialogRequest &request) = 0;
    virtual std::optional<FontResult> chooseFont(const FontRequest &request) = 0;
    virtual std::optional<COLORREF> chooseColor(const ColorRequest &request) = 0;
    // The command chosen, or 0 when the menu was dismissed.
    virtual UINT trackMenu(const MenuRequest &request) = 0;
};

// Qt's dialogs and menus.
class QtPrompter : public Prompter {
public:
    int messageBox(const MessageBoxRequest &request) override;
    std::optional<FileDialogResult> fileDialog(const FileDialogRequest &request) override;
    std::optional<FontResult> chooseFont(const FontRequest &request) override;
    std::optional<COLORREF> chooseColor(const ColorRequest &request) override;
    UINT trackMenu(const MenuRequest &request) override;
};

// The prompter in use: the one set last, else the Qt one.
Prompter &prompter();
// Installs a prompter (null: the Qt one again) and returns the one it replaces (null when that
// was the Qt one). The caller keeps ownership.
Prompter *setPrompter(Prompter *prompter);

}  // namespace platform
