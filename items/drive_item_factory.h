#pragma once
// The one way drive items are made: a main-bar item whose TheApp is "QORDRIVE" and whose
// CommandLine holds the drive (a letter, a drive root or a network root).
#include "items/app_hot_key.h"
#include "platform/win_types.h"

#include <QString>

class BarItem;

BarItem *makeDriveItem(const QString &path, BYTE group, BOOL showAlways, const QString &name,
                       const AppHotKey *hotKey);
