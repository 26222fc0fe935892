#pragma once
// The resource script (classic RC syntax) and what it holds: the string table, menus,
// accelerator tables, dialog templates and the named pictures. The program reads its own
// embedded copy once (resources()); tests and the build-time check parse other texts.
#include "platform/win_types.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace platform {

// A resource is named by a number or by a text ("FakeSysMenu", "APPINFO-GENERAL").
struct ResId {
    int number = -1;
    QString name;
    static ResId of(int n) { return ResId{n, {}}; }
    static ResId of(const QString &s) { return ResId{-1, s}; }
    bool isNumber() const { return name.isEmpty(); }
    bool matches(const ResId &other) const;   // names compare without regard to case
    QString toString() const;
    bool operator==(const ResId &) const = default;   // exactly the same; matches() is the lookup
};

struct MenuItemTemplate {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    QString text;          // escapes resolved: "\t" is a tab
    int id = 0;            // command id; 0 for separators and pop-ups
    UINT flags = 0;        // MF_GRAYED, MF_CHECKED, MF_MENUBARBREAK ... as written
    std::vector<MenuItemTemplate> children;   // for Popup
    bool operator==(const MenuItemTemplate &) const = default;
};

struct MenuTemplate {
    ResId id;
    std::vector<MenuItemTemplate> items;
    int line = 0;
    bool operator==(const MenuTemplate &) const = default;
};

struct AcceleratorEntry {
    int key = 0;     // virtual key with FVIRTKEY, else the character code
    int id = 0;      // command id
    BYTE flags = 0;  // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
    bool operator==(const AcceleratorEntry &) const = default;
};

struct AcceleratorTemplate {
    ResId id;
    std::vector<AcceleratorEntry> entries;
    int line = 0;
    bool operator==(const AcceleratorTemplate &) const = default;
};

struct ControlTemplate {
    QString className;   // "Button", "Edit", "Static", "Listbox", "Combobox", "Scrollbar" or other
    QString text;        // escapes resolved; for ICON controls the icon's resource name
    int id = -1;
    int x = 0, y = 0, cx = 0, cy = 0;   // dialog units
    DWORD style = 0;     // complete style including the keyword's implied bits and WS_CHILD
    DWORD exStyle = 0;
    int line = 0;
    bool operator==(const ControlTemplate &) const = default;
};

struct DialogTemplate {
    ResId id;
    bool extended = false;   // DIALOGEX
    int x = 0, y = 0, cx = 0, cy = 0;   // dialog units
    DWORD style = 0;
    DWORD exStyle = 0;
    QString caption;
    int pointSize = 0;       // from FONT; 0 when none was given
    QString faceName;
    int fontWeight = 0;      // DIALOGEX FONT extras; 0 when not given
    bool fontItalic = false;
    int fontCharset = 0;
    ResId menu;              // from MENU; number -1 and no name when none was given
    QString windowClass;     // from CLASS; empty when none was given
    DWORD helpId = 0;        // DIALOGEX
    std::vector<ControlTemplate> controls;
    int line = 0;
    const ControlTemplate *control(int controlId) const;
    bool operator==(const DialogTemplate &) const = default;
};

// ICON, BITMAP and CURSOR lines: a role name or number and the picture file (relative to res/).
struct PictureResource {
    ResId id;
    QString type;   // "ICON", "BITMAP", "CURSOR"
    QString file;
    int line = 0;
    bool operator==(const PictureResource &) const = default;
};

struct ResourceError {
    int line = 0;       // 1-based line of the script
    QString message;
};

class ResourceScript {
public:
    // Parses a whole script. On any error nothing is returned and error tells the line.
    static std::optional<ResourceScript> parse(const QByteArray &text, ResourceError *error);

    // The script as compact bytes, and back: what the build makes of the program's own script,
    // so that the program need not parse it. Bytes of another form or version, cut short or
    // with anything after the end, give nothing.
    QByteArray pack() const;
    static std::optional<ResourceScript> unpack(const QByteArray &bytes);

    bool operator==(const ResourceScript &) const = default;

    std::optional<QString> string(int id) const;
    const MenuTemplate *menu(const ResId &id) const;
    const AcceleratorTemplate *accelerators(const ResId &id) const;
    const DialogTemplate *dialog(const ResId &id) const;
    const PictureResource *picture(const QString &type, const ResId &id) const;

    const std::map<int, QString> &strings() const { return strings_; }
    const std::vector<MenuTemplate> &menus() const { return menus_; }
    const std::vector<AcceleratorTemplate> &acceleratorTables() const { return accelerators_; }
    const std::vector<DialogTemplate> &dialogs() const { return dialogs_; }
    const std::vector<PictureResource> &pictures() const { return pictures_; }

private:
    friend class ResourceParser;
    std::map<int, QString> strings_;
    std::vector<MenuTemplate> menus_;
    std::vector<AcceleratorTemplate> accelerators_;
    std::vector<DialogTemplate> dialogs_;
    std::vector<PictureResource> pictures_;
};

// The program's own script, read from the embedded resources on first use. A script that does
// not parse (it is checked at build time) gives an empty set.
const ResourceScript &resources();

// A numbered string of the program's own script; empty when there is none (as LoadString).
QString loadString(int id);

// The embedded picture of a resource as image bytes (SVG or PNG), or empty when there is none.
QByteArray pictureBytes(const QString &type, const ResId &id);
// The same for a picture of any script; its file must lie inside the embedded tree.
QByteArray pictureBytes(const ResourceScript &script, const QString &type, const ResId &id);

}  // namespace platform
