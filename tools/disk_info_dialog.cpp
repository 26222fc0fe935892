/*
 * Shows the figures of one drive at a time without waiting for the drive. PageShown() resets the
 * page and puts a question through queryDiskLater(); the answer reaches showAnswer(), which stores
 * it, rewrites the texts and invalidates the gauge. The gauge is a child window that keeps no
 * figures and reads them from the dialog when it paints. Two things decide whether an answer still
 * counts: self_ must be alive and the question number must be the latest.
 */
#include "tools/disk_info_dialog.h"

#include "app/app_state.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/paint_dc.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/stock_objects.h"
#include "platform/gdi/sys_colors.h"
#include "platform/res/resource_script.h"
#include "platform/system/drives.h"
#include "platform/ui/control.h"
#include "tools/draw_gauge.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr int kFrame = 1385;
constexpr int kGaugeFrame = 1620;
constexpr int kDriveText = 1630;
constexpr int kTotalText = 1622;
constexpr int kFreeText = 1623;
constexpr int kSectorText = 1624;
// The etched frame's own lines stay visible around the gauge.
constexpr int kFrameEdge = 2;

}  // namespace

// Draws the gauge over the frame control, in the frame's client coordinates.
class DiskGaugeWindow : public Window {
public:
    explicit DiskGaugeWindow(const DiskInfoDialog *dialog) : dialog_(dialog) {}

    BOOL OnEraseBkgnd(DeviceContext &dc) override
    {
        RECT client;
        GetClientRect(&client);
        dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
        return TRUE;
    }

    void OnPaint() override
    {
        PaintDC dc(this);
        RECT client;
        GetClientRect(&client);
        // Moving the origin by the edge lets the drawing use the frame's coordinates although this
        // window is inset. A client 96 wide becomes a frame from 0 to 100, with this window
        // covering 2 to 98.
        dc.SetViewportOrg(-kFrameEdge, -kFrameEdge);
        const RECT frame{0, 0, client.right + 2 * kFrameEdge, client.bottom + 2 * kFrameEdge};
        if (dialog_->hasAnswer())
            drawDiskGauge(dc, frame, dialog_->shownDisk());
    }

private:
    // Not owned. The dialog owns this window through gauge_, so the pointer stays valid for the
    // window's life.
    const DiskInfoDialog *dialog_;
};

DiskTabs diskTabs()
{
    DiskTabs tabs;
    int firstFixed = -1;
    for (int i = 0; i < 26; ++i) {
        const QChar letter(char16_t(u'A' + i));
        const UINT type = GetDriveType(QString(letter) + QStringLiteral(":\\"));
        if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR)
            continue;
        // The list's size before the append is the index this drive's tab will get. It differs
        // from the letter's number when letters are skipped: with only A: and a fixed C: in use,
        // start is 1.
        if (type == DRIVE_FIXED && firstFixed < 0)
            firstFixed = int(tabs.titles.size());
        tabs.titles << QString(letter) + QLatin1Char(':');
    }
    tabs.start = firstFixed < 0 ? 0 : firstFixed;
    return tabs;
}

void drawDiskGauge(DeviceContext &dc, const RECT &frame, const DiskInfo &disk)
{
    const int x0 = frame.left + 2, x1 = frame.right - 2;
    const int top = frame.top + 40, bottom = frame.bottom - 40;
    const int span = x1 - x0;
    // Ticks at the quarters, counted from x = 2, which equals x0 because the gauge window passes a
    // frame whose left is 0. A frame 404 wide has a span of 400 and ticks at 102, 202 and 302.
    const int q = span / 4;
    for (int x : {q + 2, 2 * q + 2, 3 * q + 2}) {
        dc.MoveTo(x, top + 4);
        dc.LineTo(x, bottom - 4);
    }
    Pen *old = dc.SelectObject(static_cast<Pen *>(GetStockObject(WHITE_PEN)));
    // The share is the free part of the disk. It is capped at 1 and is 0 for a total of zero,
    // which avoids the division. A quarter free in the 404-wide frame gives position 102, on the
    // first tick.
    const double share = disk.total ? std::min(1.0, double(disk.free) / double(disk.total)) : 0.0;
    drawGauge(dc, x0, top + 10, x1, bottom - 10, x0 + int(share * span), 2,
              !(appState && appState->mono));
    dc.SelectObject(old);
}

DiskInfoDialog::DiskInfoDialog(Window *parent) : TabbedDialog(ResId::of(1505), parent, 0, TRUE, 0, FALSE) {}

DiskInfoDialog::~DiskInfoDialog()
{
    self_.reset();
}

Window *DiskInfoDialog::gaugeWindow() const { return gauge_.get(); }

BOOL DiskInfoDialog::OnInitDialog()
{
    const DiskTabs tabs = diskTabs();
    // The starting tab is an index into these titles, so both must come from the same diskTabs()
    // call.
    Setup(tabs.titles, {QStringLiteral("DISKINFO")}, kFrame, tabs.start);
    const BOOL result = TabbedDialog::OnInitDialog();
    if (Control *frame = GetDlgItem(kGaugeFrame)) {
        const QRect g = frame->geometry();
        gauge_ = std::make_unique<DiskGaugeWindow>(this);
        // QRect::right() is the last column inside, whereas a RECT's right lies just past it,
        // hence the + 1. A frame at 10 that is 100 wide has right() 109 and gives a window from 12
        // to 108.
        gauge_->CreateEx(0, QString(), WS_CHILD | WS_VISIBLE,
                         RECT{g.left() + kFrameEdge, g.top() + kFrameEdge,
                              g.right() + 1 - kFrameEdge, g.bottom() + 1 - kFrameEdge},
                         this, 0);
        gauge_->ShowWindow(SW_SHOW);
    }
    return result;
}

void DiskInfoDialog::OnDestroy()
{
    if (gauge_ && gauge_->IsWindow())
        gauge_->DestroyWindow();
    gauge_.reset();
    // Dropping the only lasting owner expires the weak pointers held by pending answers, so they
    // do nothing once the window is going.
    self_.reset();
    TabbedDialog::OnDestroy();
}

void DiskInfoDialog::PageShown(int, const QString &title)
{
    const QChar first = title.isEmpty() ? QChar() : title[0];
    // "C:" gives index 2, and the query below gets 3, as its drive numbers start at 1 for A.
    const int index = first >= u'A' && first <= u'Z' ? first.unicode() - 65 : 1;
    SetDlgItemText(kDriveText, QStringLiteral("Drive: ") + first);
    // Until the drive answers, the page shows its labels alone and no gauge.
    SetDlgItemText(kTotalText, QStringLiteral("Total (KB): "));
    SetDlgItemText(kFreeText, QStringLiteral("Free (KB): "));
    SetDlgItemText(kSectorText, QStringLiteral("B/Sect: "));
    answered_ = false;
    if (gauge_ && gauge_->IsWindow())
        gauge_->Invalidate(TRUE);

    if (!self_)
        self_ = std::make_shared<DiskInfoDialog *>(this);
    // Each page shown takes a new number. If the user goes from C: to D: before C: answers, the
    // late answer carries the old number and is dropped instead of appearing under D:.
    const uint64_t question = ++question_;
    const std::weak_ptr<DiskInfoDialog *> self = self_;
    queryDiskLater(diskQueryKey(QChar(char16_t(u'A' + index))), QString(), index + 1,
                   [self, question](const DiskInfo &disk, bool ok) {
                       const std::shared_ptr<DiskInfoDialog *> dialog = self.lock();
                       if (dialog && (*dialog)->question_ == question)
                           (*dialog)->showAnswer(disk, ok);
                   });
}

void DiskInfoDialog::showAnswer(const DiskInfo &disk, bool ok)
{
    disk_ = disk;
    // Set for a failed query too: the texts then read "Error." and the gauge is drawn from the
    // figures that came with the failure.
    answered_ = true;
    if (ok) {
        SetDlgItemText(kTotalText, QStringLiteral("Total (KB): ") + QString::number(disk.total / 1049));
        SetDlgItemText(kFreeText, QStringLiteral("Free (KB): ") + QString::number(disk.free / 1049));
        SetDlgItemText(kSectorText, QStringLiteral("B/Sect: ") + QString::number(disk.bytesPerSector));
    } else {
        SetDlgItemText(kTotalText, QStringLiteral("Total (KB): Error."));
        SetDlgItemText(kFreeText, QStringLiteral("Free (KB): Error."));
        SetDlgItemText(kSectorText, QStringLiteral("B/Sect: Error."));
    }
    if (gauge_ && gauge_->IsWindow())
        gauge_->Invalidate(TRUE);
}
