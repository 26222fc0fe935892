/*
 * Carries single requests and commands over a conversation that the caller has opened and will
 * close. It also keeps two things for the whole process: whether the built-in service is
 * registered, and which function finds the program for a document. Callers register the service
 * before they connect.
 */
#include "progman/progman_dde.h"

#include "platform/shell/launch_association.h"
#include "progman/progman_service.h"

using namespace platform;

HDDEDATA progmanDdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, uintptr_t, uintptr_t)
{
    return nullptr;
}

std::optional<QByteArray> progmanRequest(DWORD instance, HCONV conversation, const QString &item,
                                         HDDEDATA *lastData)
{
    HSZ name = DdeCreateStringHandle(instance, item, CP_WINANSI);
    HDDEDATA data = name ? DdeClientTransaction(nullptr, 0, conversation, name, CF_TEXT,
                                                XTYP_REQUEST, kProgmanTimeoutMs, nullptr)
                         : nullptr;
    if (name)
        DdeFreeStringHandle(instance, name);
    // Written before the check, so that a failed request leaves null here and not the previous
    // handle.
    if (lastData)
        *lastData = data;
    if (!data)
        return std::nullopt;
    QByteArray bytes(kProgmanAnswerMaxBytes, '\0');
    const DWORD copied = DdeGetData(data, reinterpret_cast<BYTE *>(bytes.data()),
                                    kProgmanAnswerMaxBytes, 0);
    bytes.truncate(qsizetype(copied));
    DdeFreeDataHandle(data);
    return bytes;
}

bool progmanExecute(DWORD instance, HCONV conversation, const QString &command)
{
    const QByteArray text = command.toUtf8();
    // The extra byte is the NUL that ends the QByteArray's data; CF_TEXT is NUL-terminated text.
    // The handle is not freed here, because under DDEML's rules passing it to a transaction ends
    // the creator's duty to free it.
    HDDEDATA data = DdeCreateDataHandle(instance, reinterpret_cast<const BYTE *>(text.constData()),
                                        DWORD(text.size() + 1), 0, nullptr, CF_TEXT, 0);
    if (!data)
        return false;
    return DdeClientTransaction(reinterpret_cast<const BYTE *>(data), DDE_DATA_IS_HANDLE,
                                conversation, nullptr, 0, XTYP_EXECUTE, kProgmanTimeoutMs, nullptr)
           != nullptr;
}

void ensureBuiltinProgmanService()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerBuiltinProgmanService();
}

namespace {

ProgmanFindExecutable &findFunction()
{
    static ProgmanFindExecutable find;
    return find;
}

}  // namespace

void setProgmanFindExecutable(ProgmanFindExecutable find)
{
    findFunction() = std::move(find);
}

const ProgmanFindExecutable &progmanFindExecutable()
{
    static const ProgmanFindExecutable desktopDefault = [](const QString &document) {
        const Association found = findExecutable(document);
        return found.found() ? found.program : QString();
    };
    // An empty function counts as not set, so tests can return to the default by storing one.
    return findFunction() ? findFunction() : desktopDefault;
}
