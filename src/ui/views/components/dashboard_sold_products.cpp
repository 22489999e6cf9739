#include "views/components/dashboard_sold_products.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/statistic_provider.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/money_format.h"
#include "views/components/dasboard_invoice.h"
#include "views/components/dashboard_kit.h"
#include "widget/focus_into_view.h"
#include "widget/widget_args.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

DashboardSoldProducts::DashboardSoldProducts(Providers &providers, bool wide, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("dashboardSoldProducts"));
    const ThemeData &theme = providers.themeProvider().getTheme();
    const QColor text = theme_style::pageTextColor(theme);
    WidgetArgs::mShadowDecoration(theme_style::color(theme, theme_style::Role::Card)).applyTo(this);
    // A stop of its own, named by its title: on a narrow page no stop stood
    // near it, and the keyboard passed the table by without showing it.
    // Heard as a pane that is read, by its title.
    focus_into_view::readingPanel(this, QStringLiteral("Most Sold Products (30 days)"), 4);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    QLabel *title =
        dashboard_kit::plainLabel(QStringLiteral("Most Sold Products (30 days)"), this, 16, 600);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme_style::css(text)));
    layout->addWidget(title);
    QLabel *empty = dashboard_kit::plainLabel(QStringLiteral("No sales record found"), this);
    empty->setObjectName(QStringLiteral("noSales"));
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(theme_style::css(text)));
    layout->addWidget(empty);
    layout->addStretch(1);

    const QString currency =
        providers.storeProvider().fetchCacheStore()->currency.value_or(QString());
    dashboard_kit::whenReady(
        this, providers.statisticProvider().selectMostSoldProducts(),
        [this, layout, empty, wide, text, currency](const QList<ProductSchema> &products) {
            if (products.isEmpty() || products.first().productName.value_or(QString()).isEmpty())
                return;
            delete empty;
            QStringList headers{QStringLiteral("Product")};
            if (wide)
                headers << QStringLiteral("Cost Price");
            headers << QStringLiteral("Selling Price") << QStringLiteral("Tax")
                    << QStringLiteral("Items Sold");
            QList<int> centred;
            for (int c = 1; c < headers.size(); ++c)
                centred << c;
            QGridLayout *grid = dashboard_table::make(this, headers, centred, text);
            layout->insertLayout(1, grid);
            const auto money = [&currency](const std::optional<QString> &value) {
                const QString amount = value.value_or(QStringLiteral("0"));
                return money_format::format(
                    amount == QLatin1String("null") ? QStringLiteral("0") : amount, currency);
            };
            const QColor good = theme_style::color(theme_style::Role::ChipGood);
            const int shown = products.size() < 5 ? int(products.size()) : 3;
            for (int i = 0; i < shown; ++i) {
                const ProductSchema &product = products.at(i);
                const int row = (i + 1) * 2;
                int column = 0;
                QLabel *name = dashboard_kit::plainLabel(product.productName.value_or(QString()),
                                                         this, 15, 500);
                name->setObjectName(QStringLiteral("soldProductName"));
                name->setStyleSheet(QStringLiteral("color: %1;").arg(theme_style::css(text)));
                grid->addWidget(name, row, column++);
                if (wide)
                    grid->addWidget(
                        dashboard_kit::chip(money(product.costPrice), good, QStringLiteral("cost")),
                        row, column++, Qt::AlignCenter);
                grid->addWidget(
                    dashboard_kit::chip(money(product.sellingPrice), good, QStringLiteral("price")),
                    row, column++, Qt::AlignCenter);
                grid->addWidget(
                    dashboard_kit::chip(money(product.tax), good, QStringLiteral("tax")), row,
                    column++, Qt::AlignCenter);
                const QString sold = product.itemsSelected.value_or(QStringLiteral("null"));
                QLabel *count = dashboard_kit::chip(
                    sold == QLatin1String("null") ? QStringLiteral("0.0") : sold,
                    theme_style::color(theme_style::Role::ChipCount), QStringLiteral("sold"));
                count->setObjectName(QStringLiteral("itemsSold"));
                grid->addWidget(count, row, column++, Qt::AlignCenter);
                dashboard_table::addRule(grid, i + 1);
            }
        },
        "most sold products");
}
