#pragma once
// Decodes a picture on a thread of its own while the caller goes on: its size is known as soon
// as its header has been read, its pixels once it is drawn. A picture with text (an SVG) costs
// the first text of the program, several milliseconds, which a window can be made during.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <future>
#include <thread>

namespace platform {

class PictureLoader {
public:
    explicit PictureLoader(QByteArray bytes);
    ~PictureLoader();   // waits for the thread
    PictureLoader(const PictureLoader &) = delete;
    PictureLoader &operator=(const PictureLoader &) = delete;

    // Both wait as long as needed; an invalid size and a null image when the bytes are no
    // picture.
    QSize size();
    QImage image();

private:
    void decode();

    QByteArray bytes_;
    std::promise<QSize> sizePromise_;
    std::promise<QImage> imagePromise_;
    std::shared_future<QSize> size_;
    std::shared_future<QImage> image_;
    std::thread thread_;
};

}  // namespace platform
