#pragma once
// An icon: one picture held at one or more sizes (an icon file's images of one icon, or a
// vector picture rendered at the sizes the bar draws). Rendering at an edge picks the image
// nearest to it, preferring a larger one to scale down.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <vector>

namespace platform {

class Icon {
public:
    Icon() = default;
    explicit Icon(const QImage &image);
    explicit Icon(const std::vector<QImage> &images);

    // A vector picture (SVG bytes) rendered sharp at 16, 24, 32 and 48 pixels, or at onlyEdge
    // alone for a caller that draws that one size; null when the bytes are no picture.
    static Icon fromSvg(const QByteArray &svg, int onlyEdge = 0);
    // Any picture Qt reads (PNG, BMP, XPM ...), or SVG (rendered as fromSvg); null when it
    // cannot be read or is larger than kMaxImageEdge.
    static Icon fromImageData(const QByteArray &bytes, int onlyEdge = 0);

    bool isNull() const { return images_.empty(); }
    const std::vector<QImage> &images() const { return images_; }
    // The image whose size is nearest edge x edge (null image when the icon is null).
    const QImage &bestImage(int edge) const;
    // The icon at edge x edge pixels, ARGB32, aspect kept and centred on transparency.
    QImage render(int edge) const;

    static constexpr int kMaxImageEdge = 1024;

private:
    void add(const QImage &image);
    std::vector<QImage> images_;
};

}  // namespace platform
