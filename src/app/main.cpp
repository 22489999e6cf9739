#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vantro"));
    QApplication::setApplicationName(QStringLiteral("Vantro"));
    QLabel window(QStringLiteral("Vantro"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
