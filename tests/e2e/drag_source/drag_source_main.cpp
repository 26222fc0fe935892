// A small window to drag from in end-to-end tests, as a file manager or a browser would:
//   qordock_drag_source --at X,Y [--file PATH]... [--url ADDRESS [--url-title TITLE]]
// A press and a move on it start one drag (copy or link) of file URLs and, with --url, a web
// page as text/x-moz-url and in the URL list. It prints "dropped <action>" or "cancelled" and
// exits when the drag is over.
#include <QApplication>
#include <QCommandLineParser>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

QByteArray utf16le(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

class Source : public QWidget {
public:
    Source(QStringList files, QString url, QString urlTitle)
        : files_(std::move(files)), url_(std::move(url)), urlTitle_(std::move(urlTitle))
    {
        setWindowTitle(QStringLiteral("Drag Source"));
        setFixedSize(120, 90);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(40, 120, 200));
    }
    void mousePressEvent(QMouseEvent *e) override { pressedAt_ = e->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (started_ || !(e->buttons() & Qt::LeftButton)
            || (e->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        started_ = true;
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &file : files_)
            urls << QUrl::fromLocalFile(file);
        if (!url_.isEmpty()) {
            urls << QUrl(url_);
            data->setData(QStringLiteral("text/x-moz-url"), utf16le(url_ + '\n' + urlTitle_));
            data->setData(QStringLiteral("_NETSCAPE_URL"), (url_ + '\n' + urlTitle_).toUtf8());
            data->setText(url_);
        }
        data->setUrls(urls);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        std::printf(action == Qt::IgnoreAction ? "cancelled\n" : "dropped %d\n", int(action));
        std::fflush(stdout);
        QApplication::quit();
    }

private:
    QStringList files_;
    QString url_;
    QString urlTitle_;
    QPoint pressedAt_;
    bool started_ = false;
};

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption at(QStringLiteral("at"), QStringLiteral("Window position."), QStringLiteral("X,Y"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("A file to drag."), QStringLiteral("PATH"));
    const QCommandLineOption url(QStringLiteral("url"), QStringLiteral("A page to drag."), QStringLiteral("ADDRESS"));
    const QCommandLineOption urlTitle(QStringLiteral("url-title"), QStringLiteral("The page's title."),
                                      QStringLiteral("TITLE"));
    parser.addOptions({at, file, url, urlTitle});
    parser.process(app);
    Source source(parser.values(file), parser.value(url), parser.value(urlTitle));
    const QStringList xy = parser.value(at).split(',');
    if (xy.size() == 2)
        source.move(xy[0].toInt(), xy[1].toInt());
    source.show();
    return app.exec();
}
