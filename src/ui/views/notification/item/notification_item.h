#pragma once

#include "widget/tap_card.h"

#include "schema/product_schema.h"

#include <QDate>

#include <optional>

class Chip;
class QLabel;
struct ThemeData;

// One product that needs attention: its name, how many days remain until
// its expiry date (or since it expired), and its stock.
class NotificationItem : public TapCard
{
    Q_OBJECT
public:
    explicit NotificationItem(QWidget *parent = nullptr);

    void setProduct(const ProductSchema &product, QDate today, const ThemeData &theme);

    // Whole calendar days from today to the "yyyy-MM-dd" expiry date; none
    // without a readable date.
    static std::optional<qint64> daysToExpiry(const std::optional<QString> &expiryDate,
                                              QDate today);
    // "Product has expired 3 days ago", "Product will expire in 4 days".
    static QString expiryText(qint64 days);
    // Stock at or below the alert quantity.
    static bool lowStock(const ProductSchema &product);

private:
    QLabel *m_name;
    QLabel *m_expiry;
    Chip *m_chip;
    QLabel *m_icon;
};
