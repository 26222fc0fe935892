#pragma once
// The DDEML client calls. There is no DDE here: a conversation is a stream connection to the
// socket $XDG_RUNTIME_DIR/qordock-dde/SERVICE (folder 0700) of a process of the same user (see
// DdeServer), or, when no process serves the service, to a service built into this program
// (registerBuiltinDdeService). Every call may be made from any thread; a transaction blocks
// its caller for its time-out at most. The callback is kept but never called: a client serves
// nothing.
#include "platform/win_types.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

struct DdeStringHandle;
struct DdeConversation;
struct DdeDataObject;
using HSZ = DdeStringHandle *;
using HCONV = DdeConversation *;
using HDDEDATA = DdeDataObject *;

using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT format, HCONV conversation, HSZ topic, HSZ item,
                                 HDDEDATA data, uintptr_t data1, uintptr_t data2);

constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;
constexpr int CP_WINANSI = 1004;
constexpr UINT CF_TEXT = 1;
constexpr UINT XTYP_EXECUTE = 0x4050;
constexpr UINT XTYP_REQUEST = 0x20B0;
constexpr UINT HDATA_APPOWNED = 0x0001;
// The data length that tells DdeClientTransaction that the data argument is a data handle.
constexpr DWORD DDE_DATA_IS_HANDLE = 0xFFFFFFFF;

constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_DATAACKTIMEOUT = 0x4002;
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_EXECACKTIMEOUT = 0x4005;
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;
constexpr UINT DMLERR_SERVER_DIED = 0x400E;

// 0 (DMLERR_NO_ERROR) with the new instance id in *instance, or an error.
UINT DdeInitialize(DWORD *instance, PFNCALLBACK callback, DWORD command, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);
// The error of the instance's last call that failed (then cleared).
UINT DdeGetLastError(DWORD instance);

HSZ DdeCreateStringHandle(DWORD instance, const QString &text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ handle);
QString DdeQueryString(DWORD instance, HSZ handle);

// The conversation with the service on the topic, or null when no one serves it (or it
// refused the topic, or answers from another user's process).
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const void *context);
BOOL DdeDisconnect(HCONV conversation);

// XTYP_REQUEST: the answer to item in format, as a data handle the caller frees (null when
// refused, timed out or over the limit). XTYP_EXECUTE: the command is data/length, or the data
// handle passed as data with length DDE_DATA_IS_HANDLE; non-null when the service carried it out.
// A data handle given to a transaction is freed by it unless it was made HDATA_APPOWNED.
HDDEDATA DdeClientTransaction(const BYTE *data, DWORD length, HCONV conversation, HSZ item,
                              UINT format, UINT type, DWORD timeoutMs, DWORD *result);

HDDEDATA DdeCreateDataHandle(DWORD instance, const BYTE *source, DWORD length, DWORD offset,
                             HSZ item, UINT format, UINT command);
// Copies at most max bytes from offset into destination and returns how many; with a null
// destination returns the size of the data.
DWORD DdeGetData(HDDEDATA data, BYTE *destination, DWORD max, DWORD offset);
BOOL DdeFreeDataHandle(HDDEDATA data);

// What a service answers: acceptTopic (empty: every topic) decides DdeConnect; request gives an
// item's data (nullopt: refused); execute carries out a command (its text without the final
// NUL). A service built into the program runs them on the client's thread, a DdeServer on its
// own thread.
struct DdeServiceHandlers {
    std::function<bool(const QString &topic)> acceptTopic;
    std::function<std::optional<QByteArray>(const QString &topic, const QString &item, UINT format)>
        request;
    std::function<bool(const QString &topic, const QByteArray &command)> execute;
};

// A service answered in this process when no process serves its name (an empty set of
// handlers removes it).
void registerBuiltinDdeService(const QString &service, DdeServiceHandlers handlers);

// The socket of a service: $XDG_RUNTIME_DIR/qordock-dde/SERVICE; nullopt when the name cannot
// name one or the folder is not private to us.
std::optional<QString> ddeServiceSocketPath(const QString &service, QString *error = nullptr);

// How long DdeConnect waits for a service to accept or refuse the topic.
constexpr int kDdeConnectTimeoutMs = 5000;

}  // namespace platform
