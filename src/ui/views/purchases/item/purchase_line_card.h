#pragma once

#include "views/purchases/item/purchase_inputs.h"

#include <QFrame>
#include <QList>

class QLabel;
class QToolButton;
struct ThemeData;

namespace purchases {

// The card of one purchase line: a remove button and the product's name,
// then "Cost price" and "Selling price", "Quantity" and "Items left", "Tax"
// and "Amount paid". Its fields stay bound to the line's product while the
// card is on the form.
class LineCard : public QFrame
{
    Q_OBJECT
public:
    struct Setters
    {
        LineSetter costPrice, sellingPrice, quantity, itemLeft, tax, amount;
    };

    // `currency`: the store's, in which its money is typed.
    LineCard(const PurchaseProductSchema &line, const QString &currency, const Setters &setters,
             std::function<void(const QString &productID)> onRemove, QWidget *parent = nullptr);

    QString productID() const { return m_productID; }
    QList<PurchaseField *> fields() const { return m_fields; }
    PurchaseField *field(const QString &name) const;
    QToolButton *removeButton() const { return m_remove; }
    void applyTheme(const ThemeData &theme);

private:
    QString m_productID;
    QToolButton *m_remove;
    QLabel *m_name;
    QList<PurchaseField *> m_fields;
};

} // namespace purchases
