#pragma once
// Time and date texts in the user's locale: the short time format with seconds and the AM/PM
// marker taken out (hours stay 12-hour where the locale counts them so), and the short date
// format, as GetTimeFormat(TIME_NOSECONDS | TIME_NOTIMEMARKER) and GetDateFormat(DATE_SHORTDATE)
// give them.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace platform {

QString shortTimeText(const QTime &time, const QLocale &locale);
QString shortDateText(const QDate &date, const QLocale &locale);

// The current local time and date in the system locale.
QString currentShortTimeText();
QString currentShortDateText();

}  // namespace platform
