/*
 * Turns a Regedit4Document into text, key by key, and stops at the first name or class it cannot
 * write. writeRegedit4() picks the shortest form that keeps a value's type and exact bytes: quoted
 * text, dword or hex. The text is built in memory, so a failure returns no partial output.
 */
#include "platform/registry/regedit4_writer.h"

#include "platform/registry/registry.h"


namespace platform {

namespace {

constexpr int kLineWidth = 78;

// Names and classes have no hex form to fall back on, so a control character in them fails the
// whole document. Unlike fitsQuotedForm(), this also refuses a tab.
bool hasControl(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// Escaping byte by byte cannot split a UTF-8 character, since its multi-byte sequences hold no
// byte below 0x80. C:\a becomes "C:\\a".
QByteArray quoted(const QByteArray &bytes)
{
    QByteArray out = "\"";
    for (char c : bytes) {
        if (c == '\\' || c == '"')
            out.append('\\');
        out.append(c);
    }
    out.append('"');
    return out;
}

// The quoted form carries UTF-8 text on one line; anything else goes as hex(1).
bool fitsQuotedForm(const QByteArray &bytes)
{
    for (char c : bytes) {
        const auto u = uchar(c);
        if ((u < 0x20 && u != '\t') || u == 0x7F)
            return false;
    }
    // Anything the decoder would have to replace (stray, cut or overlong sequences) is not text.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

void appendHex(QByteArray *out, const QByteArray &prefix, const QByteArray &bytes)
{
    static const char digits[] = "0123456789abcdef";
    QByteArray line = prefix;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto u = uchar(bytes[i]);
        line.append(digits[u >> 4]).append(digits[u & 15]);
        if (i + 1 < bytes.size()) {
            line.append(',');
            // The next byte needs two digits and a comma, and one column is kept for the
            // backslash. A continuation line thus takes 25 bytes: 2 + 25 * 3 = 77 columns, 78 with
            // the backslash. Breaking only after a comma means the last byte never leaves a
            // dangling continuation.
            if (line.size() + 3 > kLineWidth - 1) {
                out->append(line).append("\\\n");
                line = "  ";
            }
        }
    }
    out->append(line).append('\n');
}

}  // namespace

std::optional<QByteArray> writeRegedit4(const Regedit4Document &document, QString *error)
{
    QByteArray out = "REGEDIT4\n";
    for (const Regedit4Key &key : document.keys) {
        if (hasControl(key.path)) {
            if (error)
                *error = QStringLiteral("the key name \"%1\" cannot be written").arg(key.path);
            return std::nullopt;
        }
        out.append("\n[").append(key.path.toUtf8()).append("]\n");
        if (!key.className.isEmpty()) {
            if (hasControl(key.className)) {
                if (error)
                    *error = QStringLiteral("the class of key \"%1\" cannot be written").arg(key.path);
                return std::nullopt;
            }
            out.append(";class=").append(key.className.toUtf8()).append('\n');
        }
        for (const HiveValue &value : key.values) {
            if (hasControl(value.name)) {
                if (error)
                    *error = QStringLiteral("a value name of key \"%1\" cannot be written").arg(key.path);
                return std::nullopt;
            }
            const QByteArray name = value.name.isEmpty() ? QByteArray("@") : quoted(value.name.toUtf8());
            // String data with a stored terminating zero fails fitsQuotedForm() and goes out as
            // hex(1), which keeps that byte.
            if (value.type == REG_SZ && fitsQuotedForm(value.data)) {
                out.append(name).append('=').append(quoted(value.data)).append('\n');
            } else if (value.type == REG_DWORD && value.data.size() == 4) {
                // Data is little-endian, so the bytes are taken from the last down: 78 56 34 12
                // gives dword:12345678. A REG_DWORD of 1 or 2 bytes goes out as hex(4) instead, as
                // this form would lose its length.
                uint32_t v = 0;
                for (int b = 3; b >= 0; --b)
                    v = (v << 8) | uchar(value.data[b]);
                out.append(name).append("=dword:")
                    .append(QByteArray::number(v, 16).rightJustified(8, '0')).append('\n');
            } else if (value.type == REG_BINARY) {
                appendHex(&out, name + "=hex:", value.data);
            } else {
                appendHex(&out, name + "=hex(" + QByteArray::number(value.type, 16) + "):", value.data);
            }
        }
    }
    out.append('\n');
    if (error)
        error->clear();
    return out;
}

}  // namespace platform
