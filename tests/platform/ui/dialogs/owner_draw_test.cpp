// Owner-drawn list boxes and buttons: the owner measures items once (fixed) or per item
// (variable) and draws them, with what it drew kept for selection changes.
#include "dialog_fixtures.h"

#include "platform/gdi/brush.h"
#include "platform/gdi/device_context.h"

#include <QCoreApplication>
#include <QImage>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace dialog_test;

namespace {

// An owner that logs each measure and draw request before answering it, then paints little enough
// that single pixels show which request was served.
class IconListDialog : public RecordingDialog {
public:
    using RecordingDialog::RecordingDialog;
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    int height = 34;
    void OnMeasureItem(int id, MEASUREITEMSTRUCT *mis) override
    {
        // The copy is taken before the answer is filled in, so the log shows the request as it
        // came from the control.
        measured.push_back(*mis);
        mis->itemWidth = 34;
        // Each index adds 4 pixels: item 0 is 34 high and item 1 is 38. This lets a variable list
        // be told from a fixed one.
        mis->itemHeight = UINT(height + int(mis->itemID) * 4);
    }
    void OnDrawItem(int id, DRAWITEMSTRUCT *dis) override
    {
        drawn.push_back(*dis);
        // The request is already logged at this point; without a device context there is nothing
        // to paint on.
        if (!dis->hDC)
            return;
        // Item 1 paints itself green through the device context, in the list's coordinates.
        if (dis->itemID == 1 && (dis->itemAction & ODA_DRAWENTIRE)) {
            Brush green(RGB(0, 255, 0));
            dis->hDC->FillRect(dis->rcItem, &green);
        }
        // Selection paints just the frame, red when the item becomes selected and white when it
        // stops being so, and leaves the inside as it was.
        if (dis->itemAction & ODA_SELECT) {
            Brush frame((dis->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(255, 255, 255));
            dis->hDC->FrameRect(dis->rcItem, &frame);
        }
    }
    // The action is compared for equality, not as a mask, so a request that combines several
    // actions is not counted.
    size_t drawsOf(UINT item, UINT action) const
    {
        size_t n = 0;
        for (const DRAWITEMSTRUCT &d : drawn)
            if (d.itemID == item && d.itemAction == action)
                ++n;
        return n;
    }
};

QImage paintList(Control *list)
{
    auto *view = qobject_cast<QListWidget *>(list->widget());
    QCoreApplication::processEvents();   // the list lays its items out from the event loop
    // Grabs the viewport and not the whole list, so pixel (0, 0) is the corner of the item area,
    // inside the border.
    return view->viewport()->grab().toImage();
}

TEST(OwnerDraw, FixedListIsMeasuredOnceAndDrawnByTheOwner)
{
    IconListDialog dialog(dialogTemplate({controlTemplate("Listbox", 1605, "", 4, 4, 200, 100,
                                                           LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_BORDER)}));
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    // The one question comes while the dialog is being created, before the list has an item.
    ASSERT_EQ(dialog.measured.size(), 1u);
    EXPECT_EQ(dialog.measured[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(dialog.measured[0].CtlID, 1605u);
    Control *list = dialog.GetDlgItem(1605);
    EXPECT_EQ(list->GetItemHeight(0), 34);
    for (int i = 0; i < 3; ++i) {
        list->AddString("Hi !");
        // Item data starts at 100, so the value 101 seen later shows that the request carries the
        // data of item 1 and not its index.
        list->SetItemData(i, uintptr_t(100 + i));
    }
    EXPECT_EQ(dialog.measured.size(), 1u);   // fixed: no more questions

    const QImage first = paintList(list);
    ASSERT_GE(dialog.drawsOf(1, ODA_DRAWENTIRE), 1u);
    // Ends up at the last request for item 1. It points into the log, so it must not be used once
    // the log is cleared below.
    const DRAWITEMSTRUCT *item1 = nullptr;
    for (const DRAWITEMSTRUCT &d : dialog.drawn)
        if (d.itemID == 1)
            item1 = &d;
    ASSERT_NE(item1, nullptr);
    EXPECT_EQ(item1->CtlType, ODT_LISTBOX);
    EXPECT_EQ(item1->hwndItem, list);
    EXPECT_EQ(item1->itemData, 101u);
    EXPECT_EQ(item1->rcItem.Height(), 34);
    // Item 1 starts one item height down, so the pixel at y = 44 lies 10 pixels inside it and the
    // one at y = 10 lies in item 0.
    EXPECT_EQ(item1->rcItem.top, 34);
    EXPECT_EQ(first.pixelColor(5, 34 + 10), QColor(0, 255, 0));
    EXPECT_NE(first.pixelColor(5, 10), QColor(0, 255, 0));

    // Selecting asks for ODA_SELECT on top of what was drawn: the frame is red, the fill stays.
    dialog.drawn.clear();
    list->SetCurSel(1);
    const QImage selected = paintList(list);
    ASSERT_GE(dialog.drawsOf(1, ODA_SELECT), 1u);
    // No full redraw is asked for, so the green found below must be what was kept from the first
    // paint.
    EXPECT_EQ(dialog.drawsOf(1, ODA_DRAWENTIRE), 0u);
    // (0, 34) is the top left corner of item 1 and so part of its frame; (5, 44) lies inside the
    // frame.
    EXPECT_EQ(selected.pixelColor(0, 34), QColor(255, 0, 0));
    EXPECT_EQ(selected.pixelColor(5, 34 + 10), QColor(0, 255, 0));

    // Nothing changed: the owner is not asked again.
    dialog.drawn.clear();
    paintList(list);
    EXPECT_TRUE(dialog.drawn.empty());
    dialog.DestroyWindow();
}

TEST(OwnerDraw, VariableListMeasuresEachItem)
{
    IconListDialog dialog(dialogTemplate({controlTemplate("Listbox", 1605, "", 4, 4, 200, 100,
                                                           LBS_OWNERDRAWVARIABLE | WS_BORDER)}));
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    Control *list = dialog.GetDlgItem(1605);
    // Drops whatever was asked during creation, so the count below covers the two added strings
    // alone.
    dialog.measured.clear();
    list->AddString("a");
    list->AddString("b");
    ASSERT_EQ(dialog.measured.size(), 2u);
    EXPECT_EQ(dialog.measured[1].itemID, 1u);
    EXPECT_EQ(list->GetItemHeight(0), 34);
    // 34 + 1 * 4 = 38, the answer given for index 1.
    EXPECT_EQ(list->GetItemHeight(1), 38);
    dialog.DestroyWindow();
}

TEST(OwnerDraw, OwnerDrawnButtonAsksOnEveryPaint)
{
    IconListDialog dialog(dialogTemplate({controlTemplate("Button", 1629, "", 4, 4, 40, 20, BS_OWNERDRAW)}));
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    Control *button = dialog.GetDlgItem(1629);
    // Nothing changes between the two grabs, yet each has to reach the owner: a button keeps no
    // earlier drawing as the list does.
    button->widget()->grab();
    button->widget()->grab();
    // A lower bound, because showing the dialog may already have painted the button.
    ASSERT_GE(dialog.drawn.size(), 2u);
    EXPECT_EQ(dialog.drawn.back().CtlType, ODT_BUTTON);
    EXPECT_EQ(dialog.drawn.back().itemAction, ODA_DRAWENTIRE);
    RECT client;
    button->GetClientRect(&client);
    // The rectangle to draw in is the button's whole client area, in the button's own coordinates.
    EXPECT_EQ(dialog.drawn.back().rcItem, client);
    dialog.DestroyWindow();
}

}  // namespace
