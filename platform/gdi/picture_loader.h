#pragma once
// Decodes a picture on a thread of its own while the caller goes on: its size is known as soon
// as its header has been read, its pixels once it is drawn. A picture with text (an SVG) costs
// the first text of the program, several milliseconds, which a window can be made during.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

// The size an SVG's root element declares in whole pixels (width and height as plain numbers or
// in px), read without parsing the rest; nullopt for any other picture or form of size.
std::optional<QSize> declaredSvgSize(const QByteArray &bytes);

class PictureLoader {
public:
    explicit PictureLoader(QByteArray bytes);
    ~PictureLoader();   // waits for the thread
    PictureLoader(const PictureLoader &) = delete;
    PictureLoader &operator=(const PictureLoader &) = delete;

    // Both wait as long as needed; an invalid size and a null image when the bytes are no
    // picture. An SVG that declares its size (declaredSvgSize) has it at once, even when the
    // rest of it then fails to draw.
    QSize size();
    QImage image();

private:
    void decode();

    QByteArray bytes_;
    bool sizeGiven_ = false;
    std::promise<QSize> sizePromise_;
    std::promise<QImage> imagePromise_;
    std::shared_future<QSize> size_;
    std::shared_future<QImage> image_;
    std::thread thread_;
};

// Decodes several pictures one after another on one thread of their own: starting a thread
// costs more than most small pictures take, and after the first the picture library is loaded.
class PictureBatch {
public:
    explicit PictureBatch(std::vector<QByteArray> pictures);
    ~PictureBatch();   // waits for the thread
    PictureBatch(const PictureBatch &) = delete;
    PictureBatch &operator=(const PictureBatch &) = delete;

    // Picture i in the order given, waiting as long as needed; a null image when its bytes are
    // no picture, or when there is no picture i.
    QImage image(size_t i);

private:
    struct Picture;
    void decodeAll();

    std::vector<std::unique_ptr<Picture>> pictures_;
    std::thread thread_;
};

}  // namespace platform
