// The end of the session as the bar meets it: SIGTERM, as logind and session managers send at
// log-off, makes the bar save what it holds and exit normally.
#include "tests/support/e2e_test.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// MainRect of an exported settings file: left, top, right, bottom.
std::optional<QRect> exportedMainRect(const QString &exported)
{
    // Multiline mode lets ^ and $ match at each line of the export, and \s* takes up a carriage
    // return before the line end.
    static const QRegularExpression line(QStringLiteral("^\"MainRect\"=hex:([0-9a-f,]+)\\s*$"),
                                         QRegularExpression::MultilineOption |
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = line.match(exported);
    if (!m.hasMatch())
        return std::nullopt;
    const QStringList bytes = m.captured(1).split(',');
    // Four edges of four bytes each; any other length is treated as no rectangle.
    if (bytes.size() != 16)
        return std::nullopt;
    // Each edge is stored lowest byte first, so the inner loop runs from byte 3 down to 0:
    // 5a,00,00,00 becomes 90. Building it unsigned and converting at the end keeps negative
    // positions: a2,ff,ff,ff becomes -94.
    int32_t v[4];
    for (int i = 0; i < 4; ++i) {
        uint32_t u = 0;
        for (int b = 3; b >= 0; --b)
            u = (u << 8) | bytes[i * 4 + b].toUInt(nullptr, 16);
        v[i] = int32_t(u);
    }
    // The stored right and bottom lie just outside the rectangle, while QRect's corner point lies
    // inside it. Edges 10 and 110 give a last column of 109 and a width of 100.
    return QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
}

using SessionEndE2e = E2eTest;

TEST_F(SessionEndE2e, TermSavesTheBarAndExitsWithZero)
{
    const std::optional<XWindowId> barWindow = startBarAnsweringFirstStart();
    ASSERT_TRUE(barWindow) << text(desktop().describeWindows());
    E2eProcess &bar = *session().processes().back();
    QThread::msleep(500);

    // Move the bar by its caption: a change the bar holds only in memory until it saves.
    const std::optional<QRect> before = desktop().windowGeometry(*barWindow);
    ASSERT_TRUE(before);
    // The middle of the caption, well away from the close box at its right end.
    const QPoint grip(before->left() + before->width() / 2, before->top() + 12);
    ASSERT_TRUE(desktop().drag(grip, grip + QPoint(90, 140)));
    std::optional<QRect> moved;
    // The window moves some time after the mouse input, so its position is polled until it differs
    // from the old one.
    QDeadlineTimer settle(5000);
    while (!settle.hasExpired()) {
        moved = desktop().windowGeometry(*barWindow);
        if (moved && moved->topLeft() != before->topLeft())
            break;
        QThread::msleep(50);
    }
    ASSERT_TRUE(moved);
    ASSERT_NE(moved->topLeft(), before->topLeft()) << "the bar did not move";
    // The first new position may be one from the middle of the drag; the reading after this pause
    // is the one compared with the saved settings.
    QThread::msleep(300);
    moved = desktop().windowGeometry(*barWindow);
    ASSERT_TRUE(moved);

    const QString db = session().env().configHome() + "/qordock/registry.db";
    const QDateTime savedBefore = QFileInfo(db).lastModified();
    // The later check wants a strictly newer file time, so the save must not fall in the same
    // millisecond as the reading above.
    QThread::msleep(20);

    const QString socket = session().env().runtimeDir() + "/qordock/QorDock." + QString::number(bar.pid());
    // Checked while the bar runs, so that its absence after the exit means the bar removed it.
    ASSERT_TRUE(QFileInfo::exists(socket)) << "the bar has no socket " << text(socket);
    ASSERT_EQ(::kill(pid_t(bar.pid()), SIGTERM), 0);
    const std::optional<int> exit = bar.waitForExit(15000);
    ASSERT_TRUE(exit) << "the bar still runs after SIGTERM";
    EXPECT_EQ(*exit, 0) << text(bar.describe()) << "\n" << text(bar.stderrText());
    EXPECT_FALSE(QFileInfo::exists(socket)) << "the bar's socket was left behind";

    ASSERT_TRUE(QFileInfo::exists(db));
    EXPECT_GT(QFileInfo(db).lastModified(), savedBefore) << "the settings were not written";
    const QString exported = session().folder() + "/settings.reg";
    // The bar has ended by now, so the export can only show what reached the disk.
    const ToolResult result =
        session().run(program("qordock"), {"--export-registry", exported}, 20000);
    ASSERT_TRUE(result.ok()) << text(result.describe());
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<QRect> saved = exportedMainRect(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(saved) << "no MainRect was saved";
    // Compared with the measured position rather than the old one plus the drag distance, so the
    // check doesn't depend on the window having followed the mouse exactly.
    EXPECT_EQ(saved->topLeft(), moved->topLeft());
    EXPECT_EQ(saved->size(), moved->size());
}

}  // namespace
