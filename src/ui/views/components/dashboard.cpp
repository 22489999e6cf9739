#include "views/components/dashboard.h"

#include "constants/theme_style.h"
#include "controllers/order_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/statistic_provider.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/money_format.h"
#include "views/components/dashboard_kit.h"
#include "widget/widget_args.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

std::function<QDateTime()> g_clock;

QString currencyOf(const std::shared_ptr<StoreSchema> &store)
{
    return store ? store->currency.value_or(QString()) : QString();
}

} // namespace

DashboardTile::DashboardTile(Providers &providers, const QString &objectName, const QString &title,
                             app_icons::Role icon, QString route, ChangeRoute changeRoute,
                             QWidget *parent)
    : QPushButton(parent)
    , m_providers(providers)
    , m_store(providers.storeProvider().fetchCacheStore())
    , m_title(dashboard_kit::plainLabel(title))
    , m_value(dashboard_kit::plainLabel(QStringLiteral("0")))
    , m_route(std::move(route))
    , m_changeRoute(std::move(changeRoute))
{
    setObjectName(objectName);
    setAccessibleName(title);
    setFlat(true);
    setCursor(m_route.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    const ThemeProvider &theme = providers.themeProvider();
    const ThemeData &data = theme.getTheme();
    const QColor panel = theme_style::color(data, theme_style::Role::Card);
    WidgetArgs::mShadowDecoration(panel).applyTo(this);
    // The keyboard focus rings the tile in the page's ink.
    setStyleSheet(styleSheet() +
                  QStringLiteral(" #%1:focus { border: 2px solid %2; }")
                      .arg(objectName, theme_style::css(theme_style::pageTextColor(data))));
    setFixedHeight(90); // the dashboard gives the width

    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(
        app_icons::icon(icon, theme_style::color(data, theme_style::Role::TileIcon), 28)
            .pixmap(28, 28));
    m_value->setObjectName(objectName + QStringLiteral("Value"));
    theme_style::setFont(m_value, 16, 700);
    // A narrow tile breaks its title over two lines instead of cutting it.
    m_title->setWordWrap(true);
    const QColor text = theme_style::pageTextColor(data);
    for (QLabel *label : {m_title, m_value})
        label->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(theme_style::css(text)));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_value);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(iconLabel);
    row->addLayout(texts, 1);
    connect(this, &QPushButton::clicked, this, [this] {
        if (!m_route.isEmpty() && m_changeRoute)
            m_changeRoute(m_route, {});
    });
}

int DashboardTile::tileWidth(int windowWidth)
{
    return windowWidth >= dashboard_kit::kNarrowBelow ? 200 : windowWidth / 2;
}

QString DashboardTile::valueText() const
{
    return m_value->text();
}

void DashboardTile::setValueText(const QString &text)
{
    m_value->setText(text);
}

POSDashboard::POSDashboard(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : QPushButton(QStringLiteral("Sell To Customer"), parent)
{
    setObjectName(QStringLiteral("posTile"));
    setAccessibleName(text());
    const ThemeData &data = providers.themeProvider().getTheme();
    // The accent is light in both modes: the caption takes the ink that reads on it.
    const QColor ink = theme_style::readableInk(data.secondaryColor);
    setIcon(app_icons::icon(app_icons::Role::Cart, ink));
    setFixedHeight(90);
    // The keyboard focus rings the tile in its caption's colour where that
    // reads on the page too; on the dark page (where the caption's black
    // would vanish) a thin line in the page's ink goes round the tile, the
    // page showing between it and the fill.
    const QColor page = theme_style::pageColor(data);
    const QString focus = theme_style::contrast(ink, page) >= 3
                              ? QStringLiteral("border-color: %1;").arg(theme_style::css(ink))
                              : QStringLiteral("border: 4px double %1; background-clip: padding;")
                                    .arg(theme_style::css(theme_style::readableInk(page)));
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 4px; "
                                 "font-weight: 600; border: 2px solid %1; }"
                                 " QPushButton:focus { %3 }")
                      .arg(theme_style::css(data.secondaryColor), theme_style::css(ink), focus));
    connect(this, &QPushButton::clicked, this, [changeRoute] {
        if (changeRoute)
            changeRoute(QStringLiteral("/pos"), {});
    });
}

void TodayProfitDashboard::setClock(std::function<QDateTime()> now)
{
    g_clock = std::move(now);
}

QDateTime TodayProfitDashboard::now()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

QPair<QString, QString> TodayProfitDashboard::range(const QDateTime &now)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return {now.date().addDays(-1).toString(format), now.date().toString(format)};
}

TodayProfitDashboard::TodayProfitDashboard(Providers &providers, ChangeRoute changeRoute,
                                           QWidget *parent)
    : DashboardTile(providers, QStringLiteral("todayProfitTile"), QStringLiteral("Today's Profit"),
                    app_icons::Role::TrendUp, QStringLiteral("/statistics/profit_loss"),
                    std::move(changeRoute), parent)
{
    const auto [from, to] = range(now());
    const QString currency = currencyOf(m_store);
    dashboard_kit::whenReady(
        this, providers.statisticProvider().selectDashboardSalesSummary(from, to),
        [this, currency](const QVariantMap &summary) {
            if (summary.isEmpty())
                return;
            const Money profit = Money::parse(summary.value(QStringLiteral("total"))) -
                                 Money::parse(summary.value(QStringLiteral("costPrice")));
            setValueText(money_format::format(profit.text(), currency));
        },
        "today's profit", [this] { setValueText(QStringLiteral("-")); });
}

TotalSalesDashboard::TotalSalesDashboard(Providers &providers, ChangeRoute changeRoute,
                                         QWidget *parent)
    : DashboardTile(providers, QStringLiteral("totalSalesTile"), QStringLiteral("Total Sales"),
                    app_icons::Role::Money, QStringLiteral("/statistics/sales_ledger"),
                    std::move(changeRoute), parent)
{
    const auto [from, to] = TodayProfitDashboard::range(TodayProfitDashboard::now());
    const QString currency = currencyOf(m_store);
    dashboard_kit::whenReady(
        this, providers.statisticProvider().selectDashboardSalesSummary(from, to),
        [this, currency](const QVariantMap &summary) {
            if (!summary.isEmpty())
                setValueText(
                    money_format::format(summary.value(QStringLiteral("sales")), currency));
        },
        "total sales", [this] { setValueText(QStringLiteral("-")); });
}

ProductCountDashboard::ProductCountDashboard(Providers &providers, ChangeRoute changeRoute,
                                             QWidget *parent)
    : DashboardTile(providers, QStringLiteral("productCountTile"), QStringLiteral("Products"),
                    app_icons::Role::ShoppingBag, QStringLiteral("/product"),
                    std::move(changeRoute), parent)
{
    dashboard_kit::whenReady(
        this, providers.productProvider().getProductCount(m_store->storeID.value_or(QString())),
        [this](const std::optional<qint64> &count) {
            setValueText(QString::number(count.value_or(0)));
        },
        "product count");
}

ProductInCartDashboard::ProductInCartDashboard(Providers &providers, QWidget *parent)
    : DashboardTile(providers, QStringLiteral("productInCartTile"),
                    QStringLiteral("Products In Cart"), app_icons::Role::Cart, {}, {}, parent)
{
    dashboard_kit::whenReady(
        this, providers.orderProvider().selectCartCount(),
        [this](qint64 count) { setValueText(QString::number(count)); }, "cart count");
}

StoreVisitsDashboard::StoreVisitsDashboard(Providers &providers, QWidget *parent)
    : DashboardTile(providers, QStringLiteral("storeVisitsTile"),
                    QStringLiteral("Store Visits (24hrs)"), app_icons::Role::Group, {}, {}, parent)
{
    dashboard_kit::whenReady(
        this, providers.storeProvider().getVisits(),
        [this](qint64 visits) { setValueText(QString::number(visits)); }, "store visits");
}

TopCustomer::TopCustomer(Providers &providers, const StoreSchema &store,
                         const CustomerSchema &customer, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("topCustomer"));
    const ThemeData &data = providers.themeProvider().getTheme();
    WidgetArgs::mShadowDecoration(theme_style::color(data, theme_style::Role::Card)).applyTo(this);
    setFixedHeight(104);
    auto *icon = new QLabel;
    icon->setPixmap(app_icons::icon(app_icons::Role::Person,
                                    theme_style::color(data, theme_style::Role::Gain), 28)
                        .pixmap(28, 28));
    auto *name = dashboard_kit::plainLabel(customer.name.value_or(QString()));
    name->setObjectName(QStringLiteral("topCustomerName"));
    // No total: the customer's payments add up beyond what money holds.
    auto *spent = dashboard_kit::plainLabel(
        customer.totalSpent
            ? money_format::format(*customer.totalSpent, store.currency.value_or(QString()))
            : QStringLiteral("-"),
        nullptr, 14, 700);
    spent->setObjectName(QStringLiteral("topCustomerSpent"));
    const QColor text = theme_style::pageTextColor(data);
    for (QLabel *label : {name, spent})
        label->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(theme_style::css(text)));
    auto *texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(spent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->addWidget(icon);
    row->addLayout(texts, 1);
}
