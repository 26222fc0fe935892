#pragma once
// "ToolBar Item Info": the properties of one item on three pages. "General" edits the program,
// start directory, parameters, title and hot key; "Icon" picks the icon from an icon file;
// "Other" holds the group, prompt, run-state and priority options and a status line. A changed
// path or a chosen icon is applied when its page is left, the hot key on "Install", everything
// else on OK; Cancel leaves what was not applied yet.
#include "items/app_hot_key.h"
#include "launch/tabbed_dialog.h"
#include "platform/shell/icon.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class BarItem;
class HotKeyEdit;
class IconPreviewWindow;

class ItemPropertiesDialog : public TabbedDialog {
public:
    // Page indices and their titles.
    enum Page { GeneralPage = 0, IconPage = 1, OtherPage = 2 };

    explicit ItemPropertiesDialog(BarItem *item);
    ~ItemPropertiesDialog() override;

    BOOL OnInitDialog() override;
    void PageShown(int index, const QString &title) override;
    void PageHidden(int index, const QString &title) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnMeasureItem(int controlId, platform::MEASUREITEMSTRUCT *mis) override;
    void OnDrawItem(int controlId, platform::DRAWITEMSTRUCT *dis) override;
    // Files dropped on the dialog: the first becomes the icon file.
    void OnDropFiles(const QStringList &files);
    LRESULT OnDropFiles(platform::DropFiles *drop) override;

    void OnInstall();
    void OnBrowseApplication();
    void OnBrowseIcon();
    void OnHelp();

    // The program path that a typed path stands for. Windows-style names without any "." (a
    // drive letter or backslashes, naming no file here) get ".EXE" appended as they always did;
    // anything else, a real program here included, is kept as typed.
    static QString programPath(const QString &typed);
    // "Status: Not Locked. Running.(2 copies.)" and the like.
    static QString statusText(int runningCount);
    // The filter of the icon browser in description and pattern pairs.
    static QString iconFilter();

    // What the "Icon" page holds.
    QString iconFile() const { return iconFile_; }
    int heldIconCount() const { return int(heldIcons_.size()); }
    QString chosenIconFile() const { return chosenFile_; }
    int chosenIconIndex() const { return chosenIndex_; }
    bool iconChanged() const { return iconChanged_; }
    platform::Window *previewWindow() const;
    const platform::Icon *previewIcon() const;
    const AppHotKey &workingHotKey() const { return hotKey_; }

private:
    bool isGroupItem() const;
    bool isEditable() const;
    void loadIconList(bool fallBackToStock);
    void fillIconList(const QString &file);
    void clearIconList();
    void closePreview();
    void applyIcon(const QString &file, int index);

    BarItem *item_;
    QString openedTheApp_;
    QString openedStartupPath_;
    QString openedCommandLine_;
    QString openedName_;
    AppHotKey hotKey_{};
    std::unique_ptr<HotKeyEdit> hotKeyEdit_;
    QString iconFile_;
    std::vector<platform::Icon> heldIcons_;
    QString chosenFile_;
    int chosenIndex_ = -1;
    bool iconChanged_ = false;
    bool selectFirst_ = false;
    bool acceptDrops_ = false;
    int filterIndex_ = 1;
    std::unique_ptr<IconPreviewWindow> preview_;
};
