/*
 * Holds one picture as a set of ARGB32 images in different sizes and draws it at any edge length
 * asked for. Image bytes are either decoded into a single image or, for SVG, rendered once per
 * size; both ways end in add, which decides what is kept. render then starts from the image
 * bestImage picks and scales it only when the size differs.
 */
#include "platform/shell/icon.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdlib>

namespace platform {

Icon::Icon(const QImage &image)
{
    add(image);
}

Icon::Icon(const std::vector<QImage> &images)
{
    for (const QImage &image : images)
        add(image);
}

void Icon::add(const QImage &image)
{
    // Null and oversized images are left out silently, so an Icon may end up with no images at
    // all; bestImage and render allow for that.
    if (image.isNull() || image.width() > kMaxImageEdge || image.height() > kMaxImageEdge)
        return;
    images_.push_back(image.convertToFormat(QImage::Format_ARGB32));
}

static bool looksLikeSvg(const QByteArray &bytes)
{
    const QByteArray head = bytes.left(4096);
    return head.contains("<svg");
}

Icon Icon::fromSvg(const QByteArray &svg, int onlyEdge)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    std::vector<QImage> images;
    // A requested edge gives one image, cut to kMaxImageEdge; 0 or less gives the four standard
    // sizes, each drawn from the vector data and so not scaled.
    const std::vector<int> edges = onlyEdge > 0 ? std::vector<int>{std::min(onlyEdge, kMaxImageEdge)}
                                                : std::vector<int>{16, 24, 32, 48};
    for (int edge : edges) {
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Keep the picture's aspect: a wide view box is centred vertically.
        QSizeF box = renderer.viewBoxF().size();
        QRectF target(0, 0, edge, edge);
        // A 200 by 100 view box at edge 32 scales to 32 by 16 and is drawn at (0, 8). Without a
        // usable view box the whole square is the target.
        if (box.width() > 0 && box.height() > 0) {
            box.scale(edge, edge, Qt::KeepAspectRatio);
            target = QRectF((edge - box.width()) / 2, (edge - box.height()) / 2, box.width(),
                            box.height());
        }
        renderer.render(&painter, target);
        painter.end();
        images.push_back(image);
    }
    return Icon(images);
}

Icon Icon::fromImageData(const QByteArray &bytes, int onlyEdge)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format == "svg" || format == "svgz" || (format.isEmpty() && looksLikeSvg(bytes)))
        return fromSvg(bytes, onlyEdge);
    const QSize size = reader.size();
    // The declared size is checked before anything is decoded.
    if (!size.isValid() || size.width() > kMaxImageEdge || size.height() > kMaxImageEdge)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return Icon(image);
}

const QImage &Icon::bestImage(int edge) const
{
    static const QImage none;
    if (images_.empty())
        return none;
    const QImage *best = &images_.front();
    auto score = [edge](const QImage &image) {
        // Doubling the distance leaves room for a tie-break of 1. For edge 20, a 16 pixel image
        // scores 9 and a 24 pixel one 8, so the larger wins.
        const int size = std::max(image.width(), image.height());
        // Equal distance: the larger image, since scaling down loses less.
        return std::abs(size - edge) * 2 + (size < edge ? 1 : 0);
    };
    for (const QImage &image : images_)
        if (score(image) < score(*best))
            best = &image;
    return *best;
}

QImage Icon::render(int edge) const
{
    if (edge <= 0)
        return {};
    QImage out(edge, edge, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QImage &source = bestImage(edge);
    // An icon without images gives a transparent square of the requested size, not a null image.
    if (source.isNull())
        return out;
    if (source.width() == edge && source.height() == edge)
        return source.convertToFormat(QImage::Format_ARGB32);
    const QImage scaled =
        source.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage((edge - scaled.width()) / 2, (edge - scaled.height()) / 2, scaled);
    painter.end();
    return out;
}

}  // namespace platform
