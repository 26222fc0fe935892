// Files and pages dropped on a bar.
#include "bar/bar_drop.h"

#include "app/app_state.h"
#include "bar/bar_paint.h"
#include "bar/bar_window.h"
#include "items/add_file_item.h"
#include "items/bar_item.h"
#include "launch/launch_engine.h"
#include "platform/ui/drop_files.h"

#include <vector>

using namespace platform;

namespace {

// The title cut to what is kept, at a character boundary.
QString keptTitle(QString title)
{
    // The cut to 400 UTF-16 units comes first, so the loop below has at most 400 characters to
    // chop. The loop ends when fitsStoredText accepts what is left.
    title = title.left(kMaxPageTitleChars);
    while (!fitsStoredText(title))
        title.chop(1);
    // A cut between the halves of a surrogate pair leaves a lone high half at the end, which is no
    // character.
    if (!title.isEmpty() && title.back().isHighSurrogate())
        title.chop(1);
    return title;
}

}  // namespace

BarItem *AddPageItem(const QString &address, const QString &title)
{
    BarWindow *mainBar = appState ? appState->barWindow : nullptr;
    if (!mainBar)
        return nullptr;
    // Unlike the title, the address is refused rather than cut, since a shortened address would
    // lead elsewhere.
    if (!fitsStoredText(address)) {
        refuseLongName(address);
        return nullptr;
    }
    BarItem *item = new BarItem(mainBar, QStringLiteral("QORURL"), QString(), address, QString(), 0,
                                keptTitle(title), 1, 0, 0, 0, 0, 1, -1, nullptr, 0, 0, 0x20);
    mainBar->ShowGroup(mainBar->CurrentGroup);
    saveAfterDrop();
    return item;
}

void BarWindow::AcceptDroppedFiles()
{
    DragAcceptFiles(TRUE);
}

LRESULT BarWindow::OnDropFiles(DropFiles *drop)
{
    DropBatch batch;
    // The pages are copied out before the drop is finished or handed to an item, because they
    // become items only at the end.
    std::vector<DroppedPage> pages(DragQueryPage(drop, kDropQueryCount, nullptr));
    for (UINT i = 0; i < pages.size(); ++i)
        DragQueryPage(drop, i, &pages[i]);

    LRESULT result = 1;
    const UINT count = DragQueryFile(drop, kDropQueryCount, nullptr, 0);
    POINT point;
    DragQueryPoint(drop, &point);
    // A drop of pages alone has no target; it takes the second branch, where the loop runs zero
    // times and DragFinish still follows.
    BarItem *target = count > 0 ? ItemAtPoint(this, point.x, point.y, FALSE) : nullptr;
    if (target) {
        result = DropFilesOnItem(target, drop);
    } else {
        const bool control = DragQueryControl(drop);
        for (UINT i = 0; i < count; ++i) {
            // Whole names: one cut short would name another file.
            QString file;
            DragQueryFile(drop, i, &file, DragQueryFile(drop, i, nullptr, 0));
            // With Ctrl held a file becomes the background instead of an item. Several files are
            // applied in turn, so the last one that fits stays.
            if (!control) {
                AddFileItem(file);
            } else if (fitsStoredText(file)) {
                SetBackground(file);
                saveAfterDrop();
            } else {
                refuseLongName(file);
            }
        }
        DragFinish(drop);
    }

    for (const DroppedPage &page : pages)
        AddPageItem(QLatin1Char('"') + page.address + QLatin1Char('"'),
                    page.title.isEmpty() ? page.address : page.title);
    return result;
}
