#pragma once

#include "controllers/order_provider.h"
#include "helper/change_route.h"
#include "schema/store_schema.h"

#include <QAbstractButton>

#include <memory>

class Chip;
class QLabel;
class ThemeProvider;

// One card of the order list: a checklist icon, the customer's name, when
// the order was placed, and its amount in the store's currency in a chip.
// A tap opens the order's detail with the card's own record.
class OrderItem : public QAbstractButton
{
    Q_OBJECT
public:
    OrderItem(const ThemeProvider &theme, ChangeRoute changeRoute, QWidget *parent = nullptr);

    // Shows an order; `store` gives the currency.
    void bind(OrderPtr order, std::shared_ptr<StoreSchema> store);
    OrderPtr order() const { return m_order; }

    QString nameText() const;
    QString dateText() const;
    QString amountText() const;
    // Colours of the current theme.
    void applyTheme();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openDetail();

    const ThemeProvider &m_theme;
    ChangeRoute m_changeRoute;
    OrderPtr m_order;
    QLabel *m_icon;
    QLabel *m_name;
    QLabel *m_date;
    Chip *m_amount;
};
