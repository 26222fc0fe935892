/*
 * Turns the bytes of a REGEDIT4 text into a Regedit4Document, or stops at the first error and
 * names its line. The constructor splits the text into lines; run() has parse() walk them, handing
 * headers to parseSection and values to parseValue, which may use up further lines of hex data.
 * Sections and values that repeat an earlier name, case ignored, are merged through index_ and
 * valueIndex_. fail() records the error and returns false, which the callers pass up. A Reader
 * serves for one run, because run() moves the document out.
 */
#include "platform/registry/regedit4_reader.h"

#include "platform/registry/registry.h"

#include <map>

namespace platform {

namespace {

// These spellings also replace the root name as written in the file, so paths in the document
// start in upper case.
const char *const kRoots[] = {"HKEY_CURRENT_USER", "HKEY_USERS", "HKEY_LOCAL_MACHINE"};

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Strips only spaces and tabs, unlike QByteArray::trimmed, so other control bytes stay and are met
// by the parser.
QByteArray trimmed(QByteArray s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Callers must test for a negative result before they calculate with it.
    return -1;
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // fromUtf8 puts U+FFFD in place of malformed bytes, so encoding the text again gives other
    // bytes. A lone FF, for example, comes back as EF BF BD.
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

class Reader {
public:
    explicit Reader(const QByteArray &text) { splitLines(text); }

    std::optional<Regedit4Document> run(QString *error)
    {
        if (!parse()) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(errorLine_).arg(errorText_);
            return std::nullopt;
        }
        if (error)
            error->clear();
        return std::move(doc_);
    }

private:
    void splitLines(const QByteArray &text)
    {
        QByteArray body = text;
        // A byte order mark would keep the first line from being equal to REGEDIT4.
        if (body.startsWith("\xEF\xBB\xBF"))
            body.remove(0, 3);
        qsizetype start = 0;
        // The <= lets the text after the last line break count as a line, even when it is empty.
        // "a\nb" gives two lines; "a\n" gives "a" and an empty one, which is dropped below.
        while (start <= body.size()) {
            qsizetype end = body.indexOf('\n', start);
            if (end < 0)
                end = body.size();
            QByteArray line = body.mid(start, end - start);
            if (line.endsWith('\r'))
                line.chop(1);
            lines_.push_back(line);
            start = end + 1;
        }
        // A final line break does not start another line.
        if (!lines_.empty() && lines_.back().isEmpty() && body.endsWith('\n'))
            lines_.pop_back();
    }

    bool fail(int line, const QString &text)
    {
        // Lines count from 1, while lines_ is indexed from 0.
        errorLine_ = line;
        errorText_ = text;
        return false;
    }

    bool parse()
    {
        if (lines_.empty() || trimmed(lines_[0]) != "REGEDIT4")
            return fail(1, QStringLiteral("the file does not start with REGEDIT4"));
        int current = -1;          // index of the key being filled
        int headerLine = -1;       // line number of the last section header
        for (size_t i = 1; i < lines_.size(); ++i) {
            const int lineNo = int(i) + 1;
            const QByteArray line = trimmed(lines_[i]);
            if (line.isEmpty())
                continue;
            if (line.startsWith(';')) {
                // The class counts only on the line right after a header; anywhere else, even
                // after a blank line, the same text is a plain comment. Under a repeated section
                // it replaces the earlier class.
                if (line.startsWith(";class=") && headerLine == lineNo - 1 && current >= 0) {
                    auto cls = decodeUtf8(line.mid(7));
                    if (!cls)
                        return fail(lineNo, QStringLiteral("the class is not UTF-8 text"));
                    doc_.keys[current].className = *cls;
                }
                continue;
            }
            if (line.startsWith('[')) {
                if (!parseSection(line, lineNo, &current))
                    return false;
                headerLine = lineNo;
                continue;
            }
            if (line.startsWith('"') || line.startsWith('@')) {
                if (current < 0)
                    return fail(lineNo, QStringLiteral("a value before the first key"));
                // The loop index goes in by address because hex data may run over several lines;
                // it comes back at the last line used, and ++i moves on from there.
                if (!parseValue(&i, current))
                    return false;
                continue;
            }
            return fail(lineNo, QStringLiteral("not a key, a value or a comment"));
        }
        return true;
    }

    bool parseSection(const QByteArray &line, int lineNo, int *current)
    {
        // The last ] closes the header, so a key name may contain one: "[HKEY_USERS\a]b]" names
        // the key "a]b". Nothing but blanks may follow it.
        const qsizetype close = line.lastIndexOf(']');
        if (close < 0 || close != line.size() - 1)
            return fail(lineNo, QStringLiteral("a key line must end with ]"));
        const QByteArray inner = line.mid(1, close - 1);
        if (inner.startsWith('-'))
            return fail(lineNo, QStringLiteral("deleting keys is not supported"));
        auto path = decodeUtf8(inner);
        if (!path)
            return fail(lineNo, QStringLiteral("the key path is not UTF-8 text"));
        // Backslashes are not escaped in a header. A doubled or trailing one therefore leaves an
        // empty part, which is refused below.
        QStringList parts = path->split(QLatin1Char('\\'));
        QString root;
        for (const char *r : kRoots)
            if (parts[0].compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
                root = QLatin1String(r);
        if (root.isEmpty())
            return fail(lineNo, QStringLiteral("unknown root key \"%1\"").arg(parts[0]));
        parts[0] = root;
        for (qsizetype k = 1; k < parts.size(); ++k) {
            if (parts[k].isEmpty())
                return fail(lineNo, QStringLiteral("empty key name in the path"));
            if (parts[k].size() > REG_MAX_NAME)
                return fail(lineNo, QStringLiteral("key name longer than %1 characters").arg(REG_MAX_NAME));
        }
        const QString full = parts.join(QLatin1Char('\\'));
        const QString folded = full.toCaseFolded();
        auto found = index_.find(folded);
        // A section that comes again continues the first entry, which keeps its spelling and its
        // line number.
        if (found != index_.end()) {
            *current = found->second;
            return true;
        }
        Regedit4Key key;
        key.path = full;
        key.line = lineNo;
        doc_.keys.push_back(std::move(key));
        // Grows in step with doc_.keys, so that one index serves both; parseValue relies on this.
        valueIndex_.emplace_back();
        *current = int(doc_.keys.size()) - 1;
        index_[folded] = *current;
        return true;
    }

    // Reads a quoted string starting at text[*pos] == '"'; leaves *pos after the closing quote.
    bool parseQuoted(const QByteArray &text, qsizetype *pos, QByteArray *out, int lineNo)
    {
        // Comparing single bytes is enough in UTF-8, where no byte of a multi-byte character
        // equals a quote or a backslash. For "a\"b" with its quotes the result is a"b, and *pos
        // ends at 6.
        qsizetype p = *pos + 1;
        out->clear();
        while (p < text.size()) {
            const char c = text[p];
            if (c == '"') {
                *pos = p + 1;
                return true;
            }
            if (c == '\\') {
                if (p + 1 >= text.size())
                    return fail(lineNo, QStringLiteral("unterminated string"));
                const char n = text[p + 1];
                // Only these two escapes exist, so a Windows path must be written with doubled
                // backslashes.
                if (n != '\\' && n != '"')
                    return fail(lineNo, QStringLiteral("unknown escape \\%1 (write \\\\ for a backslash)")
                                            .arg(QLatin1Char(n)));
                out->append(n);
                p += 2;
                continue;
            }
            out->append(c);
            ++p;
        }
        return fail(lineNo, QStringLiteral("unterminated string"));
    }

    // Parses comma-separated bytes from one physical line; *more is set when it ends in '\'.
    bool parseHexBytes(const QByteArray &text, QByteArray *out, bool *more, bool *pendingComma,
                       int lineNo)
    {
        QByteArray rest = trimmed(text);
        *more = false;
        // The mark is taken off before splitting, so it cannot become part of the last byte.
        if (rest.endsWith('\\')) {
            *more = true;
            rest = trimmed(rest.left(rest.size() - 1));
        }
        if (rest.isEmpty()) {
            if (*more || !*pendingComma)
                return true;
            return fail(lineNo, QStringLiteral("a byte is missing after the last comma"));
        }
        const QList<QByteArray> tokens = rest.split(',');
        for (qsizetype t = 0; t < tokens.size(); ++t) {
            const QByteArray token = trimmed(tokens[t]);
            const bool last = t == tokens.size() - 1;
            if (token.isEmpty()) {
                // "01,02,\" carries on; a trailing comma is only allowed before a continuation.
                if (last && *more) {
                    *pendingComma = true;
                    return true;
                }
                return fail(lineNo, QStringLiteral("empty byte in hex data"));
            }
            // One digit is enough for a byte. The token is cut to 16 bytes in the message to keep
            // that short.
            if (token.size() > 2 || hexDigit(token[0]) < 0
                || (token.size() == 2 && hexDigit(token[1]) < 0))
                return fail(lineNo, QStringLiteral("\"%1\" is not a hex byte")
                                        .arg(QString::fromLatin1(token.left(16))));
            // "1f" gives 1 * 16 + 15 = 31, and "7" gives 7.
            int v = hexDigit(token[0]);
            if (token.size() == 2)
                v = v * 16 + hexDigit(token[1]);
            out->append(char(v));
            *pendingComma = false;
        }
        // Getting here with *more set means that the last token was a byte, as in "01,02\", where
        // the comma before the mark is missing.
        if (*more)
            return fail(lineNo, QStringLiteral("a line that goes on must end with a comma and \\"));
        return true;
    }

    bool parseValue(size_t *index, int keyIndex)
    {
        // Errors name this first line, except for bad bytes on a continuation line, which are
        // reported with their own line.
        const int lineNo = int(*index) + 1;
        const QByteArray line = trimmed(lines_[*index]);
        qsizetype pos = 0;
        QString name;
        // The name stays empty for @, and the quoted form refuses an empty name, so an empty name
        // in the document stands for the default value alone.
        if (line[0] == '@') {
            pos = 1;
        } else {
            QByteArray raw;
            if (!parseQuoted(line, &pos, &raw, lineNo))
                return false;
            auto decoded = decodeUtf8(raw);
            if (!decoded)
                return fail(lineNo, QStringLiteral("the value name is not UTF-8 text"));
            if (decoded->isEmpty())
                return fail(lineNo, QStringLiteral("empty value name (write @ for the default value)"));
            if (decoded->size() > REG_MAX_VALUE_NAME)
                return fail(lineNo, QStringLiteral("value name longer than %1 characters").arg(REG_MAX_VALUE_NAME));
            name = *decoded;
        }
        while (pos < line.size() && isSpace(line[pos]))
            ++pos;
        if (pos >= line.size() || line[pos] != '=')
            return fail(lineNo, QStringLiteral("= expected after the value name"));
        ++pos;
        while (pos < line.size() && isSpace(line[pos]))
            ++pos;
        // The line was trimmed, so data has no blanks at its end. Empty data matches none of the
        // forms and ends in the last error below.
        const QByteArray data = line.mid(pos);

        HiveValue value;
        value.name = name;
        if (data.startsWith('"')) {
            qsizetype p = 0;
            // The unescaped bytes go straight into the value; unlike the name, they are not
            // decoded.
            if (!parseQuoted(data, &p, &value.data, lineNo))
                return false;
            if (!trimmed(data.mid(p)).isEmpty())
                return fail(lineNo, QStringLiteral("text after the closing quote"));
            value.type = REG_SZ;
        } else if (data.startsWith("dword:")) {
            const QByteArray digits = trimmed(data.mid(6));
            // Eight hex digits fill exactly 32 bits, so v cannot overflow.
            if (digits.isEmpty() || digits.size() > 8)
                return fail(lineNo, QStringLiteral("dword: needs 1 to 8 hex digits"));
            uint32_t v = 0;
            for (char c : digits) {
                if (hexDigit(c) < 0)
                    return fail(lineNo, QStringLiteral("dword: needs 1 to 8 hex digits"));
                v = v * 16 + uint32_t(hexDigit(c));
            }
            value.type = REG_DWORD;
            // Shifting gives little-endian bytes whatever the byte order of the machine:
            // dword:0000001f becomes 1F 00 00 00.
            for (int b = 0; b < 4; ++b)
                value.data.append(char((v >> (8 * b)) & 0xFF));
        } else if (data.startsWith("hex:") || data.startsWith("hex(")) {
            qsizetype colon = data.indexOf(':');
            if (data.startsWith("hex:")) {
                value.type = REG_BINARY;
            } else {
                const qsizetype closing = data.indexOf(')');
                // The first colon must directly follow the bracket. In "hex(4):03" closing is 5
                // and colon is 6, and the digits are the single character at position 4.
                if (closing < 0 || colon != closing + 1)
                    return fail(lineNo, QStringLiteral("hex(TYPE): expected"));
                const QByteArray digits = data.mid(4, closing - 4);
                if (digits.isEmpty() || digits.size() > 8)
                    return fail(lineNo, QStringLiteral("the type in hex(TYPE) needs 1 to 8 hex digits"));
                uint32_t t = 0;
                for (char c : digits) {
                    if (hexDigit(c) < 0)
                        return fail(lineNo, QStringLiteral("the type in hex(TYPE) needs 1 to 8 hex digits"));
                    t = t * 16 + uint32_t(hexDigit(c));
                }
                // Any 32-bit number is taken as a type, known or not.
                value.type = t;
            }
            bool more = false;
            bool pendingComma = false;
            if (!parseHexBytes(data.mid(colon + 1), &value.data, &more, &pendingComma, lineNo))
                return false;
            // Continuation lines go to parseHexBytes without a look at their kind, so a comment
            // between them is an error. "hex:01,\" followed by "02" gives the bytes 01 02 and
            // leaves *index one line further.
            while (more) {
                if (*index + 1 >= lines_.size())
                    return fail(lineNo, QStringLiteral("the file ends inside hex data"));
                ++*index;
                if (!parseHexBytes(lines_[*index], &value.data, &more, &pendingComma, int(*index) + 1))
                    return false;
            }
            if (pendingComma)
                return fail(int(*index) + 1, QStringLiteral("a byte is missing after the last comma"));
        } else if (data == "-") {
            return fail(lineNo, QStringLiteral("deleting values is not supported"));
        } else {
            return fail(lineNo, QStringLiteral("unknown value data (expected \"text\", dword: or hex:)"));
        }

        Regedit4Key &key = doc_.keys[keyIndex];
        auto &names = valueIndex_[keyIndex];
        // The size before push_back is the position that the new value will get.
        const auto [slot, added] = names.try_emplace(value.name.toCaseFolded(), key.values.size());
        // A repeated value keeps its place and the first spelling of its name; only type and data
        // are replaced.
        if (!added) {
            key.values[slot->second].type = value.type;
            key.values[slot->second].data = value.data;
            return true;
        }
        key.values.push_back(std::move(value));
        return true;
    }

    std::vector<QByteArray> lines_;
    Regedit4Document doc_;
    // Maps the case-folded full path to the position in doc_.keys.
    std::map<QString, int> index_;
    std::vector<std::map<QString, size_t>> valueIndex_;   // per key: folded name -> position
    int errorLine_ = 0;
    QString errorText_;
};

}  // namespace

std::optional<Regedit4Document> readRegedit4(const QByteArray &text, QString *error)
{
    return Reader(text).run(error);
}

}  // namespace platform
