#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace vantro_test {

// The image host of the tests: a plain HTTP server on 127.0.0.1 that answers
// GET /<account>/<name> with the bytes kept under that name (404 for an
// unknown name). While held, requests wait until release().
class PictureHost : public QTcpServer
{
    Q_OBJECT
public:
    static inline const QString kAccount = QStringLiteral("vantro");

    explicit PictureHost(QObject *parent = nullptr);
    ~PictureHost() override;

    // Points the program's picture downloads at this host; the destructor undoes it.
    void install();
    // The address a record keeps for a picture of this host.
    static QString address(const QString &name);

    QHash<QString, QByteArray> pictures; // name -> bytes
    QStringList requested;               // names, in order of arrival

    void hold() { m_holding = true; }
    void release();
    int waiting() const { return int(m_waiting.size()); }

private:
    void readRequest(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QString &name);

    bool m_holding = false;
    QList<QPair<QPointer<QTcpSocket>, QString>> m_waiting;
};

// A small picture of one colour as PNG bytes.
QByteArray pngBytes(const QColor &color, int size = 40);

} // namespace vantro_test
