/*
 * Reads a desktop file into a DesktopEntry and answers questions about it. parseDesktopEntry first
 * collects raw values, plain and localised, then picks the locale and undoes the string escapes
 * while filling the fields. Exec stays one string until command() splits it, so the escapes are
 * undone before the quoting rules apply. Nothing is cached: PATH, the current desktop and, unless
 * it is passed in, the locale are taken from the environment at the time of the call.
 */
#include "platform/shell/desktop_entry.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <cstdlib>

namespace platform {

namespace {

bool isKeyChar(QChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Splits "Key[loc]" into its parts; false when the key is malformed.
bool splitKey(const QString &raw, QString *key, QString *locale)
{
    const qsizetype open = raw.indexOf('[');
    const QString base = open < 0 ? raw : raw.left(open);
    if (base.isEmpty())
        return false;
    for (QChar c : base)
        if (!isKeyChar(c))
            return false;
    if (open >= 0) {
        // "Name[]" has only 2 characters from the bracket on and is refused; "Name[x]" has 3.
        if (!raw.endsWith(']') || raw.size() - open < 3)
            return false;
        *locale = raw.mid(open + 1, raw.size() - open - 2);
        if (locale->contains('[') || locale->contains(']'))
            return false;
    } else {
        locale->clear();
    }
    *key = base;
    return true;
}

QStringList splitList(const QString &value)
{
    QStringList items;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Only \; is undone here, because unescapeDesktopValue would keep its backslash. The other
        // escapes stay raw until the item is complete.
        if (c == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
            current += ';';
            ++i;
        } else if (c == ';') {
            // Empty items are dropped, so "A;B;" gives two items and not three.
            if (!current.isEmpty())
                items << unescapeDesktopValue(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        items << unescapeDesktopValue(current);
    return items;
}

// Anything else, including the empty value of a missing key, is false.
bool toBool(const QString &value)
{
    return value == QLatin1String("true") || value == QLatin1String("1");
}

bool isFieldCode(QChar c)
{
    return QStringLiteral("fFuUdDnNickvm").contains(c);
}

QStringList currentDesktops()
{
    const QString value = QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP"));
    return value.split(':', Qt::SkipEmptyParts);
}

bool executableExists(const QString &program)
{
    if (program.contains('/')) {
        const QFileInfo info(program);
        // isFile keeps out folders, which usually have the executable bit set too.
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace

QString unescapeDesktopValue(const QString &value)
{
    if (!value.contains('\\'))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != '\\' || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[i + 1];
        switch (n.unicode()) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            // Not a string escape: left for the Exec quoting rules (\" and \$ ...).
            out += c;
            out += n;
            break;
        }
        // The pair is used up as a whole: \\n gives a backslash and an n, not a line break.
        ++i;
    }
    return out;
}

QStringList desktopEntryLocaleKeys(const QString &posixLocale)
{
    QString rest = posixLocale;
    QString modifier;
    // The modifier stands behind the encoding, so it has to be taken off first; cutting at the dot
    // would throw it away.
    const qsizetype at = rest.indexOf('@');
    if (at >= 0) {
        modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    const qsizetype dot = rest.indexOf('.');
    if (dot >= 0)
        rest.truncate(dot);
    QString lang = rest;
    QString country;
    const qsizetype underscore = rest.indexOf('_');
    if (underscore >= 0) {
        lang = rest.left(underscore);
        country = rest.mid(underscore + 1);
    }
    // Tested after the cuts, so "C.UTF-8" also gives no keys.
    if (lang.isEmpty() || lang == QLatin1String("C") || lang == QLatin1String("POSIX"))
        return {};
    QStringList keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << lang + '_' + country + '@' + modifier;
    if (!country.isEmpty())
        keys << lang + '_' + country;
    if (!modifier.isEmpty())
        keys << lang + '@' + modifier;
    keys << lang;
    return keys;
}

QString currentMessagesLocale()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        // A variable set to an empty string counts as unset and the next one is tried.
        if (!value.isEmpty())
            return QString::fromLocal8Bit(value);
    }
    return {};
}

// Walks the text once and builds one word at a time. Quotes do not end a word, so a"b c"d is the
// single word ab cd, while app "" %U gives app and an empty argument.
std::optional<QStringList> splitDesktopExec(const QString &exec)
{
    QStringList words;
    QString word;
    bool started = false;    // the current word has begun
    bool content = false;    // it holds characters (or is a quoted "")
    bool fieldCode = false;  // it held a field code
    bool inQuotes = false;

    auto finish = [&] {
        // A word made of field codes alone disappears with them; "" stays an empty argument.
        if (started && (!word.isEmpty() || (content && !fieldCode)))
            words << word;
        word.clear();
        started = content = fieldCode = false;
    };
    // An unknown code such as %z keeps both characters, while a known one leaves nothing but the
    // fieldCode mark.
    auto percent = [&](QChar n) {
        if (n == '%')
            word += '%';
        else if (isFieldCode(n))
            fieldCode = true;
        else
            word += QString('%') + n;
    };

    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        const bool hasNext = i + 1 < exec.size();
        // Inside quotes a backslash escapes only the four listed characters and is otherwise kept;
        // outside it escapes whatever follows.
        if (inQuotes) {
            if (c == '"')
                inQuotes = false;
            else if (c == '\\' && hasNext && QStringLiteral("\"`$\\").contains(exec[i + 1]))
                word += exec[++i];
            else if (c == '%' && hasNext)
                percent(exec[++i]);
            else
                word += c;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            finish();
            continue;
        }
        started = true;
        if (c == '"') {
            inQuotes = true;
            // Marks "" as a real argument; a quoted "%f" also sets fieldCode, so finish drops it.
            content = true;
        } else if (c == '\\' && hasNext) {
            word += exec[++i];
        } else if (c == '%' && hasNext) {
            percent(exec[++i]);
        } else {
            word += c;
        }
    }
    if (inQuotes)
        return std::nullopt;
    finish();
    return words;
}

QStringList DesktopEntry::command() const
{
    return splitDesktopExec(exec).value_or(QStringList());
}

QString DesktopEntry::program() const
{
    const QStringList words = command();
    return words.isEmpty() ? QString() : words.first();
}

QStringList DesktopEntry::arguments() const
{
    QStringList words = command();
    if (!words.isEmpty())
        words.removeFirst();
    return words;
}

// Exec is not looked at: without TryExec an entry counts as installed even when its program is
// missing.
bool DesktopEntry::isInstalled() const
{
    if (hidden)
        return false;
    return tryExec.isEmpty() || executableExists(tryExec);
}

// With XDG_CURRENT_DESKTOP unset the list is empty: an entry with OnlyShowIn is not shown and
// NotShowIn has no effect. With two desktops in the variable, one match in OnlyShowIn is enough,
// but one in NotShowIn rules the entry out.
bool DesktopEntry::isShownInCurrentDesktop() const
{
    const QStringList desktops = currentDesktops();
    if (!onlyShowIn.isEmpty()) {
        bool any = false;
        for (const QString &d : desktops)
            any = any || onlyShowIn.contains(d);
        if (!any)
            return false;
    }
    for (const QString &d : desktops)
        if (notShowIn.contains(d))
            return false;
    return true;
}

std::optional<DesktopEntry> parseDesktopEntry(const QByteArray &input, const QString &posixLocale)
{
    const QByteArray text = input.left(kDesktopEntryMaxFileSize);
    const QStringList localeKeys = desktopEntryLocaleKeys(posixLocale);

    bool seenGroup = false;
    bool inGroup = false;
    QHash<QString, QString> plain;                     // key -> raw value
    QHash<QString, QHash<QString, QString>> localised; // key -> locale -> raw value

    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            end = text.size();
        const qsizetype length = end - pos;
        const qsizetype start = pos;
        // Advanced before the first continue, or a skipped line would be read again without end.
        pos = end + 1;
        // An overlong line is skipped whole rather than cut.
        if (length > kDesktopEntryMaxLineLength)
            continue;
        QString line = QString::fromUtf8(text.constData() + start, length);
        if (line.endsWith('\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[')) {
            // A broken header does not end the current group; the lines after it still belong to
            // that group.
            if (!trimmed.endsWith(']'))
                continue;
            const bool isEntryGroup = trimmed == QLatin1String("[Desktop Entry]");
            // Only the first [Desktop Entry] group counts.
            inGroup = isEntryGroup && !seenGroup;
            seenGroup = seenGroup || isEntryGroup;
            continue;
        }
        if (!inGroup)
            continue;
        // The first = splits the line, so Exec=env A=b keeps "env A=b" as its value. 0 means an
        // empty key, -1 no = at all.
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        QString key, locale;
        if (!splitKey(line.left(eq).trimmed(), &key, &locale))
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        if (locale.isEmpty()) {
            // The first value of a key wins, here and for each locale below.
            if (!plain.contains(key))
                plain.insert(key, value);
        } else if (!localised[key].contains(locale)) {
            localised[key].insert(locale, value);
        }
    }
    // A group without keys still gives an entry, with empty fields.
    if (!seenGroup)
        return std::nullopt;

    // The tables hold raw values because a list must be split at ; before its items are unescaped.
    auto string = [&](const char *key) { return unescapeDesktopValue(plain.value(key)); };
    auto localeString = [&](const char *key) {
        // localeKeys run from most to least specific: for de_CH, a file with Name and Name[de]
        // gives Name[de]. Without a match the plain value is used, which is empty for a missing
        // key.
        const auto it = localised.constFind(key);
        if (it != localised.constEnd())
            for (const QString &loc : localeKeys)
                if (it->contains(loc))
                    return unescapeDesktopValue(it->value(loc));
        return string(key);
    };

    DesktopEntry entry;
    entry.type = string("Type");
    entry.name = localeString("Name");
    entry.genericName = localeString("GenericName");
    entry.comment = localeString("Comment");
    entry.exec = string("Exec");
    entry.tryExec = string("TryExec");
    entry.path = string("Path");
    entry.icon = localeString("Icon");
    entry.url = string("URL");
    entry.categories = splitList(plain.value("Categories"));
    entry.onlyShowIn = splitList(plain.value("OnlyShowIn"));
    entry.notShowIn = splitList(plain.value("NotShowIn"));
    entry.noDisplay = toBool(plain.value("NoDisplay"));
    entry.hidden = toBool(plain.value("Hidden"));
    entry.terminal = toBool(plain.value("Terminal"));
    return entry;
}

std::optional<DesktopEntry> parseDesktopEntry(const QByteArray &text)
{
    return parseDesktopEntry(text, currentMessagesLocale());
}

std::optional<DesktopEntry> readDesktopEntry(const QString &filePath)
{
    QFile file(filePath);
    // The file type is tested before opening, since opening a named pipe could block.
    if (!QFileInfo(filePath).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseDesktopEntry(file.read(kDesktopEntryMaxFileSize));
}

}  // namespace platform
