#include "picture_host.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTcpSocket>
#include <QUrl>

namespace vantro_test {

PictureHost::PictureHost(QObject *parent)
    : QTcpServer(parent)
{
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        }
    });
}

PictureHost::~PictureHost()
{
    qunsetenv("VANTRO_IMAGE_HOST");
    qunsetenv("VANTRO_IMAGE_ACCOUNT");
}

void PictureHost::install()
{
    qputenv("VANTRO_IMAGE_HOST", "127.0.0.1:" + QByteArray::number(serverPort()));
    qputenv("VANTRO_IMAGE_ACCOUNT", kAccount.toUtf8());
}

QString PictureHost::address(const QString &name)
{
    return QStringLiteral("https://images.vantro.test/%1/%2").arg(kAccount, name);
}

void PictureHost::readRequest(QTcpSocket *socket)
{
    if (socket->property("answered").toBool() || !socket->canReadLine())
        return;
    // "GET /vantro/<name> HTTP/1.1"; the headers are not needed.
    const QList<QByteArray> line = socket->readLine().trimmed().split(' ');
    socket->setProperty("answered", true);
    const QString path = QUrl::fromPercentEncoding(line.value(1));
    const QString prefix = QLatin1Char('/') + kAccount + QLatin1Char('/');
    const QString name = path.startsWith(prefix) ? path.mid(prefix.size()) : QString();
    requested.append(name);
    if (m_holding) {
        m_waiting.append({socket, name});
        return;
    }
    answer(socket, name);
}

void PictureHost::answer(QTcpSocket *socket, const QString &name)
{
    const bool known = pictures.contains(name);
    const QByteArray body = known ? pictures.value(name) : QByteArray("not found");
    QByteArray reply = known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    reply += "Content-Type: " + QByteArray(known ? "image/png" : "text/plain") + "\r\n";
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n" + body;
    socket->write(reply);
    socket->disconnectFromHost();
}

void PictureHost::release()
{
    m_holding = false;
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[socket, name] : waiting) {
        if (socket)
            answer(socket, name);
    }
}

QByteArray pngBytes(const QColor &color, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace vantro_test
