/*
 * Builds a store's logo widget from its schema record. sourceOf picks network, base64 or
 * placeholder, and the constructor shows the fitted placeholder first. It then swaps in a decoded
 * base64 image at once, or a downloaded image when the coroutine finishes. A failed decode or
 * download leaves the placeholder shown and m_placeholder true.
 */
#include "widget/store_logo.h"

#include "widget/asset_image.h"
#include "widget/record_picture.h"

#include "helper/func_helper.h"
#include "helper/upright_image.h"

#include "helper/fire_and_forget.h"
#include "schema/store_schema.h"

#include <QPointer>

namespace {
store_logo::NetworkLoader &networkLoader()
{
    // Pictures come from the image host; tests may swap in their own loader.
    static store_logo::NetworkLoader loader = [](QString url) {
        return func_helper::urlImageToByte(url);
    };
    return loader;
}

QImage placeholderImage()
{
    static const QImage image =
        asset_image::load(QStringLiteral(":/assets/images/placeholder.jpg"), "jpeg");
    return image;
}

} // namespace

StoreLogo::StoreLogo(const StoreSchema *store, QWidget *parent)
    : CoverImage(parent)
    , m_source(sourceOf(store))
{
    setObjectName(QStringLiteral("storeLogo"));
    showPlaceholder();
    if (m_source == Source::Base64) {
        const QImage image = record_picture::imageFromBase64(*store->logo);
        if (!image.isNull()) {
            setImage(image);
            setFitted(false);
            m_placeholder = false;
        }
    } else if (m_source == Source::Network && networkLoader()) {
        // This is reached only when a loader is set; an empty loader leaves the placeholder.
        fireAndForget(loadFromNetwork(*store->logo), "store logo download");
    }
}

StoreLogo::Source StoreLogo::sourceOf(const StoreSchema *store)
{
    if (!store || !store->logo)
        return Source::Placeholder;
    const QString &logo = *store->logo;
    // A non-empty logo with url true downloads. With url false, text that is neither "null" nor
    // contains "http" is base64, for example "abc". Every other case, such as url false with an
    // http address, gets the placeholder.
    if (!logo.isEmpty() && store->url == true)
        return Source::Network;
    if (store->url == false && logo != QLatin1String("null") &&
        !logo.contains(QLatin1String("http")))
        return Source::Base64;
    return Source::Placeholder;
}

void StoreLogo::showPlaceholder()
{
    setImage(placeholderImage());
    setFitted(true);
    m_placeholder = true;
}

QCoro::Task<> StoreLogo::loadFromNetwork(QString url)
{
    QPointer<StoreLogo> self(this);
    QCoro::Task<QByteArray> download = networkLoader()(url);
    const QByteArray bytes = co_await download;
    // The widget may be deleted during the download; QPointer turns that into a quiet return.
    if (!self)
        co_return;
    const QImage image = upright_image::decode(bytes);
    if (image.isNull())
        co_return; // the placeholder stays
    setImage(image);
    setFitted(false);
    m_placeholder = false;
    emit loaded();
}

namespace store_logo {

void setNetworkLoader(NetworkLoader loader)
{
    networkLoader() = std::move(loader);
}

StoreLogo *getStoreLogo(const StoreSchema *store, QWidget *parent)
{
    return new StoreLogo(store, parent);
}

} // namespace store_logo
