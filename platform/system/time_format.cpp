#include "platform/system/time_format.h"

#include <QDateTime>
#include <QRegularExpression>

namespace platform {

namespace {

// The short format without its seconds (":ss", ".zzz" and the like), keeping the rest.
QString withoutSeconds(QString format)
{
    static const QRegularExpression seconds(QStringLiteral("[:.,]?s{1,2}([.,]z{1,3})?"));
    format.remove(seconds);
    return format;
}

}  // namespace

QString shortTimeText(const QTime &time, const QLocale &locale)
{
    // Formatted with the marker in place, so that Qt counts hours as the locale does, which is
    // then cut out of the text.
    QString text = locale.toString(time, withoutSeconds(locale.timeFormat(QLocale::ShortFormat)));
    for (const QString &marker : {locale.amText(), locale.pmText()}) {
        if (marker.isEmpty())
            continue;
        text.remove(marker);
    }
    return text.simplified();
}

QString shortDateText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

QString currentShortTimeText()
{
    return shortTimeText(QTime::currentTime(), QLocale::system());
}

QString currentShortDateText()
{
    return shortDateText(QDate::currentDate(), QLocale::system());
}

}  // namespace platform
