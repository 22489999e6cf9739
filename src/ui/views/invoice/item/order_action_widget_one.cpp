#include "views/invoice/item/order_action_widget_one.h"

#include "constants/theme_style.h"
#include "controllers/invoice_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/permission_helper.h"
#include "widget/controls.h"
#include "widget/truthy_snackbar.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <numeric>

namespace {

const QString kWait = QStringLiteral("Please wait...");
const QString kOrderArea = QStringLiteral("order");
constexpr int kGap = 10;

bool isSet(const std::optional<qint64> &flag)
{
    return flag.value_or(0) != 0;
}

QString customerName(const InvoiceSchema &order)
{
    return order.customer ? order.customer->name.value_or(QString()) : QString();
}

// A status button. A step still to do is a working secondary button like
// any other; a step done is green (pressing it reverses the step). The
// green is the button's own: it takes no kind of the shared controls.
void showStep(QPushButton *button, bool done, const ThemeData &theme)
{
    if (!done) {
        button->setProperty("tint", QVariant());
        // The green sheet goes, or it would keep the shared look away.
        button->setStyleSheet(QString());
        controls::setKind(button, ButtonKind::Secondary);
        return;
    }
    button->setProperty(controls::kControlProperty, QVariant());
    const QColor tint = theme_style::color(theme_style::Role::StatusDone);
    button->setProperty("tint", tint.name());
    button->setFixedHeight(controls::kButtonHeight);
    theme_style::setFont(button, 16, 500);
    // The focus shows as on every themed button: the green alone did not change.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid %1;"
                       " border-radius: 4px; padding: 0 12px; outline: none; }"
                       " QPushButton:focus { %3 }"
                       " QPushButton:disabled { color: %2; }")
            .arg(tint.name(), theme_style::inkOn(tint, theme.mediumTitleColor).name(),
                 theme_style::focusRule(tint, theme.dark)));
}

} // namespace

OrderActionWidgetOne::OrderActionWidgetOne(Providers &providers, OrderPtr order,
                                           ChangeRoute changeRoute, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_order(std::move(order))
    , m_changeRoute(std::move(changeRoute))
{
    setObjectName(QStringLiteral("orderActionBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 16);
    row->setSpacing(0);
    m_grid = new QGridLayout;
    m_grid->setSpacing(kGap);
    row->addLayout(m_grid);
    row->addStretch(1);
    m_dispatch = makeButton(QStringLiteral("dispatchButton"));
    m_delivery = makeButton(QStringLiteral("deliveryButton"));
    m_payment = makeButton(QStringLiteral("paymentButton"));
    m_cancel = makeButton(QStringLiteral("cancelOrderButton"));
    controls::setKind(m_cancel, ButtonKind::Destructive);

    connect(m_dispatch, &QPushButton::clicked, this,
            [this] { fireAndForget(changeStep(Step::Dispatch), "order dispatch"); });
    connect(m_delivery, &QPushButton::clicked, this,
            [this] { fireAndForget(changeStep(Step::Delivery), "order delivery"); });
    connect(m_payment, &QPushButton::clicked, this,
            [this] { fireAndForget(askPayment(), "order payment"); });
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { fireAndForget(askCancel(), "order cancellation"); });
    connect(&m_providers.themeProvider(), &ChangeNotifier::changed, this,
            &OrderActionWidgetOne::refresh);
    refresh();
}

QPushButton *OrderActionWidgetOne::makeButton(const QString &objectName)
{
    auto *button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void OrderActionWidgetOne::refresh()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    const InvoiceSchema &order = *m_order;
    struct Face
    {
        QPushButton *button;
        QString label;
    };
    const bool dispatched = isSet(order.dispatched);
    const bool delivered = isSet(order.delivered);
    const bool paid = isSet(order.paid);
    const Face faces[] = {
        {m_dispatch,
         dispatched ? QStringLiteral("Reverse Dispatch") : QStringLiteral("Mark as Dispatched")},
        {m_delivery,
         delivered ? QStringLiteral("Reverse Delivery") : QStringLiteral("Mark as Delivered")},
        {m_payment, paid ? QStringLiteral("Reverse Payment") : QStringLiteral("Mark as Paid")},
        {m_cancel, QStringLiteral("Cancel Order")}};
    for (const Face &face : faces) {
        face.button->setText(m_busy ? kWait : face.label);
        face.button->setAccessibleName(face.button->text());
        face.button->setEnabled(!m_busy);
    }
    showStep(m_dispatch, dispatched, theme);
    showStep(m_delivery, delivered, theme);
    showStep(m_payment, paid, theme);
    // Only an order that is not yet paid for (paid below 0) can be cancelled.
    m_cancel->setVisible(order.paid.value_or(0) < 0);
    arrange();
}

void OrderActionWidgetOne::arrange()
{
    // One row where the buttons fit, else two or one a row: the bar never
    // makes the page wider than the window.
    QList<QPushButton *> shown;
    for (QPushButton *button : {m_dispatch, m_delivery, m_payment, m_cancel}) {
        if (!button->isHidden())
            shown.append(button);
    }
    const auto widthIn = [&shown](int columns) {
        QList<int> widths(columns, 0);
        for (int i = 0; i < shown.size(); ++i)
            widths[i % columns] = qMax(widths[i % columns], shown.at(i)->sizeHint().width());
        return std::accumulate(widths.begin(), widths.end(), 0) + kGap * (columns - 1);
    };
    const int room = contentsRect().width();
    int columns = qMax(1, int(shown.size()));
    while (columns > 1 && widthIn(columns) > room)
        columns = columns > 2 ? 2 : 1;
    setMinimumWidth(widthIn(1));
    if (columns == m_columns && m_grid->count() == shown.size())
        return;
    m_columns = columns;
    for (QPushButton *button : {m_dispatch, m_delivery, m_payment, m_cancel})
        m_grid->removeWidget(button);
    for (int i = 0; i < shown.size(); ++i)
        m_grid->addWidget(shown.at(i), i / columns, i % columns);
}

void OrderActionWidgetOne::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void OrderActionWidgetOne::setBusy(bool busy)
{
    // Disabled, the pressed action would pass the focus on down the page (to
    // its "Back" at last): the row holds it meanwhile and gives it back to
    // the same action, which then tells its new step. The page's own focus,
    // not the keys: under a question the window keeps it while the question
    // has the keys, and gives it back as the question closes.
    QWidget *focused = window()->focusWidget();
    if (busy && focused && isAncestorOf(focused)) {
        m_heldFor = focused;
        setFocus(Qt::OtherFocusReason);
    }
    setAccessibleName(busy ? kWait : QString());
    m_busy = busy;
    refresh();
    if (!busy && m_heldFor && window()->focusWidget() == this)
        m_heldFor->setFocus(Qt::OtherFocusReason);
    if (!busy)
        m_heldFor = nullptr;
}

void OrderActionWidgetOne::showError(const QString &text)
{
    truthy_snackbar::show(this, m_providers.themeProvider(), text, false);
}

QCoro::Task<bool> OrderActionWidgetOne::allowed(QString refusal)
{
    if (m_busy || m_checking)
        co_return false;
    m_checking = true;
    QPointer<OrderActionWidgetOne> self(this);
    bool granted = false;
    try {
        granted = co_await PermissionHelper::hasPermission(
            m_providers, m_providers.storeProvider().fetchCacheStore(), PermissionHelper::kInvoice);
    } catch (const std::exception &) {
        granted = false;
    }
    if (!self)
        co_return false;
    m_checking = false;
    if (!granted)
        showError(refusal);
    co_return granted;
}

QCoro::Task<> OrderActionWidgetOne::changeStep(Step step)
{
    const QString refusal =
        PermissionHelper::refusalText(PermissionHelper::Action::Edit, kOrderArea);
    QPointer<OrderActionWidgetOne> self(this);
    const bool granted = co_await allowed(refusal);
    if (!self || !granted)
        co_return;
    setBusy(true);
    const OrderPtr order = m_order;
    std::optional<qint64> &flag = step == Step::Dispatch ? order->dispatched : order->delivered;
    const int value = isSet(flag) ? 0 : 1;
    OrderProvider &orders = m_providers.orderProvider();
    QCoro::Task<OrderAnswer> request = step == Step::Dispatch
                                           ? orders.markAsDispatched(*order, value)
                                           : orders.markAsDelivered(*order, value);
    const OrderAnswer answer = co_await request;
    if (answer.status)
        flag = value; // the shared record: the list shows it too
    if (!self)
        co_return;
    if (!answer.status)
        showError(answer.message);
    setBusy(false);
}

QDialog *OrderActionWidgetOne::confirmation(const QString &title, const QString &warning,
                                            ButtonKind yesKind)
{
    auto *dialog = new DialogFrame(window(), m_providers.themeProvider().getTheme(), title);
    dialog->setObjectName(QStringLiteral("orderConfirmDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->titleLabel()->setObjectName(QStringLiteral("confirmTitle"));
    dialog->addText(warning, QStringLiteral("confirmWarning"), DialogFrame::Tone::Warning);
    QPushButton *no = dialog->addButton(ButtonKind::Secondary, QStringLiteral("NO"),
                                        QStringLiteral("confirmNoButton"));
    dialog->addButton(yesKind, QStringLiteral("YES"), QStringLiteral("confirmYesButton"));
    // Enter answers "NO", as in every question: the step takes a deliberate press.
    no->setDefault(true);
    connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    m_dialog = dialog;
    return dialog;
}

QCoro::Task<> OrderActionWidgetOne::askPayment()
{
    const QString refusal =
        PermissionHelper::refusalText(PermissionHelper::Action::Edit, kOrderArea);
    QPointer<OrderActionWidgetOne> self(this);
    const bool granted = co_await allowed(refusal);
    if (!self || !granted || m_dialog)
        co_return;
    QDialog *dialog = confirmation(
        QStringLiteral("Mark order from ") + customerName(*m_order) + QStringLiteral(" as paid?"),
        QStringLiteral("Order will be irreversibly marked as paid"), ButtonKind::Primary);
    QPointer<QDialog> guard(dialog);
    connect(dialog->findChild<QPushButton *>(QStringLiteral("confirmYesButton")),
            &QPushButton::clicked, this,
            [this, guard] { fireAndForget(settle(guard, true), "order payment"); });
    dialog->open();
}

QCoro::Task<> OrderActionWidgetOne::askCancel()
{
    const QString refusal =
        PermissionHelper::refusalText(PermissionHelper::Action::Cancel, kOrderArea);
    QPointer<OrderActionWidgetOne> self(this);
    const bool granted = co_await allowed(refusal);
    if (!self || !granted || m_dialog)
        co_return;
    QDialog *dialog = confirmation(
        QStringLiteral("Cancel order from ") + customerName(*m_order) + QStringLiteral("?"),
        QStringLiteral("This will totally delete the order"), ButtonKind::Destructive);
    QPointer<QDialog> guard(dialog);
    connect(dialog->findChild<QPushButton *>(QStringLiteral("confirmYesButton")),
            &QPushButton::clicked, this,
            [this, guard] { fireAndForget(settle(guard, false), "order cancellation"); });
    dialog->open();
}

QCoro::Task<> OrderActionWidgetOne::settle(QPointer<QDialog> dialog, bool payment)
{
    if (m_busy)
        co_return;
    setBusy(true);
    QPointer<OrderActionWidgetOne> self(this);
    const OrderPtr order = m_order;
    Providers &providers = m_providers; // outlives the bar
    OrderProvider &orders = providers.orderProvider();
    QCoro::Task<OrderAnswer> request = payment
                                           ? orders.markAsPaid(*order, isSet(order->paid) ? 0 : 1)
                                           : orders.cancelOrder(*order);
    const OrderAnswer answer = co_await request;
    // A payment the service took also clears the list of sales recorded since start.
    if (payment && answer.status)
        providers.invoiceProvider().newInvoices().clear();
    if (dialog)
        dialog->accept();
    if (!self)
        co_return;
    if (answer.status) {
        // The list reads the orders again; this screen goes.
        const ChangeRoute changeRoute = m_changeRoute;
        changeRoute(QStringLiteral("/order"), {});
        if (!self)
            co_return;
    } else {
        showError(answer.message);
    }
    setBusy(false);
}
