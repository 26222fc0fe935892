/*
 * Decodes picture bytes on a worker thread and hands over size and pixels through two promises, so
 * a caller can lay out by the size while the pixels are still being decoded.
 */
#include "platform/gdi/picture_loader.h"

#include <QBuffer>
#include <QImageReader>

namespace platform {

// The futures are shared because size() and image() may be called repeatedly, and a plain future
// gives its value once.
PictureLoader::PictureLoader(QByteArray bytes)
    : bytes_(std::move(bytes)), size_(sizePromise_.get_future().share()),
      image_(imagePromise_.get_future().share())
{
    try {
        thread_ = std::thread([this] { decode(); });
    } catch (const std::system_error &) {
        decode();   // no thread to spare: at once, here
    }
}

PictureLoader::~PictureLoader()
{
    if (thread_.joinable())
        thread_.join();
}

QSize PictureLoader::size() { return size_.get(); }

QImage PictureLoader::image() { return image_.get(); }

void PictureLoader::decode()
{
    QBuffer buffer(&bytes_);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Formats that cannot tell their size without decoding report it once decoded.
    const QSize declared = reader.size();
    // A promise takes one value and throws on a second, so the two tests of declared must stay
    // exact opposites.
    if (declared.isValid())
        sizePromise_.set_value(declared);
    QImage image = reader.read();
    if (!declared.isValid())
        sizePromise_.set_value(image.isNull() ? QSize() : image.size());
    imagePromise_.set_value(std::move(image));
}

}  // namespace platform
