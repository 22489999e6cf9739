#pragma once

#include "controllers/customer_provider.h"
#include "controllers/product_provider.h"
#include "controllers/session_guard.h"
#include "helper/text_forms.h"
#include "models/invoice_model.h"

#include "widget/dialog_frame.h"

#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QPointer>

#include <functional>

class CustomerPicker;
class Providers;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

// The sale being recorded, shared by every sell bar of the session (it lives
// beside the cart, so leaving the point of sale mid-sale changes nothing):
// one sale at a time, and a stored sale whose stock write-back failed is
// finished by the next "Sell" instead of being sold again.
//
// A write-back belongs to its store. One left unfinished when the session
// ends is kept for that store and finished by its next "Sell"; the next
// session, of whatever store, starts with a clean state.
class SaleState : public QObject
{
    Q_OBJECT
public:
    // The one of this cart for the current session, made on first use.
    static SaleState &of(ProductProvider &cart);

    bool isRecording() const { return m_recording; }
    void setRecording(bool recording);
    bool isWriteBackPending() const { return m_writeBackPending; }
    void setWriteBackPending(bool pending) { m_writeBackPending = pending; }
    // What the recorded invoice holds, by product, until its stock is written
    // back: lines added to the cart meanwhile are not part of it.
    const QHash<QString, qint64> &recordedLines() const { return m_recordedLines; }
    // The recorded sale of the store: its quantities and its lines.
    void setRecorded(const QString &storeID, const InvoiceSchema &invoice);
    const QString &recordedStoreID() const { return m_storeID; }
    const ProductList &soldLines() const { return m_soldLines; }
    // Its products that had a change queued when it was recorded
    // (InvoiceSchema::queuedProducts). A write-back kept across sessions
    // does not carry it.
    const QStringList &queuedProducts() const { return m_queuedProducts; }
    // Written back: nothing of the sale is left.
    void clearRecorded();

    // The write-backs of the store's sales that a session left unfinished.
    bool hasKept(const QString &storeID) const { return m_kept.contains(storeID); }
    ProductList kept(const QString &storeID) const { return m_kept.value(storeID); }
    // A recorded sale whose stock its session did not write back.
    void keep(const QString &storeID, const ProductList &lines);
    // Written back; lines kept meanwhile stay.
    void forgetKept(const QString &storeID, const ProductList &written);

signals:
    void recordingChanged(bool recording);
    // A sale was recorded and its stock written back: a fresh sale begins.
    void recorded();

private:
    explicit SaleState(ProductProvider *cart);
    // The session that made this state ended: an unfinished write-back goes
    // to its store's keep and the state starts afresh.
    void beginSession(ProductProvider &cart);

    session_guard::Guard m_session;
    bool m_recording = false;
    bool m_writeBackPending = false;
    QString m_storeID;
    QHash<QString, qint64> m_recordedLines;
    ProductList m_soldLines;
    QStringList m_queuedProducts;
    QHash<QString, ProductList> m_kept;
};

} // namespace pos

// The dialog "Sell" opens: the customer of the sale and how the customer
// pays. Each payment choice sets the amount paid, hands the sale on and
// closes the dialog.
class FinalSaleCheck : public DialogFrame
{
    Q_OBJECT
public:
    using RecordSale = std::function<void(InvoicePtr invoice, CustomerPtr customer)>;

    // `chosen`: the pending sale's customer as the cache holds it (none for
    // a walk-in sale); `onChosen` hears every pick.
    FinalSaleCheck(Providers &providers, InvoicePtr pendingSale, CustomerPtr chosen,
                   std::function<void(CustomerPtr)> onChosen, RecordSale recordSale,
                   QWidget *parent = nullptr);

    // The customer with this identifier becomes the sale's customer.
    void setCustomer(const QString &customerID);
    const CustomerPtr &chosenCustomer() const { return m_chosen; }

    QLabel *messageLabel() const { return m_message; }
    CustomerPicker *picker() const { return m_picker; }
    QPushButton *paidButton() const { return m_paid; }
    QPushButton *dueButton() const { return m_due; }
    QLineEdit *partField() const { return m_part; }
    QPushButton *addButton() const { return m_add; }

private:
    void pay(Money amountPaid);
    void payPart();
    // The keyboard starts on the customer, or on "Part Payment" while there
    // is no customer to pick; never on a button that records the sale.
    void placeFocus();

    Providers &m_providers;
    InvoicePtr m_pendingSale;
    CustomerPtr m_chosen;
    std::function<void(CustomerPtr)> m_onChosen;
    RecordSale m_recordSale;
    QLabel *m_message;
    CustomerPicker *m_picker;
    QPushButton *m_paid;
    QPushButton *m_due;
    QLineEdit *m_part;
    QPushButton *m_add;
};

// The bar along the bottom of the point of sale: the cart's total and
// "Sell", which opens the final check and then records the sale.
class ProductSellButton : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHeight = 90;
    static constexpr int kButtonWidth = 150;
    // The room around "Sell" inside the bar.
    static constexpr int kInset = 12;

    ProductSellButton(Providers &providers, QWidget *parent = nullptr);

    QLabel *totalLabel() const { return m_total; }
    QPushButton *sellButton() const { return m_sell; }
    // The final check while it is open.
    FinalSaleCheck *finalCheck() const { return m_check; }
    const InvoicePtr &pendingSale() const { return m_pending; }

    // What "Sell" does: finishes what an earlier sale left unwritten, or
    // opens the final check of the cart.
    void sell();
    void showAlertDialog();
    // Fills the pending sale from the cart and starts recording it; returns
    // at once (the recording goes on if the screen closes meanwhile).
    void addNewInvoice(InvoicePtr invoice, CustomerPtr customer);

private:
    void refresh();
    void startSale();
    // addNewInvoice's work; AmountError when a figure is beyond what money holds.
    void recordInvoice(InvoicePtr invoice, CustomerPtr customer);

    Providers &m_providers;
    QLabel *m_total;
    QPushButton *m_sell;
    QPointer<FinalSaleCheck> m_check;
    InvoicePtr m_pending;
    CustomerPtr m_chosen;
};
