#pragma once

#include "controllers/order_provider.h"
#include "helper/change_route.h"
#include "widget/dialog_frame.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>

class Providers;
class QGridLayout;
class QPushButton;

// The status bar above an order's sheet: dispatch, delivery and payment,
// each set or reversed, and cancellation while it is open (paid below 0).
// Each action asks for the "Invoice" permission when tapped. A change shows
// only once the service took it; a refusal says why and leaves the order
// as it was. While a request runs every button reads "Please wait...".
class OrderActionWidgetOne : public QWidget
{
    Q_OBJECT
public:
    OrderActionWidgetOne(Providers &providers, OrderPtr order, ChangeRoute changeRoute,
                         QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    // The confirmation shown for payment or cancellation, while it is open.
    QDialog *openDialog() const { return m_dialog; }

    // Labels and colours from the order's flags and the busy flag.
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Step { Dispatch, Delivery };

    QPushButton *makeButton(const QString &objectName);
    // The buttons in as many columns as the width holds.
    void arrange();
    QCoro::Task<> changeStep(Step step);
    QCoro::Task<> askPayment();
    QCoro::Task<> askCancel();
    // The confirmed payment change (payment) or cancellation.
    QCoro::Task<> settle(QPointer<QDialog> dialog, bool payment);
    // The "Invoice" check at the moment of the tap; a refusal shows `refusal`.
    QCoro::Task<bool> allowed(QString refusal);
    QDialog *confirmation(const QString &title, const QString &warning, ButtonKind yesKind);
    void showError(const QString &text);
    void setBusy(bool busy);

    Providers &m_providers;
    OrderPtr m_order;
    ChangeRoute m_changeRoute;
    QPushButton *m_dispatch;
    QPushButton *m_delivery;
    QPushButton *m_payment;
    QPushButton *m_cancel;
    QGridLayout *m_grid;
    int m_columns = 0;
    QPointer<QDialog> m_dialog;
    // The action that had the focus as its request started.
    QPointer<QWidget> m_heldFor;
    bool m_busy = false;
    bool m_checking = false; // a permission check runs: further taps wait for it
};
