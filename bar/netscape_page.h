#pragma once
// The page a web browser shows, asked for over DDE (service "NETSCAPE", topic
// "WWW_GetWindowInfo") and added as an item by command 40044.
#include <QByteArray>
#include <QString>

// At most this many bytes of the browser's answer are used.
constexpr int kMaxWindowInfoBytes = 2000;
constexpr unsigned kWindowInfoTimeoutMs = 15000;

struct WindowInfo {
    QString address;   // as received, quotes included
    QString title;
};

// The answer ("address","title"): the address is the text before the first comma, the title
// starts two characters after it (at most 400 characters, a final double quote removed).
// Without a comma the whole answer is the address. Only the first 2000 bytes count, up to a NUL.
WindowInfo parseWindowInfo(const QByteArray &answer);
