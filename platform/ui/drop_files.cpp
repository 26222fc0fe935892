/*
 * Sorts the data of a drag into local files and web pages, and answers the handle calls by which a
 * window reads them. dropContentsOf takes the URL list first, then the addresses in the browser
 * format, then plain text, and looks up page titles in the browser format. The result lives in a
 * DropFiles, whose pointer is the handle. The queries leave it unchanged, while DragFinish empties
 * it, so names must be read before that call.
 */
#include "platform/ui/drop_files.h"

#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace platform {

namespace {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Browsers write text/x-moz-url in UTF-16 (little endian, sometimes with a byte-order mark);
// other programs write UTF-8.
QString decodeMozUrl(const QByteArray &bytes)
{
    const bool bom = bytes.startsWith("\xff\xfe");
    bool utf16 = bom;
    // Without a mark, UTF-16 is told by its zero high bytes: "ht" arrives as 68 00 74 00, two
    // zeros in two odd positions. At least half of the odd bytes must be zero, which leaves room
    // for titles in other scripts.
    if (!utf16 && bytes.size() >= 2 && bytes.size() % 2 == 0) {
        int oddZeros = 0;
        for (qsizetype i = 1; i < bytes.size(); i += 2)
            oddZeros += bytes[i] == '\0';
        utf16 = oddZeros * 2 >= bytes.size() / 2;
    }
    if (!utf16)
        return QString::fromUtf8(bytes);
    const qsizetype start = bom ? 2 : 0;
    // The division drops an odd last byte, and the loop condition matches it: 7 bytes with a mark
    // give (7 - 2) / 2 = 2 characters.
    QString text(int((bytes.size() - start) / 2), Qt::Uninitialized);
    for (qsizetype i = start, n = 0; i + 1 < bytes.size(); i += 2, ++n)
        text[n] = QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
    return text;
}

// Address and title lines, one pair per link.
std::vector<std::pair<QUrl, QString>> mozUrls(const QMimeData &data)
{
    std::vector<std::pair<QUrl, QString>> out;
    // Browsers offer both. Qt passes a browser's text/x-moz-url on only as a uri-list, which
    // has no titles; _NETSCAPE_URL (UTF-8) comes through as it is.
    QByteArray bytes = data.data(QStringLiteral("text/x-moz-url"));
    if (bytes.isEmpty())
        bytes = data.data(QStringLiteral("_NETSCAPE_URL"));
    if (bytes.isEmpty())
        return out;
    QString text = decodeMozUrl(bytes);
    // trimmed() does not count NUL as white space, so a terminator would otherwise stay on the
    // last title or address.
    text.remove(QChar(0));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const QString address = lines[i].trimmed();
        // Skips the title line along with the blank address, which keeps the pairs in step; a
        // trailing newline also ends up here.
        if (address.isEmpty())
            continue;
        const QString title = i + 1 < lines.size() ? lines[i + 1].trimmed() : QString();
        out.emplace_back(QUrl(address), title);
    }
    return out;
}

void addPage(DropContents &contents, const QUrl &url, const QString &title)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    // The first page with an address wins, so a repeated link keeps its first title and position.
    for (const DroppedPage &page : contents.pages)
        if (page.address == address)
            return;
    contents.pages.push_back({address, title});
}

}  // namespace

DropContents dropContentsOf(const QMimeData &data)
{
    DropContents contents;
    const std::vector<std::pair<QUrl, QString>> titled = mozUrls(data);
    const auto titleOf = [&](const QUrl &url) {
        for (const auto &[address, title] : titled)
            if (address == url)
                return title;
        return QString();
    };

    QList<QUrl> urls = data.hasUrls() ? data.urls() : QList<QUrl>();
    if (urls.isEmpty())
        for (const auto &entry : titled)
            urls << entry.first;
    if (urls.isEmpty() && data.hasText()) {
        // Strict parsing rejects text with spaces in it, so a dragged sentence does not become a
        // page.
        const QUrl url(data.text().trimmed(), QUrl::StrictMode);
        if (isWebAddress(url))
            urls << url;
    }
    for (const QUrl &url : urls) {
        if (url.isLocalFile()) {
            const QString file = url.toLocalFile();
            if (!file.isEmpty())
                contents.files << file;
        } else if (isWebAddress(url)) {
            addPage(contents, url, titleOf(url));
        }
    }
    return contents;
}

DropFiles::DropFiles(DropContents contents, POINT point, bool inClient, bool control)
    : contents(std::move(contents)), point(point), inClient(inClient), control(control)
{
}

UINT DragQueryFile(HDROP drop, UINT index, QString *file, UINT maxChars)
{
    if (!drop)
        return 0;
    const QStringList &files = drop->contents.files;
    // Must precede the range check, which would answer 0 for this index.
    if (index == kDropQueryCount)
        return UINT(files.size());
    if (index >= UINT(files.size()))
        return 0;
    const QString &name = files[qsizetype(index)];
    if (!file)
        return UINT(name.size());
    *file = name.left(qsizetype(std::min<UINT>(maxChars, UINT(name.size()))));
    return UINT(file->size());
}

BOOL DragQueryPoint(HDROP drop, POINT *point)
{
    if (!drop)
        return FALSE;
    if (point)
        *point = drop->point;
    return drop->inClient ? TRUE : FALSE;
}

UINT DragQueryPage(HDROP drop, UINT index, DroppedPage *page)
{
    if (!drop)
        return 0;
    const std::vector<DroppedPage> &pages = drop->contents.pages;
    if (index == kDropQueryCount)
        return UINT(pages.size());
    if (index >= pages.size())
        return 0;
    // A null page still returns 1, so a caller can test whether the index exists.
    if (page)
        *page = pages[index];
    return 1;
}

BOOL DragQueryControl(HDROP drop)
{
    return drop && drop->control ? TRUE : FALSE;
}

void DragFinish(HDROP drop)
{
    if (!drop)
        return;
    drop->finished = true;
    // Both counts read 0 from here on, but the point and Ctrl state remain. The object itself is
    // not deleted here.
    drop->contents = DropContents{};
}

}  // namespace platform
