#pragma once

#include "controllers/purchase_provider.h"
#include "widget/swipe_to_delete_card.h"

#include <optional>

class Chip;
class QLabel;
struct ThemeData;

// One card of the stock history: the supplier's name and the invoice
// number, the purchase day written out, and the amount paid with the amount
// still due when there is one. Swiped towards its start it asks the screen
// to delete the purchase; a tap, Enter, Space or the press action opens its
// detail.
class PurchaseItem : public SwipeToDeleteCard
{
    Q_OBJECT
public:
    explicit PurchaseItem(QWidget *parent = nullptr);

    // `supplierName` is absent when the store has no suppliers at all.
    void setPurchase(PurchasePtr header, std::optional<QString> supplierName,
                     const QString &currency);
    PurchasePtr purchase() const { return m_header; }
    void applyTheme(const ThemeData &theme);

    // The day as the card shows it: "Friday, January 20, 2023".
    static QString dayText(const std::optional<QString> &date);

    QString supplierText() const;
    QString paidText() const;
    // Empty when nothing is due.
    QString dueText() const;

private:
    PurchasePtr m_header;
    QWidget *m_face;
    QLabel *m_icon;
    QLabel *m_supplier;
    QLabel *m_invoice;
    QLabel *m_date;
    Chip *m_paid;
    Chip *m_due;
};
