#include <QApplication>
#include <QLabel>
#include <QTimer>

// The shortest Qt Widgets program that shows one window and ends once it is
// on screen: the baseline of the start-up benchmark.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Vantro"));
    window.resize(1280, 800);
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
