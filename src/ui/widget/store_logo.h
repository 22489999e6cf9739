#pragma once

#include "widget/cover_image.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

#include <functional>

struct StoreSchema;

// The store's logo: from its network address, its base64 text or the
// placeholder picture.
class StoreLogo : public CoverImage
{
    Q_OBJECT
public:
    enum class Source { Network, Base64, Placeholder };
    Q_ENUM(Source)

    explicit StoreLogo(const StoreSchema *store, QWidget *parent = nullptr);

    Source source() const { return m_source; }
    // True while the placeholder picture shows (also when a picture failed).
    bool showsPlaceholder() const { return m_placeholder; }

    // The rule that picks the picture.
    static Source sourceOf(const StoreSchema *store);

signals:
    void loaded();

private:
    QCoro::Task<> loadFromNetwork(QString url);
    void showPlaceholder();

    Source m_source;
    bool m_placeholder = true;
};

namespace store_logo {

// Downloads a picture; the program sets it once at start.
using NetworkLoader = std::function<QCoro::Task<QByteArray>(QString url)>;
void setNetworkLoader(NetworkLoader loader);
// Downloads a picture through that loader.
QCoro::Task<QByteArray> download(QString url);
// The picture held in base64 text (standard or URL-safe alphabet); a null
// image when the text holds none.
QImage decodeBase64(const QString &text);

StoreLogo *getStoreLogo(const StoreSchema *store, QWidget *parent = nullptr);

} // namespace store_logo
