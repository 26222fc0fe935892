#pragma once
// A main bar with a data folder, a user name and a recognisable default icon (solid magenta),
// plus helpers that write icon pictures and look at an item's bits.
#include "app/app_state.h"
#include "items/bar_item.h"
#include "tests/items/bar_fixture.h"
#include "tests/support/scripted_responder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

class IconFixture : public BarFixture {
protected:
    void SetUp() override
    {
        BarFixture::SetUp();
        dataDir = env.root() + "/data/";
        QDir().mkpath(dataDir);
        appState->dataPath = dataDir;
        appState->userName = QStringLiteral("alice");
        appState->defaultIcon = solidImage(qRgb(255, 0, 255));
    }

    static QImage solidImage(QRgb colour, int edge = 32)
    {
        QImage image(edge, edge, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }

    static QByteArray png(const QImage &image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // A solid picture file below the test's root.
    QString pictureFile(const QString &name, QRgb colour) const
    {
        return env.writeFile(name, png(solidImage(colour)));
    }

    BarItem *itemWith(const QString &theApp, const QString &iconPath = {}, int iconIndex = 0,
                      int icfIndex = -1)
    {
        return new BarItem(mainBar, theApp, {}, {}, iconPath, iconIndex, QStringLiteral("item"), 1,
                           0, 0, 0, 0, 0, icfIndex, nullptr, 0, 0, 0x20);
    }

    // The colour (B, G, R of the display bits) at the centre of the item's icon.
    static QRgb centre(const BarItem *item)
    {
        const size_t at = (16 * 32 + 16) * 4;
        if (item->IconBits.size() < at + 4)
            return 0;
        return qRgb(item->IconBits[at + 2], item->IconBits[at + 1], item->IconBits[at]);
    }

    QString cachePath() const { return dataDir + "QORDOCK.BCF"; }

    QByteArray cacheBytes() const
    {
        QFile f(cachePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void writeCacheBytes(const QByteArray &bytes) const
    {
        QFile f(cachePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QString dataDir;
};
