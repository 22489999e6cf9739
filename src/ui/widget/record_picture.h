#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QLabel>
#include <QString>

#include <functional>
#include <optional>

// The picture of a category or product record: its text holds either a web
// address of the image host or the picture itself as base64 text.
namespace record_picture {

// "http://" or "https://" at the start: the service holds the picture.
bool isAddress(const QString &text);
// The picture bytes of base64 text in either alphabet (standard or URL-safe);
// none when the text is not base64 or holds no picture.
std::optional<QByteArray> decodeBase64(const QString &text);
// The picture as an image; a null image when the text holds none.
QImage imageFromBase64(const QString &text);

// Downloads the picture at an address; the program uses the image host, tests
// may install their own loader.
using NetworkLoader = std::function<QCoro::Task<QByteArray>(QString url)>;
void setNetworkLoader(NetworkLoader loader);
// Downloads the picture; none when the download fails or brings no picture.
QCoro::Task<std::optional<QByteArray>> download(QString address);

} // namespace record_picture

// A record's picture fitted inside its area: nothing for no text, the
// decoded picture for base64, the downloaded picture for an address. A text
// that yields no picture leaves the area empty.
class RecordPicture : public QLabel
{
    Q_OBJECT
public:
    explicit RecordPicture(QWidget *parent = nullptr);

    void setPictureText(const std::optional<QString> &text);
    bool hasPicture() const { return !m_image.isNull(); }
    // Shown when the record has no picture text (none by default).
    void setPlaceholder(const QImage &image);
    bool showsPlaceholder() const { return m_showsPlaceholder; }
    QImage image() const { return m_image; }
    // True while a download is under way.
    bool isLoading() const { return m_loading; }

signals:
    // A download has ended (with or without a picture).
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> load(QString address, quint64 generation);
    void display(const QImage &image);

    QImage m_image;
    QImage m_placeholder;
    bool m_showsPlaceholder = true;
    quint64 m_generation = 0;
    bool m_loading = false;
};
