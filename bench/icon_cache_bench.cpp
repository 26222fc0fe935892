// Building the icons of a bar of 500 program items, once extracting every icon from its icon
// file and once reading the icon cache, to show what the cache saves at start-up.
#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "launch/icon_cache.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 500;

// Stores the low byte first, as the icon format wants: 0x0120 becomes 0x20, 0x01. The bytes must
// already exist in the array.
void put16(QByteArray &b, qsizetype at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void put32(QByteArray &b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// An icon file as programs ship them: PNG images at 16, 32, 48 and 256 pixels.
QByteArray icoFile(int seed)
{
    std::vector<QByteArray> images;
    for (int edge : {16, 32, 48, 256}) {
        QImage image(edge, edge, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // The hue steps by 37 degrees per seed and wraps at 360, so seed 10 gives hue 10. Hues
        // repeat only after 360 seeds, so items 0 and 360 look alike.
        p.setBrush(QColor::fromHsv((seed * 37) % 360, 200, 220));
        p.drawEllipse(1, 1, edge - 2, edge - 2);
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        images.push_back(bytes);
    }
    // Room for the 6-byte header and one 16-byte directory entry per image, zeroed so that fields
    // not set below stay 0.
    QByteArray b(6 + 16 * qsizetype(images.size()), '\0');
    put16(b, 2, 1);
    put16(b, 4, uint16_t(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        const qsizetype at = 6 + 16 * qsizetype(i);
        put16(b, at + 4, 1);
        put16(b, at + 6, 32);
        put32(b, at + 8, uint32_t(images[i].size()));
        // The image's offset is the file's size before it is appended. With four images the first
        // lands at 6 + 16 * 4 = 70, so this must come before the append.
        put32(b, at + 12, uint32_t(b.size()));
        b += images[i];
    }
    return b;
}

class Bar {
public:
    Bar()
    {
        // Set before the state and window are made, so that whatever they look up under these
        // variables falls inside the temporary directory.
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_DATA_DIRS", (dir.path() + "/none").toUtf8());
        appState = new AppState;
        appState->userName = QStringLiteral("bench");
        appState->dataPath = dir.path() + "/data/";
        QDir().mkpath(appState->dataPath);
        bar = new BarWindow(0, FALSE);
        appState->barWindow = bar;
        for (int i = 0; i < kItems; ++i) {
            const QString path = dir.path() + QString("/icon%1.ico").arg(i);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(icoFile(i));
            iconFiles.push_back(path);
        }
    }

    // Cached items get their own index as the cache position, and -1 makes them use the icon file
    // instead. Closing the cache is part of the timed work.
    void build(bool cached)
    {
        for (int i = 0; i < kItems; ++i)
            new BarItem(bar, QString("/opt/app%1/run").arg(i), {}, {}, iconFiles[size_t(i)], 0,
                        QStringLiteral("app"), 1, 0, 0, 0, 0, 0, cached ? i : -1, nullptr, 0, 0, 0x20);
        CloseIconCache();
    }

    void clear()
    {
        // Off the bar first: an item's end looks through the bar's items for copies of it.
        std::vector<BarItem *> items;
        items.swap(bar->Items);
        for (BarItem *item : items)
            delete item;
    }

    QTemporaryDir dir;
    BarWindow *bar = nullptr;
    std::vector<QString> iconFiles;
};

// Made on the first call, and so after main has set up Qt. Both benchmarks share it, so each must
// leave it empty.
Bar &sharedBar()
{
    static Bar bar;
    return bar;
}

void BM_Load500ItemsExtracting(benchmark::State &state)
{
    Bar &bar = sharedBar();
    for (auto _ : state) {
        bar.build(false);
        state.PauseTiming();
        bar.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Load500ItemsExtracting)->Unit(benchmark::kMillisecond);

void BM_Load500ItemsFromCache(benchmark::State &state)
{
    Bar &bar = sharedBar();
    // The cache is written from a bar whose icons were just extracted. This all happens before the
    // timed loop.
    bar.build(false);
    WriteIconCache(bar.bar);
    // Probes the last position, 499. The bar is cleared before the result is tested, so skipping
    // leaves it empty too.
    const int usable = ReadCacheEntry(kItems - 1, bar.bar->Items.front());
    CloseIconCache();
    bar.clear();
    if (!usable) {
        state.SkipWithError("the icon cache was not written");
        return;
    }
    for (auto _ : state) {
        bar.build(true);
        state.PauseTiming();
        bar.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Load500ItemsFromCache)->Unit(benchmark::kMillisecond);

}  // namespace
