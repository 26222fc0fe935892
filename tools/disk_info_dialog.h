#pragma once
// "Disk Information" (dialog 1505): a tab per drive letter in use, all served by the one
// DISKINFO page, showing the drive's letter, total and free kilobytes (of 1049 bytes), bytes
// per sector and a large gauge. It starts on the first fixed drive.
#include "launch/tabbed_dialog.h"
#include "tools/drive_item.h"

#include <QString>
#include <QStringList>
#include <memory>

class DiskGaugeWindow;

class DiskInfoDialog : public TabbedDialog {
public:
    explicit DiskInfoDialog(platform::Window *parent);
    ~DiskInfoDialog() override;

    BOOL OnInitDialog() override;
    void PageShown(int index, const QString &title) override;
    void OnDestroy() override;

    // The window drawing the gauge inside the frame control (null before initialisation).
    platform::Window *gaugeWindow() const;
    // The figures of the current tab; nothing is drawn until its drive has answered.
    const DiskInfo &shownDisk() const { return disk_; }
    bool hasAnswer() const { return answered_; }

private:
    void showAnswer(const DiskInfo &disk, bool ok);

    DiskInfo disk_;
    bool answered_ = false;
    uint64_t question_ = 0;
    // Answers that arrive after the dialog has gone find this expired.
    std::shared_ptr<DiskInfoDialog *> self_;
    std::unique_ptr<DiskGaugeWindow> gauge_;
};

// The tab titles ("C:") of the drive letters in use and the starting tab: the first fixed
// drive, else the first.
struct DiskTabs {
    QStringList titles;
    int start = 0;
};
DiskTabs diskTabs();

// Draws the page's gauge for disk inside the frame's client rectangle.
void drawDiskGauge(platform::DeviceContext &dc, const RECT &frame, const DiskInfo &disk);
