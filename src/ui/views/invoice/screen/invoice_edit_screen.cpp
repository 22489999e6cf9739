#include "views/invoice/screen/invoice_edit_screen.h"

#include "constants/theme_style.h"
#include "controllers/invoice_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/money_format.h"
#include "helper/permission_helper.h"
#include "views/components/form_block.h"
#include "views/components/form_field.h"
#include "views/components/title_bar.h"
#include "views/invoice/screen/invoice_customer.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <QVBoxLayout>
#include <cmath>

InvoiceEditScreen::InvoiceEditScreen(Providers &providers, ChangeRoute changeRoute,
                                     QVariantMap routeData, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
{
    setObjectName(QStringLiteral("invoiceEditScreen"));
    m_invoice = m_routeData.value(QStringLiteral("invoice")).value<InvoicePtr>();
    m_customer = m_routeData.value(QStringLiteral("customer")).value<CustomerPtr>();

    // The title row heads the form's own column, so that the two share one
    // left edge at every width.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("invoiceEditScroll"));
    focus_into_view::follow(scroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *block = new FormBlock(FormBlock::kEditMaxWidth);
    auto *column = new QWidget;
    auto *fields = new QVBoxLayout(column);
    fields->setContentsMargins(24, 24, 24, 24);
    fields->setSpacing(20);
    m_titleBar = new TitleBar(
        QStringLiteral("Update Due"), [this] { onBackPressed(); }, column);
    m_titleBar->layout()->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(m_titleBar);

    m_name = new FormField(QStringLiteral("Customer Name"), QStringLiteral("customerName"),
                           FormField::Kind::Text, column);
    m_amountDue = new FormField(QStringLiteral("Amount Due"), QStringLiteral("amountDue"),
                                FormField::Kind::Number, column);
    m_payment = new FormField(QStringLiteral("New payment"), QStringLiteral("newPayment"),
                              FormField::Kind::Number, column);
    m_name->setReadOnly(true);
    m_amountDue->setReadOnly(true);
    m_payment->setValidator([this](const QString &text) {
        if (text.isEmpty())
            return QStringLiteral("Enter new payment");
        // Text that is not an amount is refused under the field, never ignored.
        return payment().error;
    });
    m_submit = new QPushButton(QStringLiteral("Update invoice"), column);
    m_submit->setObjectName(QStringLiteral("updateInvoiceButton"));
    m_submit->setAccessibleName(QStringLiteral("Update invoice"));
    controls::setKind(m_submit, ButtonKind::Primary);
    fields->addWidget(m_name);
    fields->addWidget(m_amountDue);
    fields->addWidget(m_payment);
    fields->addWidget(m_submit);
    fields->addStretch(1);
    block->setContent(column);
    scroll->setWidget(block);
    layout->addWidget(scroll, 1);

    setBusyButton(m_submit, QStringLiteral("Updating invoice..."));
    connect(m_submit, &QPushButton::clicked, this, [this] { submitForm(); });
    connect(m_payment, &FormField::returnPressed, this, [this] {
        if (m_submit->isEnabled())
            submitForm();
    });

    if (m_invoice) {
        const InvoiceSchema &inv = *m_invoice;
        m_name->edit()->setText(inv.customer ? inv.customer->name.value_or(QString()) : QString());
        // Shown as every other screen shows money; the payment starts as the
        // whole due, which it pays exactly while left as it is.
        const StoredAmount due = inv.balanceLeft.value_or(Money());
        m_due = due.held();
        m_prefilled = money_format::format(due, currency());
        m_amountDue->edit()->setText(m_prefilled);
        m_payment->edit()->setText(m_prefilled);
    } else {
        // Nothing to pay on: back to the list once the route is in place.
        QTimer::singleShot(0, this, [this] { onBackPressed(); });
    }
    watch(m_providers.themeProvider());
    refresh();
}

QString InvoiceEditScreen::currency() const
{
    const auto store = m_providers.storeProvider().fetchCacheStore();
    return store ? store->currency.value_or(QString()) : QString();
}

money_format::TypedAmount InvoiceEditScreen::payment() const
{
    const QString text = m_payment->text();
    if (!m_prefilled.isEmpty() && text.trimmed() == m_prefilled)
        return {m_due, m_due ? QString() : AmountError().message()};
    money_format::TypedAmount typed = money_format::readTyped(text, currency());
    // A payment lowers what is due: nothing, or less than nothing, is no payment.
    if (typed.amount && *typed.amount <= Money())
        typed = {std::nullopt, QStringLiteral("Enter an amount above zero")};
    return typed;
}

void InvoiceEditScreen::onBackPressed()
{
    m_changeRoute(QStringLiteral("/invoice"), {});
}

QCoro::Task<CustomerPtr> InvoiceEditScreen::customerRecord()
{
    // The record the opener handed over, else the customer's current one.
    // A copy: returning the member itself would move it out.
    CustomerPtr given = m_customer;
    if (given)
        co_return given;
    auto lookup = invoice_customer::recordOf(m_providers, m_invoice);
    co_return co_await lookup;
}

QCoro::Task<> InvoiceEditScreen::submitForm()
{
    if (isBusy() || !m_invoice)
        co_return;
    if (!m_payment->validate())
        co_return;
    const std::optional<Money> payment = this->payment().amount;
    if (!payment)
        co_return; // not an amount: nothing is sent
    QPointer<InvoiceEditScreen> self(this);
    Providers &providers = m_providers;
    const std::shared_ptr<StoreSchema> store = providers.storeProvider().fetchCacheStore();
    const bool allowed =
        co_await PermissionHelper::hasPermission(providers, store, PermissionHelper::kInvoice);
    if (!self)
        co_return;
    if (!allowed) {
        showMessage(PermissionHelper::refusalText(PermissionHelper::Action::Edit,
                                                  PermissionHelper::kInvoice),
                    false);
        co_return;
    }
    const InvoicePtr invoice = m_invoice;
    const Money amount = *payment;
    const auto send = [this, invoice, amount]() -> QCoro::Task<bool> {
        return recordPayment(this, invoice, amount);
    };
    auto request = guardedRequest("updating the invoice", send, kRequestPause);
    const std::optional<bool> updated = co_await request;
    if (updated && *updated) {
        onBackPressed();
        co_return;
    }
    if (updated)
        showMessage(QStringLiteral("Invoice could not be updated"), false);
    // Another try pays on the invoice as it is stored now (a restore may have
    // replaced it meanwhile), not on the due the form opened with.
    if (self)
        co_await reloadDue(self);
}

QCoro::Task<> InvoiceEditScreen::reloadDue(QPointer<InvoiceEditScreen> self)
{
    const InvoicePtr invoice = m_invoice;
    const std::optional<QVariantMap> row =
        co_await InvoiceModel::selectLocal(invoice->invoiceID.value_or(QString()));
    if (!self || !row)
        co_return;
    const StoredAmount due =
        StoredAmount::read(row->value(QStringLiteral("balanceLeft"))).value_or(Money());
    invoice->balanceLeft = due;
    invoice->totalPaid =
        StoredAmount::read(row->value(QStringLiteral("totalPaid"))).value_or(Money());
    const QString shown = money_format::format(due, currency());
    if (due.held() == m_due && shown == m_prefilled)
        co_return;
    const bool untouched = m_payment->text().trimmed() == m_prefilled;
    m_due = due.held();
    m_prefilled = shown;
    m_amountDue->edit()->setText(m_prefilled);
    if (untouched)
        m_payment->edit()->setText(m_prefilled);
}

QCoro::Task<bool> InvoiceEditScreen::recordPayment(QPointer<InvoiceEditScreen> self,
                                                   InvoicePtr invoice, Money payment)
{
    CustomerPtr customer;
    if (self) {
        auto lookup = self->customerRecord();
        customer = co_await lookup;
    }
    // The payment goes through a holder of its own; the list's record is
    // the one given, so the list shows the new totals.
    InvoiceProvider provider;
    const bool updated = co_await provider.update(invoice, payment, customer);
    co_return updated;
}

void InvoiceEditScreen::refresh()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    m_titleBar->applyTheme(theme);
    theme_style::setBackground(this, theme_style::pageColor(theme));
    for (FormField *field : {m_name, m_amountDue, m_payment})
        field->setTheme(theme);
}
