// Disk Information: a tab per drive letter in use, starting on the first fixed drive, the
// figures of the tab's drive and its gauge, also for drives that cannot be asked.
#include "tests/tools/drive_fixture.h"

#include "bar/bar_dialogs.h"
#include "platform/ui/control.h"
#include "tests/support/scripted_responder.h"
#include "tools/disk_info_dialog.h"

#include <QImage>

using namespace platform;

namespace {

// Typed as 64-bit, so products such as 500 * GB do not overflow an int.
constexpr uint64_t GB = uint64_t(1) << 30;

// The texts are kept with their labels, so a figure still awaited ("Total (KB): ") and one that
// failed ("Total (KB): Error.") compare as different. The visible flag reflects the total's
// control alone.
struct Page {
    QString drive, total, free, sectors;
    bool visible = false;
    bool operator==(const Page &) const = default;
};

// GoogleTest finds this overload through the type's namespace and prints readable texts when a
// comparison fails.
void PrintTo(const Page &p, std::ostream *os)
{
    *os << p.drive.toStdString() << " | " << p.total.toStdString() << " | " << p.free.toStdString()
        << " | " << p.sectors.toStdString() << (p.visible ? "" : " (hidden)");
}

class DiskInformation : public DriveFixture {
protected:
    void SetUp() override
    {
        // Has to run first: the base class marks device 8:1 as not removable, and the file written
        // below replaces that mark.
        DriveFixture::SetUp();
        appState->graphBrush = std::make_unique<Brush>(RGB(0, 0, 255));
        appState->graphAlertBrush = std::make_unique<Brush>(RGB(255, 0, 0));
        appState->gridPen = std::make_unique<Pen>(PS_SOLID, 1, RGB(127, 127, 127));
        // A system started from a removable disk, with two fixed ones and a share.
        env.writeFile("sys/dev/block/8:1/removable", "1\n");
        // The drive table is built inside this call from the sysfs files, so the removable mark
        // must already be in place. Letters follow the mount order and /proc gets none: C: is "/",
        // D: "/home", E: "/data" and F: the share.
        setMounts({
            {"/", "ext4", "/dev/sdb1", "/", 8, 1},
            {"/proc", "proc", "proc", "/", 0, 20},
            {"/home", "ext4", "/dev/sda2", "/", 8, 2},
            {"/data", "xfs", "/dev/sda3", "/", 8, 3},
            {"/mnt/share", "cifs", "//server/share", "/", 0, 40},
        });
        setFigures("/", 16 * GB, 4 * GB);
        setFigures("/home", 500 * GB, 250 * GB);
        setFigures("/data", 2 * GB, 0);
    }

    static Page page(Dialog &d)
    {
        // The figures arrive from a background query, so the controls are read only once no query
        // is pending. A test with a hanging drive cannot use this helper, since the wait would
        // time out and fail.
        EXPECT_TRUE(waitForDiskQueries(5000));
        return {d.GetDlgItemText(1630), d.GetDlgItemText(1622), d.GetDlgItemText(1623),
                d.GetDlgItemText(1624), d.GetDlgItem(1622)->IsWindowVisible()};
    }

    // Free (blue) and used (red) pixels across the middle of the gauge.
    static std::pair<int, int> gaugePixels(DiskInfoDialog &d)
    {
        Window *gauge = d.gaugeWindow();
        EXPECT_NE(gauge, nullptr);
        if (!gauge)
            return {};
        // Paints what is still pending, so that the surface holds the current tab's gauge before
        // it is sampled.
        gauge->UpdateWindow();
        const QImage &surface = gauge->surface();
        int blue = 0, red = 0;
        const int y = surface.height() / 2;
        for (int x = 0; x < surface.width(); ++x) {
            // qRgb() yields an opaque colour, so alpha is forced to 255 here; otherwise a pixel of
            // the right colour but another alpha would not be counted.
            const QRgb p = surface.pixel(x, y) | 0xFF000000;
            blue += p == qRgb(0, 0, 255);
            red += p == qRgb(255, 0, 0);
        }
        return {blue, red};
    }
};

TEST_F(DiskInformation, ATabPerDriveStartingOnTheFirstFixedDrive)
{
    ScriptedResponder responder;
    QStringList titles;
    int current = -1;
    Page shown;
    // The handler runs while the modal dialog is open. It copies what it sees into locals, because
    // the checks below come after the dialog has closed.
    responder.answerDialog([&](Dialog &d) {
        auto &dialog = static_cast<DiskInfoDialog &>(d);
        for (int i = 0; i < dialog.pageCount(); ++i)
            titles << dialog.pageTitle(i);
        current = dialog.currentPage();
        shown = page(d);
        return IDCANCEL;
    });
    OpenDiskInformation(mainBar);
    ASSERT_EQ(responder.requestsOf(ScriptedResponder::Kind::Dialog).size(), 1u);
    EXPECT_EQ(responder.requestsOf(ScriptedResponder::Kind::Dialog).front().text, "Disk Information");
    EXPECT_EQ(titles, (QStringList{"C:", "D:", "E:", "F:"}));
    EXPECT_EQ(current, 1) << "D: is the first fixed drive";
    // A displayed KB is 1049 bytes, rounded down: 500 * GB is 536870912000 bytes, and divided by
    // 1049 that gives 511793052.
    EXPECT_EQ(shown, (Page{"Drive: D", "Total (KB): 511793052", "Free (KB): 255896526",
                           "B/Sect: 512", true}));
}

TEST_F(DiskInformation, EveryTabShowsItsDriveOnTheOnePage)
{
    ScriptedResponder responder;
    std::vector<Page> pages;
    responder.answerDialog([&](Dialog &d) {
        auto &dialog = static_cast<DiskInfoDialog &>(d);
        // D: is already selected when the dialog opens, so it comes last and each step is a real
        // change of tab. The expected pages below follow this order, not that of the letters.
        for (int i : {0, 2, 3, 1}) {
            dialog.SelectPage(i);
            pages.push_back(page(d));
        }
        return IDCANCEL;
    });
    DiskInfoDialog dialog(mainBar);
    dialog.DoModal();
    const std::vector<Page> expected{
        {"Drive: C", "Total (KB): 16377377", "Free (KB): 4094344", "B/Sect: 512", true},
        {"Drive: E", "Total (KB): 2047172", "Free (KB): 0", "B/Sect: 512", true},
        // The share has no figures: it cannot be asked.
        {"Drive: F", "Total (KB): Error.", "Free (KB): Error.", "B/Sect: Error.", true},
        {"Drive: D", "Total (KB): 511793052", "Free (KB): 255896526", "B/Sect: 512", true},
    };
    EXPECT_EQ(pages, expected);
}

TEST_F(DiskInformation, WithoutAFixedDriveTheFirstTabStarts)
{
    // Device 8:1 still carries the removable mark from SetUp and a share is not a fixed disk, so
    // no tab qualifies and the start falls back to index 0.
    setMounts({{"/", "ext4", "/dev/sdb1", "/", 8, 1}, {"/mnt/share", "cifs", "//server/share", "/", 0, 40}});
    const DiskTabs tabs = diskTabs();
    EXPECT_EQ(tabs.titles, (QStringList{"C:", "D:"}));
    EXPECT_EQ(tabs.start, 0);
}

TEST_F(DiskInformation, TheGaugeShowsTheFreeShareAndInMonochromeOnlyThat)
{
    for (BOOL mono : {0, 1}) {
        // Set before the dialog is made, so the whole run, first paint included, sees one mode.
        appState->mono = mono;
        ScriptedResponder responder;
        std::pair<int, int> half, full;
        responder.answerDialog([&](Dialog &d) {
            auto &dialog = static_cast<DiskInfoDialog &>(d);
            page(d);
            half = gaugePixels(dialog);   // D: half free
            dialog.SelectPage(2);
            page(d);
            full = gaugePixels(dialog);   // E: nothing free
            return IDCANCEL;
        });
        DiskInfoDialog dialog(mainBar);
        dialog.DoModal();
        EXPECT_GT(half.first, 50) << mono;
        if (mono) {
            EXPECT_EQ(half.second, 0);
            EXPECT_EQ(full.second, 0);
        } else {
            // The halves may differ by a few pixels, because the edges around and between them
            // take columns from the fills.
            EXPECT_LE(std::abs(half.first - half.second), 4);
            EXPECT_GT(full.second, 100);
        }
        EXPECT_EQ(full.first, 0);
    }
}

TEST_F(DiskInformation, ADriveThatGoesWhileTheDialogIsOpenShowsError)
{
    ScriptedResponder responder;
    Page before, after;
    responder.answerDialog([&](Dialog &d) {
        auto &dialog = static_cast<DiskInfoDialog &>(d);
        before = page(d);
        // The tabs were made when the dialog opened, so index 2 still means E:. The figures for
        // "/data" also remain set; the error comes from the letter no longer being in the drive
        // table.
        setMounts({{"/", "ext4", "/dev/sdb1", "/", 8, 1}});   // everything but C: unmounted
        dialog.SelectPage(2);
        after = page(d);
        return IDCANCEL;
    });
    DiskInfoDialog dialog(mainBar);
    dialog.DoModal();
    EXPECT_EQ(before.drive, "Drive: D");
    EXPECT_EQ(after, (Page{"Drive: E", "Total (KB): Error.", "Free (KB): Error.", "B/Sect: Error.", true}));
}

TEST_F(DiskInformation, AHangingDriveLeavesTheDialogWorkingAndItsAnswerFindsNoDialog)
{
    // D: is the starting tab, so its question has to be blocked before the dialog opens.
    hang("/home");
    ScriptedResponder responder;
    Page waiting, other;
    responder.answerDialog([&](Dialog &d) {
        auto &dialog = static_cast<DiskInfoDialog &>(d);
        // A false result proves that the question about D: is still open. The labels are then
        // expected without figures, neither "Error." nor numbers.
        EXPECT_FALSE(waitForDiskQueries(300));
        waiting = {d.GetDlgItemText(1630), d.GetDlgItemText(1622), d.GetDlgItemText(1623),
                   d.GetDlgItemText(1624), true};
        dialog.SelectPage(0);
        // Still false because D: remains blocked, but the 300 ms give the answer for C: time to
        // arrive, which shows that one stuck drive does not hold up another.
        EXPECT_FALSE(waitForDiskQueries(300));
        other = {d.GetDlgItemText(1630), d.GetDlgItemText(1622), {}, {}, true};
        return IDCANCEL;
    });
    {
        // The inner scope destroys the dialog before release(), so the late answer for D: has no
        // dialog left to go to.
        DiskInfoDialog dialog(mainBar);
        dialog.DoModal();
    }
    EXPECT_EQ(waiting, (Page{"Drive: D", "Total (KB): ", "Free (KB): ", "B/Sect: ", true}));
    EXPECT_EQ(other.drive, "Drive: C");
    EXPECT_EQ(other.total, "Total (KB): 16377377");
    release();   // answered after the dialog has gone
    EXPECT_TRUE(waitForDiskQueries(5000));
}

}  // namespace
