#pragma once

#include "controllers/customer_provider.h"
#include "helper/text_forms.h"
#include "models/invoice_model.h"

#include "widget/dialog_frame.h"

#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QPointer>

#include <functional>

class CustomerPicker;
class ProductProvider;
class Providers;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

// The sale being recorded, shared by every sell bar of the session (it lives
// beside the cart, so leaving the point of sale mid-sale changes nothing):
// one sale at a time, and a stored sale whose stock write-back failed is
// finished by the next "Sell" instead of being sold again.
class SaleState : public QObject
{
    Q_OBJECT
public:
    // The one of this cart, made on first use.
    static SaleState &of(ProductProvider &cart);

    bool isRecording() const { return m_recording; }
    void setRecording(bool recording);
    bool isWriteBackPending() const { return m_writeBackPending; }
    void setWriteBackPending(bool pending) { m_writeBackPending = pending; }
    // What the recorded invoice holds, by product, until its stock is written
    // back: lines added to the cart meanwhile are not part of it.
    const QHash<QString, qint64> &recordedLines() const { return m_recordedLines; }
    void setRecordedLines(QHash<QString, qint64> lines) { m_recordedLines = std::move(lines); }

signals:
    void recordingChanged(bool recording);
    // A sale was recorded and its stock written back: a fresh sale begins.
    void recorded();

private:
    using QObject::QObject;
    bool m_recording = false;
    bool m_writeBackPending = false;
    QHash<QString, qint64> m_recordedLines;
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

    ProductSellButton(Providers &providers, QWidget *parent = nullptr);

    QLabel *totalLabel() const { return m_total; }
    QPushButton *sellButton() const { return m_sell; }
    // The final check while it is open.
    FinalSaleCheck *finalCheck() const { return m_check; }
    const InvoicePtr &pendingSale() const { return m_pending; }

    void showAlertDialog();
    // Fills the pending sale from the cart and starts recording it; returns
    // at once (the recording goes on if the screen closes meanwhile).
    void addNewInvoice(InvoicePtr invoice, CustomerPtr customer);

private:
    void sell();
    void refresh();
    void startSale();

    Providers &m_providers;
    QLabel *m_total;
    QPushButton *m_sell;
    QPointer<FinalSaleCheck> m_check;
    InvoicePtr m_pending;
    CustomerPtr m_chosen;
};
