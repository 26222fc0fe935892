/*
 * Implements the client side of conversations with named services, over local sockets or through
 * handlers registered in this process. A client initialises an instance, makes string handles,
 * connects, runs transactions and reads the data handles they return. Handles are the addresses of
 * objects held in one registry, whose mutex guards its maps, and they are looked up there before
 * being dereferenced. Socket exchanges and service handlers run with that mutex released, so a
 * slow service does not hold up other conversations; a second mutex in each conversation puts its
 * transactions in order.
 */
#include "platform/ipc/dde_client.h"

#include "platform/ipc/dde_protocol.h"
#include "platform/ipc/ipc_protocol.h"
#include "platform/ipc/ipc_socket_dir.h"
#include "platform/ipc/ipc_socket_io.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unistd.h>
#include <vector>

namespace platform {

struct DdeStringHandle {
    DWORD instance = 0;
    QString text;
};

struct DdeDataObject {
    DWORD instance = 0;
    QByteArray bytes;
    UINT format = 0;
    // Set from HDATA_APPOWNED: a transaction given this handle then leaves it for the application
    // to free.
    bool appOwned = false;
};

// Held by shared_ptr, so a transaction in progress keeps it alive after DdeDisconnect or
// DdeUninitialize has dropped it from the registry.
struct DdeConversation {
    DWORD instance = 0;
    QString service;
    QString topic;
    std::mutex busy;                     // one transaction at a time
    ipc::Socket socket;                  // closed after a time-out; opened again when needed
    // When set, transactions call these handlers and the socket is not used.
    std::shared_ptr<const DdeServiceHandlers> builtin;
};

namespace {

using ipc::Clock;

// Lists the handles an instance owns so that DdeUninitialize can release them; the objects
// themselves live in the registry's maps, and both sides must be updated together.
struct Instance {
    std::set<HSZ> strings;
    std::set<HCONV> conversations;
    std::set<HDDEDATA> data;
    UINT lastError = DMLERR_NO_ERROR;
};

struct Registry {
    std::mutex lock;
    DWORD nextInstance = 1;
    std::map<DWORD, Instance> instances;
    std::map<HSZ, std::unique_ptr<DdeStringHandle>> strings;
    std::map<HCONV, std::shared_ptr<DdeConversation>> conversations;
    std::map<HDDEDATA, std::unique_ptr<DdeDataObject>> data;
    std::map<QString, std::shared_ptr<const DdeServiceHandlers>> builtins;
};

Registry &registry()
{
    static Registry r;
    return r;
}

// What a successful execute returns: not data, only "done".
DdeDataObject executeDone;

// The caller holds the registry lock. An instance that has gone is ignored rather than created
// again.
void setError(Registry &r, DWORD instance, UINT error)
{
    auto it = r.instances.find(instance);
    if (it != r.instances.end())
        it->second.lastError = error;
}

// For callers that do not hold the registry lock; std::mutex is not recursive, so calling this
// with it held would deadlock.
void setErrorLocked(DWORD instance, UINT error)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    setError(r, instance, error);
}

// The handle serves only as a map key, so a stale or null one gives an empty string instead of a
// bad read.
QString stringOf(Registry &r, HSZ handle)
{
    auto it = r.strings.find(handle);
    return it == r.strings.end() ? QString() : it->second->text;
}

// Call with the registry lock held and the instance known to exist: the subscript below would
// otherwise create an instance that was never initialised.
HDDEDATA addData(Registry &r, DWORD instance, QByteArray bytes, UINT format, bool appOwned)
{
    auto object = std::make_unique<DdeDataObject>();
    object->instance = instance;
    object->bytes = std::move(bytes);
    object->format = format;
    object->appOwned = appOwned;
    // Taken before the move, which leaves object empty.
    HDDEDATA handle = object.get();
    r.data.emplace(handle, std::move(object));
    r.instances[instance].data.insert(handle);
    return handle;
}

void freeData(Registry &r, HDDEDATA handle)
{
    auto it = r.data.find(handle);
    if (it == r.data.end())
        return;
    // The owner's id is read from the object, so its set is updated before the object is
    // destroyed.
    auto owner = r.instances.find(it->second->instance);
    if (owner != r.instances.end())
        owner->second.data.erase(handle);
    r.data.erase(it);
}

// One exchange of a frame and its reply; false when the service did not answer in time or the
// answer was malformed.
bool exchange(int fd, dde::FrameKind kind, uint32_t format, const QByteArray &payload,
              Clock::time_point deadline, bool *done, QByteArray *answer)
{
    const QByteArray frame = dde::encodeFrame(kind, format, payload);
    if (!ipc::writeAll(fd, frame.constData(), std::size_t(frame.size()), deadline))
        return false;
    unsigned char header[dde::kReplyHeaderSize];
    if (!ipc::readAll(fd, header, sizeof header, deadline))
        return false;
    const uint32_t status = ipc::getUint32(header);
    const uint32_t length = ipc::getUint32(header + 4);
    // Both values come from the other process. Status must be 0 (refused) or 1 (done), and the
    // length is checked before a buffer of that size is allocated.
    if (status > 1 || length > dde::kMaxReplyData)
        return false;
    QByteArray data(qsizetype(length), '\0');
    if (length && !ipc::readAll(fd, data.data(), length, deadline))
        return false;
    *done = status == 1;
    // The answer is read even when the caller does not want it, so that no bytes stay in the
    // stream to be mistaken for the next reply's header.
    if (answer)
        *answer = data;
    return true;
}

enum class Opened { Socket, Builtin, None };

// Opens the conversation's connection and names the topic.
Opened open(DdeConversation &conversation, Clock::time_point deadline)
{
    // A process listening on the service's socket takes precedence; built-in handlers are tried
    // only when there is no usable path or the connection is refused.
    const std::optional<QString> path = ddeServiceSocketPath(conversation.service);
    if (path) {
        ipc::Socket socket;
        const ipc::Connect state = ipc::connectTo(*path, socket, deadline);
        if (state == ipc::Connect::Ok) {
            bool accepted = false;
            if (exchange(socket.fd(), dde::FrameKind::Connect, 0, conversation.topic.toUtf8(),
                         deadline, &accepted, nullptr)
                && accepted) {
                // The socket is handed to the conversation only after the topic was accepted; on a
                // refusal the local one closes by itself.
                conversation.socket = std::move(socket);
                return Opened::Socket;
            }
            // A server that answers but refuses the topic ends the search; the built-in service
            // does not step in for it.
            return Opened::None;
        }
        if (state != ipc::Connect::Refused)
            return Opened::None;   // someone is there but is not ours, or does not answer
        const QFileInfo info(*path);
        if (info.exists() && !info.isDir())
            QFile::remove(*path);   // left behind by a server that ended
    }
    Registry &r = registry();
    std::shared_ptr<const DdeServiceHandlers> builtin;
    {
        std::lock_guard guard(r.lock);
        auto it = r.builtins.find(conversation.service);
        // The shared pointer is copied so that acceptTopic can run without the lock and the
        // handlers survive being replaced or removed meanwhile.
        if (it != r.builtins.end())
            builtin = it->second;
    }
    // A service without acceptTopic takes every topic.
    if (!builtin || (builtin->acceptTopic && !builtin->acceptTopic(conversation.topic)))
        return Opened::None;
    conversation.builtin = builtin;
    return Opened::Builtin;
}

// Returns a counted reference, so the conversation stays valid once the lock is released; null for
// an unknown handle.
std::shared_ptr<DdeConversation> conversationOf(HCONV handle)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.conversations.find(handle);
    return it == r.conversations.end() ? nullptr : it->second;
}

}  // namespace

UINT DdeInitialize(DWORD *instance, PFNCALLBACK callback, DWORD command, DWORD reserved)
{
    if (!instance)
        return DMLERR_INVALIDPARAMETER;
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    // A non-zero id asks to initialise again: it is only checked, and no second instance is made.
    if (*instance != 0)
        return r.instances.count(*instance) ? DMLERR_NO_ERROR : DMLERR_INVALIDPARAMETER;
    DWORD id = r.nextInstance++;
    // Zero means "no instance yet" to the callers, so it is skipped when the counter wraps.
    if (id == 0)
        id = r.nextInstance++;
    r.instances.emplace(id, Instance{});
    *instance = id;
    return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD instance)
{
    Registry &r = registry();
    // Declared outside the locked block, so references taken from the registry are dropped after
    // the lock is released, and closing sockets does not hold up other threads.
    std::vector<std::shared_ptr<DdeConversation>> closing;
    {
        std::lock_guard guard(r.lock);
        auto it = r.instances.find(instance);
        if (it == r.instances.end())
            return FALSE;
        for (HSZ handle : it->second.strings)
            r.strings.erase(handle);
        for (HDDEDATA handle : it->second.data)
            r.data.erase(handle);
        for (HCONV handle : it->second.conversations) {
            // Strings and data are erased outright, but a conversation may be in use by another
            // thread, so its reference is moved aside first.
            auto c = r.conversations.find(handle);
            if (c != r.conversations.end()) {
                closing.push_back(c->second);
                r.conversations.erase(c);
            }
        }
        r.instances.erase(it);
    }
    // Sockets close when the last transaction using them lets go.
    return TRUE;
}

UINT DdeGetLastError(DWORD instance)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.instances.find(instance);
    if (it == r.instances.end())
        return DMLERR_DLL_NOT_INITIALIZED;
    // Reading clears the error, so a second call in a row returns DMLERR_NO_ERROR.
    const UINT error = it->second.lastError;
    it->second.lastError = DMLERR_NO_ERROR;
    return error;
}

HSZ DdeCreateStringHandle(DWORD instance, const QString &text, int codePage)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.instances.find(instance);
    // Without an instance there is nowhere to record an error; null is all the caller gets.
    if (it == r.instances.end())
        return nullptr;
    // DDE names are at most 255 characters.
    if (text.size() > 255) {
        it->second.lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    // Each call makes a new handle, even for text that already has one, so every handle is freed
    // separately.
    auto object = std::make_unique<DdeStringHandle>();
    object->instance = instance;
    object->text = text;
    HSZ handle = object.get();
    r.strings.emplace(handle, std::move(object));
    it->second.strings.insert(handle);
    return handle;
}

BOOL DdeFreeStringHandle(DWORD instance, HSZ handle)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.strings.find(handle);
    // A handle belonging to another instance is refused just like an unknown one.
    if (it == r.strings.end() || it->second->instance != instance)
        return FALSE;
    r.instances[instance].strings.erase(handle);
    r.strings.erase(it);
    return TRUE;
}

QString DdeQueryString(DWORD instance, HSZ handle)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.strings.find(handle);
    if (it == r.strings.end() || it->second->instance != instance)
        return QString();
    return it->second->text;
}

HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const void *context)
{
    auto conversation = std::make_shared<DdeConversation>();
    {
        Registry &r = registry();
        std::lock_guard guard(r.lock);
        if (!r.instances.count(instance))
            return nullptr;
        // The names are copied into the conversation, so the string handles may be freed once it
        // is connected.
        conversation->instance = instance;
        conversation->service = stringOf(r, service);
        conversation->topic = stringOf(r, topic);
        // An unknown handle also yields an empty text, so the handles themselves are looked up to
        // tell it from a real empty string.
        if (!r.strings.count(service) || !r.strings.count(topic)
            || !dde::isValidServiceName(conversation->service)) {
            setError(r, instance, DMLERR_INVALIDPARAMETER);
            return nullptr;
        }
    }
    // One deadline covers both the connection and the exchange that names the topic.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDdeConnectTimeoutMs);
    if (open(*conversation, deadline) == Opened::None) {
        setErrorLocked(instance, DMLERR_NO_CONV_ESTABLISHED);
        return nullptr;
    }
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    // The lock was released while connecting, so the instance must be looked up again before the
    // conversation is added to it.
    auto it = r.instances.find(instance);
    if (it == r.instances.end())
        return nullptr;   // uninitialised meanwhile
    // Taken before the move below empties the pointer.
    HCONV handle = conversation.get();
    r.conversations.emplace(handle, std::move(conversation));
    it->second.conversations.insert(handle);
    return handle;
}

BOOL DdeDisconnect(HCONV handle)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.conversations.find(handle);
    if (it == r.conversations.end())
        return FALSE;
    // Only the registry's references go here. A transaction already running holds its own and
    // finishes, and the socket closes with the last one.
    auto owner = r.instances.find(it->second->instance);
    if (owner != r.instances.end())
        owner->second.conversations.erase(handle);
    r.conversations.erase(it);
    return TRUE;
}

HDDEDATA DdeClientTransaction(const BYTE *data, DWORD length, HCONV handle, HSZ item,
                              UINT format, UINT type, DWORD timeoutMs, DWORD *result)
{
    if (result)
        *result = 0;
    // From here on the conversation cannot vanish, even if another thread disconnects it.
    const std::shared_ptr<DdeConversation> conversation = conversationOf(handle);
    if (!conversation)
        return nullptr;
    const DWORD instance = conversation->instance;

    QString itemName;
    QByteArray command;
    {
        // The inputs are copied under the lock, so neither string nor data handles are needed once
        // the exchange starts.
        Registry &r = registry();
        std::lock_guard guard(r.lock);
        if (type == XTYP_REQUEST) {
            if (!r.strings.count(item)) {
                setError(r, instance, DMLERR_INVALIDPARAMETER);
                return nullptr;
            }
            itemName = stringOf(r, item);
        } else if (type == XTYP_EXECUTE) {
            if (length == DDE_DATA_IS_HANDLE) {
                // The cast pointer is only a key until the registry has confirmed it, so a stale
                // handle is reported as an invalid parameter.
                auto given = const_cast<HDDEDATA>(reinterpret_cast<const DdeDataObject *>(data));
                auto it = r.data.find(given);
                if (it == r.data.end()) {
                    setError(r, instance, DMLERR_INVALIDPARAMETER);
                    return nullptr;
                }
                // Copied before freeData, which destroys the object holding the bytes. From here
                // the handle is spent even if the transaction later fails, unless it is
                // application owned.
                command = it->second->bytes;
                if (!it->second->appOwned)
                    freeData(r, given);
            } else if (data || length == 0) {
                command = QByteArray(reinterpret_cast<const char *>(data), qsizetype(length));
            }
            // The command is text: what follows its end is not part of it.
            const qsizetype end = command.indexOf('\0');
            // For example, the five bytes "abc", NUL, "x" are sent as "abc".
            if (end >= 0)
                command.truncate(end);
            if (command.size() > qsizetype(dde::kMaxFramePayload)) {
                setError(r, instance, DMLERR_INVALIDPARAMETER);
                return nullptr;
            }
        } else {
            setError(r, instance, DMLERR_INVALIDPARAMETER);
            return nullptr;
        }
    }

    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const UINT timeoutError = type == XTYP_REQUEST ? DMLERR_DATAACKTIMEOUT : DMLERR_EXECACKTIMEOUT;
    bool done = false;
    QByteArray answer;
    {
        // Keeps two threads from mixing frames and replies on one socket. The registry lock is
        // taken inside this one by setErrorLocked, so code holding the registry lock must not wait
        // for busy.
        std::lock_guard busy(conversation->busy);
        if (conversation->builtin) {
            if (type == XTYP_REQUEST) {
                std::optional<QByteArray> reply;
                if (conversation->builtin->request)
                    reply = conversation->builtin->request(conversation->topic, itemName, format);
                // A missing handler, a refusal and an answer over the size limit all end as
                // DMLERR_NOTPROCESSED below.
                done = reply.has_value() && reply->size() <= qsizetype(dde::kMaxReplyData);
                if (done)
                    answer = *reply;
            } else {
                done = conversation->builtin->execute
                       && conversation->builtin->execute(conversation->topic, command);
            }
        } else {
            // An earlier time-out closed the socket: connect and name the topic again, within the
            // same deadline as the exchange that follows.
            if (!conversation->socket.isValid() && open(*conversation, deadline) != Opened::Socket) {
                setErrorLocked(instance, DMLERR_SERVER_DIED);
                return nullptr;
            }
            const bool answered =
                type == XTYP_REQUEST
                    ? exchange(conversation->socket.fd(), dde::FrameKind::Request, format,
                               itemName.toUtf8(), deadline, &done, &answer)
                    : exchange(conversation->socket.fd(), dde::FrameKind::Execute, format, command,
                               deadline, &done, nullptr);
            // No usable reply is different from a refusal: a refusal leaves answered true and done
            // false, and the connection stays open. A malformed reply is reported with the
            // time-out error too.
            if (!answered) {
                // A late answer must not be taken for the next one's.
                conversation->socket.reset();
                setErrorLocked(instance, timeoutError);
                return nullptr;
            }
        }
    }

    Registry &r = registry();
    std::lock_guard guard(r.lock);
    if (!done) {
        setError(r, instance, DMLERR_NOTPROCESSED);
        return nullptr;
    }
    if (result)
        *result = 1;
    // Execute has no data to return, so every success gives the address of one shared object,
    // meaningful only as non-null.
    if (type == XTYP_EXECUTE)
        return &executeDone;
    // The instance may have been uninitialised during the exchange, and addData would create it
    // anew.
    if (!r.instances.count(instance))
        return nullptr;
    return addData(r, instance, answer, format, false);
}

HDDEDATA DdeCreateDataHandle(DWORD instance, const BYTE *source, DWORD length, DWORD offset,
                             HSZ item, UINT format, UINT command)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    if (!r.instances.count(instance))
        return nullptr;
    // Added in 64 bits because a DWORD sum could wrap: 0xFFFFFFFF + 1 would become 0 and pass the
    // limit.
    if (uint64_t(length) + offset > dde::kMaxReplyData) {
        setError(r, instance, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    // Bytes not copied over stay zero: offset 4 with length 3 gives seven bytes, the first four
    // zero. A null source leaves them all zero.
    QByteArray bytes(qsizetype(offset + length), '\0');
    if (source && length)
        std::memcpy(bytes.data() + offset, source, length);
    return addData(r, instance, std::move(bytes), format, (command & HDATA_APPOWNED) != 0);
}

DWORD DdeGetData(HDDEDATA handle, BYTE *destination, DWORD max, DWORD offset)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.data.find(handle);
    if (it == r.data.end())
        return 0;
    const QByteArray &bytes = it->second->bytes;
    // Also keeps the subtraction below from wrapping.
    if (offset >= DWORD(bytes.size()))
        return 0;
    // With ten bytes and offset 4, six are available: max 3 copies three, and a null destination
    // returns 6 whatever max is.
    const DWORD available = DWORD(bytes.size()) - offset;
    if (!destination)
        return available;
    const DWORD count = std::min(available, max);
    std::memcpy(destination, bytes.constData() + offset, count);
    return count;
}

BOOL DdeFreeDataHandle(HDDEDATA handle)
{
    // The execute result is a static object outside the registry, so freeing it succeeds and does
    // nothing, any number of times.
    if (handle == &executeDone)
        return TRUE;
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    if (!r.data.count(handle))
        return FALSE;
    freeData(r, handle);
    return TRUE;
}

void registerBuiltinDdeService(const QString &service, DdeServiceHandlers handlers)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    // Conversations already connected keep their reference to the old handlers; a change here
    // affects later connections.
    if (!handlers.request && !handlers.execute && !handlers.acceptTopic)
        r.builtins.erase(service);
    else
        r.builtins[service] = std::make_shared<const DdeServiceHandlers>(std::move(handlers));
}

std::optional<QString> ddeServiceSocketPath(const QString &service, QString *error)
{
    // The name becomes the last part of a file path, so it is checked before any path is built
    // from it.
    if (!dde::isValidServiceName(service)) {
        if (error)
            *error = QStringLiteral("invalid service name");
        return std::nullopt;
    }
    const std::optional<QString> dir = privateRuntimeDir(QStringLiteral("qordock-dde"), error);
    if (!dir)
        return std::nullopt;
    return *dir + '/' + service;
}

}  // namespace platform
