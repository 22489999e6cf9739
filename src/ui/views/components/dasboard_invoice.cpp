#include "views/components/dasboard_invoice.h"

#include "constants/theme_style.h"
#include "controllers/invoice_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/money_format.h"
#include "views/components/dashboard_kit.h"
#include "widget/controls.h"
#include "widget/my_circular_progress_indicator.h"
#include "widget/widget_args.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dashboard_table {

QGridLayout *make(QWidget *owner, const QStringList &headers, const QList<int> &centred,
                  const QColor &text)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    for (int c = 0; c < headers.size(); ++c) {
        QLabel *label = dashboard_kit::plainLabel(headers.at(c), owner, 15, 600);
        label->setObjectName(QStringLiteral("heading"));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme_style::css(text)));
        label->setAlignment(centred.contains(c) ? Qt::AlignCenter : Qt::AlignLeft);
        grid->addWidget(label, 0, c);
        grid->setColumnStretch(c, 1);
    }
    addRule(grid, 0);
    return grid;
}

void addRule(QGridLayout *grid, int row)
{
    auto *rule = new QFrame;
    rule->setObjectName(QStringLiteral("rowRule"));
    rule->setProperty("row", row);
    rule->setFixedHeight(2);
    theme_style::setBackground(rule, theme_style::color(theme_style::Role::TableHeading));
    grid->addWidget(rule, row * 2 + 1, 0, 1, qMax(1, grid->columnCount()));
}

} // namespace dashboard_table

DashboardInvoice::DashboardInvoice(Providers &providers, ChangeRoute changeRoute, bool wide,
                                   QWidget *parent)
    : QFrame(parent)
    , m_providers(providers)
    , m_changeRoute(std::move(changeRoute))
    , m_wide(wide)
{
    setObjectName(QStringLiteral("dashboardInvoice"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *ring = new MyCircularProgressIndicator;
    layout->addWidget(ring);
    const auto store = providers.storeProvider().fetchCacheStore();
    const QString currency = store->currency.value_or(QString());
    dashboard_kit::whenReady(
        this, providers.invoiceProvider().fetchByLimit(store->storeID.value_or(QString()), 0),
        [this, ring, layout, currency](const InvoiceList &invoices) {
            delete ring;
            if (invoices.isEmpty()) {
                hide(); // no invoice: no panel, not even its title
                return;
            }
            const ThemeData &theme = m_providers.themeProvider().getTheme();
            const QColor text = theme_style::pageTextColor(theme);
            WidgetArgs::mShadowDecoration(theme_style::color(theme, theme_style::Role::Card))
                .applyTo(this);
            auto *title = new QHBoxLayout;
            QLabel *heading = dashboard_kit::plainLabel(QStringLiteral("Invoices"), this, 18, 600);
            heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme_style::css(text)));
            title->addWidget(heading);
            title->addStretch(1);
            auto *viewAll = new QPushButton(QStringLiteral("View all"));
            viewAll->setObjectName(QStringLiteral("viewAllInvoices"));
            viewAll->setAccessibleName(viewAll->text());
            controls::setLink(viewAll);
            connect(viewAll, &QPushButton::clicked, this, [this] {
                if (m_changeRoute)
                    m_changeRoute(QStringLiteral("/invoice"), {});
            });
            title->addWidget(viewAll);
            layout->addLayout(title);

            QStringList headers;
            if (m_wide)
                headers << QStringLiteral("Invoice ID") << QStringLiteral("Date");
            headers << QStringLiteral("Customer") << QStringLiteral("Paid")
                    << QStringLiteral("Due");
            const int first = m_wide ? 2 : 0;
            QGridLayout *grid = dashboard_table::make(this, headers, {first + 1, first + 2}, text);
            layout->addLayout(grid);
            const int shown = shownCount(invoices.size());
            const QString last = invoices.at(shown - 1)->genInvoiceID.value_or(QString());
            for (int i = 0; i < shown; ++i) {
                const InvoiceSchema &invoice = *invoices.at(i);
                const int row = (i + 1) * 2;
                int column = 0;
                const auto cell = [&](const QString &value, const QString &name) {
                    QLabel *label = dashboard_kit::plainLabel(value, this);
                    label->setObjectName(name);
                    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme_style::css(text)));
                    grid->addWidget(label, row, column++);
                };
                if (m_wide) {
                    cell(invoice.genInvoiceID.value_or(QString()), QStringLiteral("invoiceNumber"));
                    cell(invoice.dateRecord.value_or(QString()), QStringLiteral("invoiceDate"));
                }
                const auto &customer = invoice.customer;
                cell(customer ? customer->name.value_or(QString()) : QString(),
                     QStringLiteral("invoiceCustomer"));
                const StoredAmount balance = invoice.balanceLeft.value_or(Money());
                QLabel *paid = dashboard_kit::chip(
                    money_format::format(invoice.totalPaid.value_or(Money()), currency),
                    theme_style::color(theme_style::Role::ChipGood), QStringLiteral("paid"));
                paid->setObjectName(QStringLiteral("paidChip"));
                grid->addWidget(paid, row, column++, Qt::AlignCenter);
                QLabel *due = dashboard_kit::chip(
                    money_format::format(balance, currency),
                    theme_style::color(balance.isAboveZero() ? theme_style::Role::ChipDue
                                                             : theme_style::Role::ChipGood),
                    balance.isAboveZero() ? QStringLiteral("due") : QStringLiteral("clear"));
                due->setObjectName(QStringLiteral("dueChip"));
                grid->addWidget(due, row, column++, Qt::AlignCenter);
                if (invoice.genInvoiceID.value_or(QString()) != last)
                    dashboard_table::addRule(grid, i + 1);
            }
        },
        "dashboard invoices");
}
