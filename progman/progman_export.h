#pragma once
// Export of one bar group to Program Manager: the group is created there and every item of it
// added, over a conversation of the export's own.
#include <QString>

class BarItem;

// The commands for a group of that name and for one of its items. A name is always quoted;
// an item's fields are quoted only when they hold a comma, a quote, a bracket or a parenthesis.
// Inside quotes a quote is doubled.
QString progmanCreateGroupCommand(const QString &name);
QString progmanShowGroupCommand(const QString &name);
QString progmanAddItemCommand(const BarItem &item);
// A field as the commands carry it.
QString progmanQuoted(const QString &text);
QString progmanField(const QString &text);

// The item menu's "&Export..." on a group item: asks, then sends the group and its items.
void exportGroupToProgman(const BarItem *groupItem);
