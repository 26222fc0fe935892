#pragma once
// "QorDock Preferences": the global options and the main bar's own options on twelve pages.
// What the pages show is applied only by OK, in one fixed order, and then everything is saved.
// The buttons act at once and Cancel does not undo them: the fonts, the sounds and their clear
// buttons, "Install" for the bar's hot key, and the three buttons that add tools to the bar.
#include "items/app_hot_key.h"
#include "launch/tabbed_dialog.h"

#include <QString>
#include <memory>

class BarWindow;
class HotKeyEdit;

class PreferencesDialog : public TabbedDialog {
public:
    enum Page {
        GeneralPage, TimeDatePage, ToolsPage, ToolConfigPage, TitlesTabsPage, HotKeyPage,
        FontsPage, ChimesPage, WarningsPage, SoundsPage, SizingPage, DirectoriesPage
    };

    explicit PreferencesDialog(platform::Window *parent);
    ~PreferencesDialog() override;

    BOOL OnInitDialog() override;
    void PageShown(int index, const QString &title) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The command buttons.
    void OnFont(int buttonId);
    void OnSound(int buttonId);
    void OnClearSound(int buttonId);
    void OnInstall();
    void OnDriveTool();
    void OnHelp();

    // The bar's hot key as the "HotKey" page edits it.
    const AppHotKey &editedHotKey() const { return hotKey_; }
    BOOL taskBarSettingAtOpening() const { return openedDisplayInTaskBar_; }

    // An edit's number as the warnings are read: its leading sign and decimal digits (at most 19
    // characters are looked at), 0 when there are none; a number beyond the 32-bit range stops
    // at its limit.
    static int leadingNumber(const QString &text);
    // The data path as stored: at most 250 characters, ending in "/".
    static QString storedDataPath(const QString &typed);

private:
    void initControls();
    void check(int id, bool on);
    bool checked(int id) const;
    void showSound(int editId, const char *file);
    void applyDataPath();

    BarWindow *bar_ = nullptr;
    BOOL openedDisplayInTaskBar_ = 1;
    AppHotKey hotKey_{};
    std::unique_ptr<HotKeyEdit> hotKeyEdit_;
};
