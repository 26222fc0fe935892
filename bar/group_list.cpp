/*
 * Stores each group number as text at the end of its list line and reads it back, so a dialog
 * needs no table beside its list.
 */
#include "bar/group_list.h"

#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/ui/control.h"

QString groupListLine(const QString &name, int group, int spaces)
{
    return name + QString(spaces, QLatin1Char(' ')) + QString::number(group);
}

int groupOfListLine(const QString &line)
{
    // "Mail", 68 spaces and 12 end in "  12", which gives 12; text without a number gives 0, the
    // main group's number.
    return line.right(4).trimmed().toInt();
}

void fillGroupList(platform::Control *list, const BarWindow *mainBar, int spaces)
{
    if (!list || !mainBar)
        return;
    list->AddString(groupListLine(mainBar->MainGroupName, 0, spaces));
    for (const BarItem *item : mainBar->Items)
        if (item->TheApp.contains(QLatin1String("QORGROUP")))
            list->AddString(groupListLine(item->Name, item->Group, spaces));
}
