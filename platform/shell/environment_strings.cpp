/*
 * Expands %NAME% references in one left-to-right pass, asking a lookup function for each name. The
 * one-argument form passes environmentVariable() as that lookup, and a text without "%" comes back
 * untouched.
 */
#include "platform/shell/environment_strings.h"

#include <QProcessEnvironment>

namespace platform {

std::optional<QString> environmentVariable(const QString &name)
{
    if (name.isEmpty() || name.contains('='))
        return std::nullopt;
    const QByteArray local = name.toLocal8Bit();
    if (qEnvironmentVariableIsSet(local.constData()))
        return qEnvironmentVariable(local.constData());
    // Listing the names needs a full copy of the environment, so it is made only after the exact
    // match has failed.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : env.keys())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return env.value(key);
    return std::nullopt;
}

QString expandEnvironmentStrings(const QString &text, const EnvironmentLookup &lookup)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        const qsizetype close = text.indexOf('%', i + 1);
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        const QString name = text.mid(i + 1, close - i - 1);
        if (const std::optional<QString> value = name.isEmpty() ? std::nullopt : lookup(name)) {
            out += *value;
            i = close + 1;
        } else {
            // Resuming on the closing "%" still moves forward, as it lies past i. With A undefined
            // and B set to 1, "%A%B%" gives "%A" and then 1.
            out += text.mid(i, close - i);
            i = close;
        }
    }
    return out;
}

QString expandEnvironmentStrings(const QString &text)
{
    if (!text.contains('%'))
        return text;
    return expandEnvironmentStrings(text, environmentVariable);
}

}  // namespace platform
