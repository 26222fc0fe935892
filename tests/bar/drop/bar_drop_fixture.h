#pragma once
// A placed main bar with a data folder, and drops delivered to it as the window system delivers
// them: WM_DROPFILES with a drop handle.
#include "tests/bar/layout/bar_layout_fixture.h"

#include "items/bar_item.h"
#include "platform/ui/drop_files.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <optional>
#include <vector>

namespace droptest {

class BarDropTest : public bartest::BarLayoutTest {
protected:
    void SetUp() override
    {
        bartest::BarLayoutTest::SetUp();
        env.set("XDG_DATA_DIRS", env.root() + "/no-system-data");
        appState->confirmExit = 0;
        showWithDataFolder();
    }

    // An executable script below the temporary root.
    QString program(const QString &relativePath)
    {
        const QString path = env.writeFile(relativePath, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString folder(const QString &relativePath)
    {
        const QString path = env.root() + "/" + relativePath;
        QDir().mkpath(path);
        return path;
    }

    // A group item of the main bar for group, and the popup bar that shows it.
    BarWindow *addPopupBarFor(int group)
    {
        BarItem *groupItem = bartest::addGroup(bar(), BYTE(group), QStringLiteral("Popup %1").arg(group));
        bar()->OpenGroupPopup(groupItem);
        return BarWindow::FindPopupBar(group);
    }

    // A client point of the bar that no shown item covers.
    static POINT emptySpot(BarWindow *on)
    {
        RECT client;
        on->GetClientRect(&client);
        for (int y = client.bottom - 1; y >= 0; --y)
            for (int x = client.right - 1; x >= 0; --x)
                if (!ItemAtPoint(on, x, y, FALSE))
                    return POINT{x, y};
        return POINT{-1, -1};
    }

    struct Drop {
        QStringList files;
        std::vector<platform::DroppedPage> pages;
        bool control = false;
        std::optional<POINT> at;   // default: an empty spot
    };

    // Delivers the drop; the handle must have been finished.
    LRESULT drop(BarWindow *on, const Drop &d)
    {
        platform::DropFiles handle({d.files, d.pages}, d.at ? *d.at : emptySpot(on), true, d.control);
        const LRESULT result = on->SendMessage(WM_DROPFILES, WPARAM(&handle), 0);
        EXPECT_TRUE(handle.finished) << "the drop was not finished";
        return result;
    }
    LRESULT dropFiles(const QStringList &files) { return drop(bar(), Drop{files}); }

    static std::vector<BarItem *> itemsOf(const BarWindow *on, int belongsTo)
    {
        std::vector<BarItem *> out;
        for (BarItem *item : on->Items)
            if (item->BelongsTo == belongsTo)
                out.push_back(item);
        return out;
    }
    static QStringList namesOf(const std::vector<BarItem *> &items)
    {
        QStringList out;
        for (const BarItem *item : items)
            out << item->Name;
        return out;
    }
    static int savedItemCount()
    {
        const auto stored = apptest::userValue("NumApps");
        if (!stored || stored->data.size() != 4)
            return -1;
        return int(uchar(stored->data[0]) | uchar(stored->data[1]) << 8 | uchar(stored->data[2]) << 16
                   | uchar(stored->data[3]) << 24);
    }
};

}  // namespace droptest
