// The tips file shipped beside the program, read the way the tip of the day reads it: line by
// line into a 1000-byte buffer, skipping lines that begin with a tab, a line feed, a space or ';'.
#include <QFile>
#include <QList>
#include <gtest/gtest.h>

namespace {

QList<QByteArray> tipLines()
{
    QFile file(QStringLiteral(QD_SOURCE_DIR "/res/QorDock.tps"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> tips;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        if (line.isEmpty() || line[0] == '\t' || line[0] == ' ' || line[0] == ';')
            continue;
        tips.append(line);
    }
    return tips;
}

TEST(TipsFile, HoldsAtLeastTwentyTips)
{
    EXPECT_GE(tipLines().size(), 20);
}

TEST(TipsFile, EveryTipFitsTheReadBufferAndTheDialog)
{
    for (const QByteArray &tip : tipLines()) {
        // fgets with 1000 bytes keeps the whole line, line feed included, only below 999 characters;
        // the tip text box shows about 400 characters.
        EXPECT_LE(tip.size(), 400) << tip.constData();
        EXPECT_FALSE(tip.contains('\r')) << "carriage return in: " << tip.constData();
        EXPECT_FALSE(tip.contains('\t')) << tip.constData();
        EXPECT_GE(tip.size(), 20) << tip.constData();
    }
}

TEST(TipsFile, LastLineEndsWithALineFeed)
{
    QFile file(QStringLiteral(QD_SOURCE_DIR "/res/QorDock.tps"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.back(), '\n');
}

TEST(TipsFile, TipsAreNotRepeated)
{
    const QList<QByteArray> tips = tipLines();
    for (int i = 0; i < tips.size(); ++i)
        for (int j = i + 1; j < tips.size(); ++j)
            EXPECT_NE(tips[i], tips[j]);
}

}  // namespace
