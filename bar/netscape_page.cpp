/*
 * Asks a browser for its current page in one synchronous DDE request and makes a bar item from the
 * answer. AddNetscapePage copies the reply into its own buffer, closes the conversation and only
 * then parses it, so parseWindowInfo needs no DDE state. Each failure ends in a message and adds
 * no item.
 */
#include "bar/netscape_page.h"

#include "bar/bar_drop.h"
#include "bar/bar_window.h"
#include "platform/ipc/dde_client.h"
#include "platform/ui/message_box.h"

using namespace platform;

namespace {

void tell(Window *owner, const QString &text)
{
    MessageBox(owner, text, QStringLiteral("QorDock"), MB_OK | MB_ICONINFORMATION);
}

}  // namespace

WindowInfo parseWindowInfo(const QByteArray &answer)
{
    // Cut before decoding, because the limit counts bytes and CF_TEXT data ends with a NUL.
    QByteArray bytes = answer.left(kMaxWindowInfoBytes);
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        bytes.truncate(nul);
    const QString text = QString::fromUtf8(bytes);
    WindowInfo info;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) {
        info.address = text;
        return info;
    }
    info.address = text.left(comma);
    // For "a","T" the comma is at 3, so the title starts at 5 as T" and loses the quote below.
    // Later commas stay in the title.
    info.title = text.mid(comma + 2).left(kMaxPageTitleChars);
    if (info.title.endsWith(QLatin1Char('"')))
        info.title.chop(1);
    return info;
}

void BarWindow::AddNetscapePage()
{
    DWORD instance = 0;
    if (DdeInitialize(&instance, nullptr, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        tell(this, QStringLiteral("Error starting DDE"));
        return;
    }
    HSZ service = DdeCreateStringHandle(instance, QStringLiteral("NETSCAPE"), CP_WINANSI);
    HSZ topic = DdeCreateStringHandle(instance, QStringLiteral("WWW_GetWindowInfo"), CP_WINANSI);
    HSZ item = DdeCreateStringHandle(instance, QStringLiteral("0xFFFFFFFF"), CP_WINANSI);
    // Used on both ways out once DdeInitialize has succeeded; the string handles belong to the
    // instance, so they are freed before DdeUninitialize.
    const auto release = [&] {
        DdeFreeStringHandle(instance, item);
        DdeFreeStringHandle(instance, topic);
        DdeFreeStringHandle(instance, service);
        DdeUninitialize(instance);
    };

    HCONV conversation = DdeConnect(instance, service, topic, nullptr);
    if (!conversation) {
        tell(this, QStringLiteral("No web browser answered as \"NETSCAPE\", so the page it shows cannot "
                                  "be added.\nDrag the page's address onto the bar instead."));
        release();
        return;
    }
    DWORD result = 0;
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conversation, item, CF_TEXT, XTYP_REQUEST,
                                         kWindowInfoTimeoutMs, &result);
    QByteArray answer;
    if (data) {
        answer.resize(kMaxWindowInfoBytes);
        // DdeGetData returns the number of bytes it copied, which trims the buffer to the real
        // answer.
        answer.resize(qsizetype(DdeGetData(data, reinterpret_cast<BYTE *>(answer.data()),
                                           kMaxWindowInfoBytes, 0)));
        DdeFreeDataHandle(data);
    }
    DdeDisconnect(conversation);
    release();

    const WindowInfo info = parseWindowInfo(answer);
    if (info.address.trimmed().isEmpty()) {
        tell(this, QStringLiteral("The web browser did not tell which page it shows."));
        return;
    }
    AddPageItem(info.address, info.title);
}
