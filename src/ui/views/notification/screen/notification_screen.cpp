#include "views/notification/screen/notification_screen.h"

#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "views/components/record_grid_view.h"
#include "views/notification/item/notification_item.h"

namespace {
std::function<QDateTime()> &deviceClock()
{
    static std::function<QDateTime()> now;
    return now;
}

GridRule productGrid()
{
    return GridRule(grid_columns::recordsThreeAt801(), WidthTable::constant(16),
                    WidthTable::constant(110));
}
} // namespace

void NotificationScreen::setClockForTesting(std::function<QDateTime()> now)
{
    deviceClock() = std::move(now);
}

QDate NotificationScreen::today()
{
    // The date of the clock's own zone: 23:30 west of UTC is still that day.
    return (deviceClock() ? deviceClock()() : QDateTime::currentDateTime()).date();
}

NotificationScreen::NotificationScreen(Providers &providers, ChangeRoute changeRoute,
                                       QWidget *parent)
    : GridScreen(providers, std::move(changeRoute), QStringLiteral("Notifications"), productGrid(),
                 parent)
    , m_model(new RecordListModel<ProductSchema>(
          [](const ProductSchema &p) { return p.productID.value_or(QString()); }, this))
{
    m_model->setTextOf([](const ProductSchema &p) { return p.productName.value_or(QString()); });
    grid()->setModel(m_model);
    grid()->setCardWidgets([](QWidget *parent) { return new NotificationItem(parent); },
                           [this](QWidget *card, const QModelIndex &index) {
                               const ProductPtr product = m_model->record(index);
                               if (!product)
                                   return;
                               auto *item = static_cast<NotificationItem *>(card);
                               item->setProduct(*product, today(),
                                                m_providers.themeProvider().getTheme());
                               item->setOnTap([this, product] {
                                   m_changeRoute(QStringLiteral("/product_detail"),
                                                 {{"product", QVariant::fromValue(product)},
                                                  {"page", "notification"}});
                               });
                           });
    showRing();
    refresh();
}

void NotificationScreen::refresh()
{
    fireAndForget(load(), "reading the products that need attention");
}

QCoro::Task<> NotificationScreen::load()
{
    QPointer<NotificationScreen> self(this);
    const quint64 build = ++m_build;
    const QString storeID =
        m_providers.storeProvider().fetchCacheStore()->storeID.value_or(QString());
    const QString until = today().addDays(10).toString(QStringLiteral("yyyy-MM-dd"));
    ProductProvider &products = m_providers.productProvider();
    auto reading = products.selectExpiryProducts(storeID, until);
    const ProductList list = co_await reading;
    if (!self || build != m_build)
        co_return;
    m_model->setRecords(list, true);
    showGrid();
}
