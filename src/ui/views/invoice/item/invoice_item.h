#pragma once

#include "models/invoice_model.h"
#include "widget/swipe_to_delete_card.h"

#include <QString>

#include <functional>

class Chip;
class QLabel;
struct StoreSchema;
struct ThemeData;

// One invoice in the invoice list: the customer's name, the date, a badge
// ("Paid" or "Due" and the balance) and a chip with the amount paid ("Paid"
// and the amount, so that it is not read as the total). A tap, Enter, Space or
// the press action of assistive technology opens the invoice; a swipe from the end towards the
// start asks to delete it. The tile never leaves by the swipe itself: the list removes it once the
// deletion went through.
class InvoiceItem : public SwipeToDeleteCard
{
    Q_OBJECT
public:
    // Asked when the tile was swiped far enough, with the invoice it shows.
    using AskDelete = std::function<QCoro::Task<>(InvoicePtr invoice)>;

    explicit InvoiceItem(QWidget *parent = nullptr);

    void setAskDelete(AskDelete ask) { m_askDelete = std::move(ask); }
    // Shows the invoice (the list rebinds tiles as rows scroll).
    void setInvoice(InvoicePtr invoice, const QString &currency, const ThemeData &theme);
    InvoicePtr invoice() const { return m_invoice; }

    QString badgeText() const;
    QString chipText() const;

    // "Paid" for a balance of 0 or less, else "Due " and the balance.
    static QString badgeFor(const StoredAmount &balanceLeft, const QString &currency);
    // "Paid " and the amount paid.
    static QString chipFor(const StoredAmount &totalPaid, const QString &currency);
    // What a screen reader says of the card: number, customer, total, paid and due.
    static QString spokenName(const InvoiceSchema &invoice, const QString &currency);

signals:
    void tapped(InvoicePtr invoice);

private:
    static QCoro::Task<bool> confirm(InvoiceItem *self);

    InvoicePtr m_invoice;
    AskDelete m_askDelete;
    QWidget *m_face;
    QLabel *m_icon;
    QLabel *m_name;
    QLabel *m_date;
    Chip *m_badge;
    Chip *m_chip;
};
