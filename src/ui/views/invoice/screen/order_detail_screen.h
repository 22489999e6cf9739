#pragma once

#include "controllers/order_provider.h"
#include "helper/text_forms.h"
#include "schema/store_schema.h"
#include "views/components/screen.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class OrderActionWidgetOne;
class QLabel;
class QScrollArea;
class TitleBar;
class QVBoxLayout;

namespace invoice {
class ProductRow;
}

// "Order Details": one web-shop order as a white sheet laid out like the
// invoice (store, "ORDER" with date and number, the customer, the payment
// reference, the lines with their totals), with the status bar above it.
// The order is the list's own record, handed over in the route data
// ("invoice"); it is not read again. Opening an order nobody has seen yet
// marks it as seen on the service, once per opening.
class OrderDetailScreen : public Screen
{
    Q_OBJECT
public:
    OrderDetailScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                      QWidget *parent = nullptr);

    // What the sheet shows (for the tests and the gallery).
    OrderPtr invoice() const { return m_invoice; }
    const QList<invoice::ProductRow *> &rows() const { return m_rows; }
    std::optional<Money> subtotal() const { return m_subtotal; }
    std::optional<Money> tax() const { return m_tax; }
    // The store's logo on the sheet; null when there is none (yet).
    const QImage &logo() const { return m_logo; }
    OrderActionWidgetOne *actionBar() const { return m_actionBar; }

protected:
    // The store, the theme or the window changed: the rows and the sheet are built again.
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Takes the order from the route data, marks it as seen (once), and
    // rebuilds the line rows and their totals.
    QList<invoice::ProductRow *> getInvoice(std::shared_ptr<StoreSchema> store,
                                            OrderProvider &orderProvider);
    void loadLogo();
    QCoro::Task<> downloadLogo(QString url);
    void buildSheet();

    TitleBar *m_titleBar;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    OrderActionWidgetOne *m_actionBar;
    QWidget *m_gap;
    QPointer<QWidget> m_sheet;

    std::shared_ptr<StoreSchema> m_store;
    OrderPtr m_invoice;
    QString m_currencyFormat;
    QList<invoice::ProductRow *> m_rows;
    std::optional<Money> m_subtotal;
    std::optional<Money> m_tax;
    QImage m_logo;
    QString m_logoSource; // the logo text the bytes belong to
    bool m_logoLoading = false;
    bool m_seenSent = false;
    int m_sheetWidthBand = -1;
};
