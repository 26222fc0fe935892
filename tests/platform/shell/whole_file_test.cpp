// Whole-file reads and the replacement of a file that is complete or not done at all.
#include "platform/shell/whole_file.h"
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace platform;

namespace {

// A failed open yields a marker text, so a missing file cannot pass for an empty one in a
// comparison.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The mask drops the file type bits. stat follows links, so a link reports the mode of its target.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

TEST(WholeFile, ReadingGivesTheStartAndSaysWhetherMoreFollows)
{
    TempEnv env;
    const QString path = env.writeFile("a.txt", "0123456789");
    // A limit equal to the size (10) is not a truncation, since nothing is left over. With limit 0
    // no bytes come back, yet ten remain, so truncated is still true.
    struct Case {
        qint64 max;
        QByteArray bytes;
        bool truncated;
    } cases[] = {{10, "0123456789", false}, {20, "0123456789", false}, {4, "0123", true}, {0, "", true}};
    for (const Case &c : cases) {
        const FileRead read = readFileStart(path, c.max);
        EXPECT_EQ(read.error, 0) << c.max;
        EXPECT_EQ(read.bytes, c.bytes) << c.max;
        EXPECT_EQ(read.truncated, c.truncated) << c.max;
    }
    EXPECT_EQ(readFileStart(env.root() + "/missing", 10).error, ENOENT);
    EXPECT_EQ(readFileStart(env.root(), 10).error, EISDIR);
}

// A file whose size says nothing of its contents (a pipe, a file that grows while it is read)
// is still read up to the limit.
TEST(WholeFile, ReadingAPipeGoesOnPastItsStatedSize)
{
    TempEnv env;
    const QString fifo = env.root() + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray sent = QByteArray(10000, 'x') + "end";
    // Opening a FIFO blocks until its other end is opened too, so writing and reading need
    // separate threads.
    std::thread writer([&] {
        QFile f(fifo);
        if (f.open(QIODevice::WriteOnly))
            f.write(sent);
    });
    // The limit lies above the 10003 bytes sent, so the read can end only when the writer closes
    // its end.
    const FileRead whole = readFileStart(fifo, 20000);
    writer.join();
    EXPECT_EQ(whole.error, 0);
    EXPECT_EQ(whole.bytes, sent);
    EXPECT_FALSE(whole.truncated);
}

TEST(WholeFile, ReplacingKeepsPermissionsFollowsLinksAndLeavesNoTemporaryFile)
{
    TempEnv env;
    const QString dir = env.root() + "/d";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString target = dir + "/target.txt";
    ASSERT_EQ(replaceFile(target, "new file"), 0);
    EXPECT_EQ(contents(target), "new file");
    EXPECT_EQ(modeOf(target), mode_t(0600));

    ::chmod(QFile::encodeName(target).constData(), 0640);
    const QString link = dir + "/link.txt";
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(replaceFile(link, "through the link"), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(target), "through the link");
    EXPECT_EQ(modeOf(target), mode_t(0640));
    // Hidden and System are listed as well, so a leftover dot file would be counted. Only the
    // target and the link may remain.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST(WholeFile, AFileThatCannotBeReplacedStaysAsItWas)
{
    TempEnv env;
    const QString readOnly = env.writeFile("ro.txt", "old");
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    // A rename over a file asks only for write permission on its folder, so this pins that the
    // file's own read-only mode is respected too.
    EXPECT_EQ(replaceFile(readOnly, "new"), EACCES);
    EXPECT_EQ(contents(readOnly), "old");
    EXPECT_EQ(replaceFile(env.root() + "/no folder/x", "new"), ENOENT);
    EXPECT_EQ(replaceFile(env.root(), "new"), EISDIR);
    EXPECT_EQ(replaceFile(QString(), "new"), ENOENT);
}

}  // namespace
