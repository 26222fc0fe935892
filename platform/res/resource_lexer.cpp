/*
 * Reads the script text once from front to back and appends tokens to the caller's list, closing
 * it with an End token that carries the last line number. The main loop skips blanks and comments,
 * then sends a '#' that comes first on its line to the directive code and anything else to the
 * token code. These steps share the position, the line number and the line-start flag, so each
 * must leave the position on the first unread character. A fault is thrown from whatever depth it
 * occurs at, and the entry point turns it into a false result and an empty list.
 */
#include "platform/res/resource_lexer.h"

#include <cstdint>
#include <string>

namespace platform {
namespace {

// ASCII only and independent of the locale, so the bytes of an accented letter cannot be part of a
// name and token() rejects them.
bool isIdentStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isIdentChar(char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Takes a code point of at most four hexadecimal digits, which needs at most three bytes. 0x20AC
// gives 0xE0 | 2 = 0xE2, then 0x80 | 0x02 = 0x82, then 0x80 | 0x2C = 0xAC.
void appendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

struct LexFailure {
    int line;
    QString message;
};

class Lexer {
public:
    Lexer(const QByteArray &text, std::vector<ResourceToken> *tokens)
        : s_(text.constData()), n_(size_t(text.size())), out_(tokens)
    {
    }

    void run()
    {
        while (true) {
            skipBlanksAndComments(false);
            if (pos_ >= n_)
                break;
            // The flag is still set after blanks and comments, so an indented '#' counts too. A
            // '#' later in a line goes to token(), which rejects it.
            if (s_[pos_] == '#' && atLineStart_) {
                directive();
                continue;
            }
            token();
        }
        ResourceToken end;
        end.kind = ResourceToken::Kind::End;
        end.line = line_;
        out_->push_back(end);
    }

private:
    // Past the end this gives '\0', so looking one or two characters ahead needs no bounds check
    // of its own.
    char at(size_t i) const { return i < n_ ? s_[i] : '\0'; }

    [[noreturn]] void fail(int line, const QString &message) { throw LexFailure{line, message}; }

    // Skips spaces and comments. In a directive an unescaped line end stops the skip (and is
    // left unread); a backslash before the line end continues the directive.
    void skipBlanksAndComments(bool inDirective)
    {
        while (pos_ < n_) {
            char c = s_[pos_];
            if (c == '\n') {
                if (inDirective)
                    return;
                ++line_;
                ++pos_;
                atLineStart_ = true;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (inDirective && c == '\\' && (at(pos_ + 1) == '\n' ||
                                                   (at(pos_ + 1) == '\r' && at(pos_ + 2) == '\n'))) {
                // Passes the backslash and the line end, two characters with LF or three with CR
                // LF, and still counts the line so that later messages stay right.
                pos_ += at(pos_ + 1) == '\n' ? 2 : 3;
                ++line_;
            } else if (c == '/' && at(pos_ + 1) == '/') {
                while (pos_ < n_ && s_[pos_] != '\n')
                    ++pos_;
            } else if (c == '/' && at(pos_ + 1) == '*') {
                const int startLine = line_;
                pos_ += 2;
                while (pos_ < n_ && !(s_[pos_] == '*' && at(pos_ + 1) == '/')) {
                    if (s_[pos_] == '\n')
                        ++line_;
                    ++pos_;
                }
                if (pos_ >= n_)
                    fail(startLine, QStringLiteral("unterminated comment"));
                pos_ += 2;
            } else {
                return;
            }
        }
    }

    void directive()
    {
        const int startLine = line_;
        ++pos_;
        skipBlanksAndComments(true);
        size_t start = pos_;
        while (pos_ < n_ && isIdentChar(s_[pos_]))
            ++pos_;
        const QByteArray name(s_ + start, int(pos_ - start));
        atLineStart_ = false;
        // Conditions such as #if are skipped, not evaluated, so the definitions and statements of
        // all their branches are read.
        if (name != "define") {
            skipDirectiveRest();
            return;
        }
        skipBlanksAndComments(true);
        if (pos_ >= n_ || !isIdentStart(s_[pos_]))
            fail(startLine, QStringLiteral("#define without a name"));
        start = pos_;
        while (pos_ < n_ && isIdentChar(s_[pos_]))
            ++pos_;
        const QString macro = QString::fromLatin1(s_ + start, int(pos_ - start));
        if (at(pos_) == '(') {   // a function-like macro has no value a script could use
            skipDirectiveRest();
            return;
        }
        // Define holds the name, the tokens of the value follow and DefineEnd closes them:
        // "#define A 5" gives Define A, Number 5, DefineEnd. The parser needs this bracket because
        // line ends give no token.
        ResourceToken def;
        def.kind = ResourceToken::Kind::Define;
        def.line = startLine;
        def.text = macro;
        out_->push_back(def);
        while (true) {
            skipBlanksAndComments(true);
            if (pos_ >= n_ || s_[pos_] == '\n')
                break;
            token();
        }
        ResourceToken end;
        end.kind = ResourceToken::Kind::DefineEnd;
        end.line = line_;
        out_->push_back(end);
    }

    // The rest of an ignored preprocessor line, with its continuations, strings and comments.
    void skipDirectiveRest()
    {
        while (true) {
            skipBlanksAndComments(true);
            if (pos_ >= n_ || s_[pos_] == '\n')
                return;
            const char c = s_[pos_];
            // Quoted text is passed as a unit so that "//" in it, as in a path, is not taken for a
            // comment. A lone quote, such as an apostrophe in an #error line, runs no further than
            // the line end.
            if (c == '"' || c == '\'') {
                ++pos_;
                while (pos_ < n_ && s_[pos_] != c && s_[pos_] != '\n') {
                    if (s_[pos_] == '\\' && at(pos_ + 1) != '\n')
                        ++pos_;
                    ++pos_;
                }
                if (pos_ < n_ && s_[pos_] == c)
                    ++pos_;
            } else {
                ++pos_;
            }
        }
    }

    void token()
    {
        atLineStart_ = false;
        const char c = s_[pos_];
        ResourceToken t;
        t.line = line_;
        if ((c == 'L' || c == 'l') && at(pos_ + 1) == '"') {   // wide string: same text
            ++pos_;
            string(t);
        } else if (c == '"') {
            string(t);
        } else if (isIdentStart(c)) {
            const size_t start = pos_;
            // A '-' belongs to the name when a name character follows it directly: A-B is one
            // identifier, while A - B is three tokens.
            while (pos_ < n_ && (isIdentChar(s_[pos_]) ||
                                 (s_[pos_] == '-' && isIdentChar(at(pos_ + 1)))))
                ++pos_;
            t.kind = ResourceToken::Kind::Ident;
            t.text = QString::fromLatin1(s_ + start, int(pos_ - start));
        } else if (isDigit(c)) {
            number(t);
        } else if (c == ',' || c == '|' || c == '+' || c == '-' || c == '&' || c == '~' ||
                   c == '(' || c == ')' || c == '{' || c == '}') {
            t.kind = ResourceToken::Kind::Punct;
            t.punct = c;
            ++pos_;
        } else {
            // Plain char may be signed; the cast keeps a byte such as 0xE9 positive, so it prints
            // as e9.
            const unsigned char u = static_cast<unsigned char>(c);
            fail(line_, u >= 0x20 && u < 0x7F
                            ? QStringLiteral("unexpected character '%1'").arg(QChar(c))
                            : QStringLiteral("unexpected character 0x%1")
                                  .arg(u, 2, 16, QLatin1Char('0')));
        }
        out_->push_back(std::move(t));
    }

    void number(ResourceToken &t)
    {
        const size_t start = pos_;
        uint64_t value = 0;
        bool tooBig = false;
        if (s_[pos_] == '0' && (at(pos_ + 1) == 'x' || at(pos_ + 1) == 'X')) {
            pos_ += 2;
            const size_t digits = pos_;
            while (pos_ < n_ && hexValue(s_[pos_]) >= 0) {
                value = value * 16 + uint64_t(hexValue(s_[pos_]));
                // Once set, tooBig stays set: a long run of digits can wrap the 64-bit value back
                // below the limit.
                tooBig = tooBig || value > 0xFFFFFFFFu;
                ++pos_;
            }
            if (pos_ == digits)
                badNumber(start);
        } else {
            // Decimal even with a leading zero: 010 reads as ten.
            while (pos_ < n_ && isDigit(s_[pos_])) {
                value = value * 10 + uint64_t(s_[pos_] - '0');
                tooBig = tooBig || value > 0xFFFFFFFFu;
                ++pos_;
            }
        }
        while (pos_ < n_ && (s_[pos_] == 'L' || s_[pos_] == 'l' || s_[pos_] == 'U' ||
                             s_[pos_] == 'u'))
            ++pos_;
        // A name character right after the digits and suffix spoils the whole run: 12abc is
        // reported as one bad number, not split into 12 and abc.
        if (pos_ < n_ && isIdentChar(s_[pos_]))
            badNumber(start);
        if (tooBig)
            fail(line_, QStringLiteral("number %1 does not fit in 32 bits")
                            .arg(QString::fromLatin1(s_ + start, int(pos_ - start))));
        t.kind = ResourceToken::Kind::Number;
        t.value = DWORD(value);
    }

    [[noreturn]] void badNumber(size_t start)
    {
        size_t end = pos_;
        while (end < n_ && isIdentChar(s_[end]) && end - start < 40)
            ++end;
        fail(line_, QStringLiteral("bad number '%1'")
                        .arg(QString::fromLatin1(s_ + start, int(end - start))));
    }

    void string(ResourceToken &t)
    {
        const int startLine = line_;
        ++pos_;   // the opening quote
        // Bytes are gathered first and decoded as UTF-8 together at the end, because one character
        // may span several bytes.
        std::string text;
        while (true) {
            if (pos_ >= n_ || s_[pos_] == '\n')
                fail(startLine, QStringLiteral("unterminated string"));
            const char c = s_[pos_];
            if (c == '"') {
                if (at(pos_ + 1) == '"') {
                    text += '"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            if (c == '\\') {
                escape(text);
                continue;
            }
            if (c != '\r')
                text += c;
            ++pos_;
        }
        t.kind = ResourceToken::Kind::String;
        t.text = QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

    void escape(std::string &text)
    {
        // Called with the position on the backslash. Two characters are consumed up front; the
        // cases that must leave the second one unread step back by one.
        const char e = at(pos_ + 1);
        pos_ += 2;
        switch (e) {
        case 'n': text += '\n'; return;
        case 't': text += '\t'; return;
        case 'r': text += '\r'; return;
        case 'a': text += '\b'; return;   // right-aligns the rest of a menu text
        case '\\': text += '\\'; return;
        case '"': text += '"'; return;
        case '0': text += '\0'; return;
        case 'x': case 'X': {
            uint32_t cp = 0;
            int digits = 0;
            // Takes up to four digits greedily: \x41 before a space gives A, while \x41BC is a
            // single character.
            while (digits < 4 && hexValue(at(pos_)) >= 0) {
                cp = cp * 16 + uint32_t(hexValue(at(pos_)));
                ++pos_;
                ++digits;
            }
            if (digits == 0)
                fail(line_, QStringLiteral("\\x without hexadecimal digits"));
            appendUtf8(text, cp);
            return;
        }
        case '\n':
        case '\0':
            pos_ -= 1;   // leave the line end (or the end) for the unterminated check
            text += '\\';
            return;
        default:
            // Not an escape: both characters stay, as in a file name written with backslashes.
            text += '\\';
            pos_ -= 1;
            return;
        }
    }

    const char *s_;
    size_t n_;
    std::vector<ResourceToken> *out_;
    size_t pos_ = 0;
    int line_ = 1;
    bool atLineStart_ = true;
};

}  // namespace

bool ResourceLexer::tokenize(const QByteArray &text, std::vector<ResourceToken> *tokens,
                             ResourceError *error)
{
    tokens->clear();
    try {
        Lexer(text, tokens).run();
        return true;
    } catch (const LexFailure &failure) {
        tokens->clear();
        if (error)
            *error = ResourceError{failure.line, failure.message};
        return false;
    } catch (const std::bad_alloc &) {
        tokens->clear();
        if (error)
            *error = ResourceError{1, QStringLiteral("script too large")};
        return false;
    }
}

}  // namespace platform
