// The floor of the start-up benchmarks: the least a Qt 6 program does to show a window.
#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// bare_qt_window [WIDTH HEIGHT [TEXT]]: the window's size, so that it can match the program it
// stands beside (a window's pixels are part of its memory and of its first paint); with TEXT, a
// label shows it, so that the start includes what the first text costs (the font
// configuration, a font file, shaping).
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int width = arguments.size() > 2 ? arguments[1].toInt() : 84;
    const int height = arguments.size() > 2 ? arguments[2].toInt() : 390;
    QWidget window;
    window.setWindowTitle("Bare Qt Window");
    window.resize(width > 0 ? width : 84, height > 0 ? height : 390);
    if (arguments.size() > 3)
        (new QLabel(arguments[3], &window))->move(4, 4);
    window.show();
    return app.exec();
}
