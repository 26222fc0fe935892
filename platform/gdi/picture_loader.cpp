/*
 * Decodes encoded pictures on a background thread and hands results to callers through promises
 * and shared futures. A single picture publishes its size and its pixels separately, so layout can
 * go on before decoding ends; a batch publishes one image per picture, in order. Constructors fill
 * all shared state before starting the thread, which is why no lock is needed, and destructors
 * join it.
 */
#include "platform/gdi/picture_loader.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>

namespace platform {

std::optional<QSize> declaredSvgSize(const QByteArray &bytes)
{
    // The root element comes after at most a declaration, a doctype and comments.
    if (!bytes.left(4096).contains("<svg"))
        return std::nullopt;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() != u"svg")
            return std::nullopt;
        const QXmlStreamAttributes attributes = xml.attributes();
        // Surrounding blanks and a px suffix are accepted, so " 24px " gives 24; "50%", "1.5" and
        // "-3" give 0, which counts as no size.
        const auto pixels = [&](QLatin1String name) {
            QStringView value = attributes.value(name).trimmed();
            if (value.endsWith(u"px"))
                value.chop(2);
            bool ok = false;
            const int n = value.toInt(&ok);
            return ok && n > 0 ? n : 0;
        };
        const int width = pixels(QLatin1String("width")), height = pixels(QLatin1String("height"));
        if (width > 0 && height > 0)
            return QSize(width, height);
        return std::nullopt;
    }
    // Reached when the XML ends or turns out malformed before any element starts.
    return std::nullopt;
}

PictureLoader::PictureLoader(QByteArray bytes)
    : bytes_(std::move(bytes)), size_(sizePromise_.get_future().share()),
      image_(imagePromise_.get_future().share())
{
    // Known here, the size spares waiting for the thread to load the picture library.
    if (const std::optional<QSize> declared = declaredSvgSize(bytes_)) {
        sizePromise_.set_value(*declared);
        // Set before the thread starts; it keeps decode() from fulfilling the size promise a
        // second time, which would throw.
        sizeGiven_ = true;
    }
    try {
        thread_ = std::thread([this] { decode(); });
    } catch (const std::system_error &) {
        decode();   // no thread to spare: at once, here
    }
}

PictureLoader::~PictureLoader()
{
    // The thread uses the members, so it must end before they are destroyed. It is not joinable
    // when decoding ran in the constructor.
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
    if (sizeGiven_) {
        imagePromise_.set_value(reader.read());
        return;
    }
    // Formats that cannot tell their size without decoding report it once decoded.
    const QSize declared = reader.size();
    // Published before the pixels are read, so size() returns while image() still waits.
    if (declared.isValid())
        sizePromise_.set_value(declared);
    QImage image = reader.read();
    if (!declared.isValid())
        sizePromise_.set_value(image.isNull() ? QSize() : image.size());
    imagePromise_.set_value(std::move(image));
}

struct PictureBatch::Picture {
    explicit Picture(QByteArray data) : bytes(std::move(data)), image(promise.get_future().share()) {}
    QByteArray bytes;
    std::promise<QImage> promise;
    // Declared after promise, since members are initialised in that order and this one comes from
    // it.
    std::shared_future<QImage> image;
};

PictureBatch::PictureBatch(std::vector<QByteArray> pictures)
{
    pictures_.reserve(pictures.size());
    for (QByteArray &bytes : pictures)
        pictures_.push_back(std::make_unique<Picture>(std::move(bytes)));
    try {
        thread_ = std::thread([this] { decodeAll(); });
    } catch (const std::system_error &) {
        decodeAll();
    }
}

PictureBatch::~PictureBatch()
{
    if (thread_.joinable())
        thread_.join();
}

// Waits for picture i and those before it, not for later ones.
QImage PictureBatch::image(size_t i) { return i < pictures_.size() ? pictures_[i]->image.get() : QImage(); }

void PictureBatch::decodeAll()
{
    for (const std::unique_ptr<Picture> &picture : pictures_) {
        QBuffer buffer(&picture->bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        picture->promise.set_value(reader.read());
    }
}

}  // namespace platform
