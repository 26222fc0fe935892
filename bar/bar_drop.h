#pragma once
// Web pages as items: a page dragged from a browser, or the one a browser reports over DDE.
#include <QString>

class BarItem;

// The longest title a page item keeps.
constexpr int kMaxPageTitleChars = 400;

// A page as an item of the main group on the main bar, whatever group is shown: TheApp "QORURL",
// the address as the browser gave it in CommandLine, the title as its name (cut to what is
// kept). Null, the user told, when the address is too long to be kept.
BarItem *AddPageItem(const QString &address, const QString &title);
