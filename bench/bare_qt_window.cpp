// The floor of the start-up benchmarks: the least a Qt 6 program does to show a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare Qt Window");
    window.resize(84, 390);
    window.show();
    return app.exec();
}
