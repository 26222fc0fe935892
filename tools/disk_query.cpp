/*
 * Asks drives for their size on background threads, so that a slow one does not hold up the user
 * interface, and delivers the answers on the UI thread. At most one thread runs per key; a
 * question that arrives meanwhile waits, and a newer one takes its place. The thread goes on with
 * the waiting question before it ends.
 */
#include "tools/disk_query.h"

#include "platform/system/drives.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace platform;

namespace {

// number is used only when path is empty; 1 stands for A, so the default 3 is C.
struct Question {
    uint64_t key = 0;
    QString path;
    int number = 3;
    DiskAnswer done;
};

struct QuestionQueue {
    std::mutex lock;
    std::set<uint64_t> running;              // keys whose thread is asking
    // A key waits here only while it is also in running, whose thread will pick it up.
    std::map<uint64_t, Question> waiting;    // the next question of a running key
    std::atomic<int> outstanding{0};         // asked and neither answered nor replaced
};

// Never destroyed: a thread stuck on a mount may still reach it while the program ends.
QuestionQueue &queue()
{
    static QuestionQueue *q = new QuestionQueue;
    return *q;
}

void answer(Question question)
{
    for (;;) {
        DiskInfo disk;
        // Runs without the lock, so a drive that hangs blocks only its own key.
        const bool ok = queryDisk(question.path, question.number, &disk);
        message_queue::runOnUiThread(
            [done = std::move(question.done), disk, ok] {
                queue().outstanding.fetch_sub(1);
                if (done)
                    done(disk, ok);
            },
            false);
        // Looking for a next question and giving up the key happen under one lock. Otherwise a
        // question could be queued just as the thread ends and never be asked.
        std::lock_guard lock(queue().lock);
        const auto next = queue().waiting.find(question.key);
        if (next == queue().waiting.end()) {
            queue().running.erase(question.key);
            return;
        }
        question = std::move(next->second);
        queue().waiting.erase(next);
    }
}

}  // namespace

bool queryDisk(const QString &path, int number, DiskInfo *disk)
{
    QString root;
    if (!path.isEmpty())
        root = path.size() == 1 ? path + QStringLiteral(":\\") : path;
    else
        root = QString(QChar(char16_t(number + 64))) + QStringLiteral(":\\");
    const std::optional<DiskFreeSpace> space = GetDiskFreeSpace(root);
    if (!space) {
        *disk = DiskInfo{100, 0, 0};
        return false;
    }
    // 8 sectors of 512 bytes make a cluster of 4096; 1000 such clusters are 4,096,000 bytes.
    const uint64_t cluster = space->sectorsPerCluster * space->bytesPerSector;
    disk->total = cluster * space->totalClusters;
    disk->free = cluster * space->freeClusters;
    disk->bytesPerSector = space->bytesPerSector;
    return true;
}

void queryDiskLater(uint64_t key, const QString &path, int number, DiskAnswer done)
{
    Question question{key, path, number, std::move(done)};
    QuestionQueue &q = queue();
    std::lock_guard lock(q.lock);
    if (q.running.count(key)) {
        // A replacement leaves the count alone, as the replaced question's done is never called.
        // Three quick questions for one key count 1, 2, 2 and bring two answers.
        if (!q.waiting.count(key))
            q.outstanding.fetch_add(1);
        q.waiting[key] = std::move(question);
        return;
    }
    q.outstanding.fetch_add(1);
    q.running.insert(key);
    std::thread(answer, std::move(question)).detach();
}

uint64_t diskQueryKey(QChar letter)
{
    // Upper-casing gives "c" and "C" the same key; the top bit keeps letter keys apart from keys
    // that leave it clear.
    return (uint64_t(1) << 63) | letter.toUpper().unicode();
}

bool waitForDiskQueries(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (queue().outstanding.load() > 0) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // The count drops inside a call run on the UI thread, so a wait there has to keep
        // processing events.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    QCoreApplication::processEvents();
    return true;
}
