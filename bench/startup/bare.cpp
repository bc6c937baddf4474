// The yardstick: a bare Qt Widgets program that shows one 1024 x 768 window and says "shown" on
// its standard output once its event loop runs with the window shown.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1024, 768);
    window.show();
    QTimer::singleShot(0,
                       []
                       {
                           std::printf("shown\n");
                           std::fflush(stdout);
                       });
    return app.exec();
}
