#pragma once
// A main bar on a fresh application state, placed and ready, with helpers to fill it with items
// and to size it in whole cells.
#include "app/app_state.h"
#include "bar/bar_layout.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "tests/app/app_test_support.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace bartest {

inline BarItem *addItem(BarWindow *bar, const QString &theApp, BYTE belongsTo = 0, BYTE group = 0,
                        const QString &name = QString())
{
    return new BarItem(bar, theApp, "", "", "", 0, name, 1, belongsTo, group, 0, 0, 0, -1,
                       nullptr, 0, 0, 32);
}

// The names of the bar's items, in bar order.
inline QStringList itemNames(const BarWindow *bar)
{
    QStringList out;
    for (const BarItem *i : bar->Items)
        out << i->Name;
    return out;
}

inline BarItem *addGroup(BarWindow *bar, BYTE group, const QString &name, BYTE belongsTo = 0)
{
    return addItem(bar, QStringLiteral("QORGROUP"), belongsTo, group, name);
}

// An item added on a popup bar of group: shown there, and mirrored by an item of that group on
// the main bar that runs program.
inline void expectMirroredOnMainBar(BarItem *added, BYTE group, const QString &program)
{
    EXPECT_EQ(added->BelongsTo, 0);
    EXPECT_EQ(added->Shown, 1);
    BarItem *mirror = added->Source;
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->Owner, appState->barWindow);
    EXPECT_EQ(mirror->BelongsTo, group);
    EXPECT_EQ(mirror->Source, added);
    EXPECT_EQ(mirror->TheApp, program);
}

class BarLayoutTest : public apptest::BarFixture {
protected:
    void SetUp() override
    {
        apptest::BarFixture::SetUp();
        appState->autoSize = 2;
        bar()->Ready = 1;
        place(RECT{100, 100, 100 + outerWidth(4), 100 + outerHeight(2)});
    }

    static int cellW() { return gridCellWidth(FALSE); }
    static int cellH() { return gridCellHeight(FALSE); }
    static int frameX() { return 2 * platform::GetSystemMetrics(SM_CXFRAME); }
    static int frameY()
    {
        return 2 * platform::GetSystemMetrics(SM_CYFRAME) + platform::GetSystemMetrics(SM_CYCAPTION);
    }
    // Outer size of a bar without tabs holding that many cells.
    static int outerWidth(int cols) { return cols * cellW() + frameX(); }
    static int outerHeight(int rows) { return rows * cellH() + frameY(); }

    void place(const RECT &r)
    {
        ProgrammaticMove = 1;
        bar()->MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
        ProgrammaticMove = 0;
        bar()->GetWindowRect(&bar()->LastRect);
    }
    RECT windowRect() const
    {
        RECT r;
        bar()->GetWindowRect(&r);
        return r;
    }
    // The bar shown, with a data folder in the test's own environment.
    void showWithDataFolder()
    {
        appState->dataPath = env.root() + "/data/";
        QDir().mkpath(appState->dataPath);
        bar()->ShowWindow(SW_SHOWNORMAL);
    }
    void addItems(int n, BYTE belongsTo = 0)
    {
        for (int i = 0; i < n; ++i)
            addItem(bar(), QString("C:\\APPS\\P%1.EXE").arg(i), belongsTo);
    }
};

}  // namespace bartest
