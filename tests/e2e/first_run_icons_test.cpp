// A fresh user's first-run items named after classic programs show the installed program that
// stands for them, and start it.
#include "tests/support/e2e_test.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using FirstRunIcons = E2eTest;

// Gives the bar a made-up file manager and follows the Explorer item from its picture to the
// program it starts. A desktop entry in the test's own data folder names a script and a one-colour
// icon, the first-run bar is searched for that colour, and the place where it is found is
// double-clicked. The script appends its arguments to a marker file, which shows both that it ran
// and what it was given to open. The entry and the changed data path must be in place before the
// bar starts.
TEST_F(FirstRunIcons, TheExplorerItemShowsTheFileManagersIconAndStartsIt)
{
    const TempEnv &env = session().env();
    // The search compares pixels exactly, so the icon is filled with one strong colour that is
    // unlikely to appear elsewhere on the bar.
    const QRgb colour = qRgb(250, 30, 200);
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QString icon = env.writeFile("pics/files.png", png);
    const QString marker = env.root() + "/file-manager-started.txt";
    const QString program = env.writeFile(
        "bin/qdtest-files", ("#!/bin/sh\necho \"$@\" >> '" + marker + "'\n").toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.writeFile("data/applications/qdtest-files.desktop",
                  ("[Desktop Entry]\nType=Application\nName=Test Files\nExec=" + program +
                   " %U\nCategories=System;FileManager;\nIcon=" + icon + "\n").toUtf8());
    // Only the user's own entries: none of the machine's file managers.
    session().setChildVariable("XDG_DATA_DIRS", env.root() + "/no-system-data");

    const std::optional<XWindowId> bar = startBarAnsweringFirstStart();
    ASSERT_TRUE(bar) << text(desktop().describeWindows());
    QThread::msleep(700);
    const auto rect = desktop().windowGeometry(*bar);
    ASSERT_TRUE(rect);
    const QImage shot = desktop().grabScreen().copy(*rect);
    ASSERT_FALSE(shot.isNull());
    const QString folder = outputFolder() + "/FirstRunIcons";
    QDir().mkpath(folder);
    shot.save(folder + "/first-run-bar.png");

    // The file manager's picture in one of the cells.
    QRect found;
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                // Uniting the single-pixel rectangles grows the box around all matches. Stray
                // matches far from the icon would stretch it beyond the 34 pixels allowed below.
                found |= QRect(x, y, 1, 1);
                ++count;
            }
    // The lower limit of 256 pixels lets the 32 x 32 picture, 1024 pixels in full size, be drawn
    // as small as 16 x 16.
    ASSERT_GE(count, 16 * 16) << "the file manager's icon is not on the bar";
    EXPECT_LE(found.width(), 34);
    EXPECT_LE(found.height(), 34);

    // The box was measured in the picture cut to the bar, so the bar's corner is added to get
    // screen coordinates.
    ASSERT_TRUE(desktop().doubleClick(rect->topLeft() + found.center()));
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(marker)) << text(desktop().describeWindows());
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    const QString arguments = QString::fromUtf8(started.readAll()).trimmed();
    // Explorer without a folder opens the home folder.
    EXPECT_TRUE(QFileInfo(arguments).isDir() || arguments.startsWith("file://")) << text(arguments);
}

}  // namespace
