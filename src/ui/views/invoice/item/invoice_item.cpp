#include "views/invoice/item/invoice_item.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/money_format.h"
#include "widget/app_icons.h"
#include "widget/chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QLabel *plainLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

InvoiceItem::InvoiceItem(QWidget *parent)
    : SwipeToDeleteCard(parent)
    , m_face(new QWidget)
{
    setObjectName(QStringLiteral("invoiceItem"));
    // A tap, Enter, Space and the press action open the invoice.
    setOpensOnTap();
    connect(this, &SwipeToDeleteCard::faceTapped, this, [this] {
        if (m_invoice)
            emit tapped(m_invoice);
    });
    m_face->setObjectName(QStringLiteral("invoiceItemFace"));
    m_face->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(m_face);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    m_icon = plainLabel(m_face, QStringLiteral("invoiceIcon"));
    row->addWidget(m_icon);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    m_name = plainLabel(m_face, QStringLiteral("invoiceCustomer"));
    theme_style::setFont(m_name, 16, 500);
    m_date = plainLabel(m_face, QStringLiteral("invoiceDate"));
    m_badge = new Chip(QStringLiteral("invoiceBadge"), m_face);
    column->addWidget(m_name);
    column->addWidget(m_date);
    column->addWidget(m_badge, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
    m_chip = new Chip(QStringLiteral("invoiceChip"), m_face);
    row->addWidget(m_chip, 0, Qt::AlignVCenter);
    setContent(m_face);
    setConfirm([this] { return confirm(this); });
}

QString InvoiceItem::badgeFor(const StoredAmount &balanceLeft, const QString &currency)
{
    if (balanceLeft.isAboveZero())
        return QStringLiteral("Due ") + money_format::format(balanceLeft, currency);
    return QStringLiteral("Paid");
}

void InvoiceItem::setInvoice(InvoicePtr invoice, const QString &currency, const ThemeData &theme)
{
    m_invoice = std::move(invoice);
    if (!m_invoice)
        return;
    const InvoiceSchema &inv = *m_invoice;
    const QString name = inv.customer ? inv.customer->name.value_or(QString()) : QString();
    const StoredAmount balance = inv.balanceLeft.value_or(Money());
    m_name->setText(name);
    m_date->setText(inv.createdAt.value_or(QString()));
    m_badge->setText(badgeFor(balance, currency));
    m_chip->setText(chipFor(inv.totalPaid.value_or(Money()), currency));

    const bool due = balance.isAboveZero();
    using theme_style::Role;
    // The one look of money due or paid, as on the dashboard and the customers.
    const QColor badge = theme_style::color(theme, due ? Role::ChipDue : Role::ChipGood);
    const QColor card = theme_style::color(theme, Role::Card);
    const QColor text = theme_style::pageTextColor(theme);
    m_face->setStyleSheet(QStringLiteral("#invoiceItemFace { background: %1; border-radius: 8px; }"
                                         " #invoiceItemFace QLabel { color: %2; }")
                              .arg(theme_style::css(card), theme_style::css(text)));
    m_badge->setColors(badge);
    m_chip->setColors(theme_style::color(theme, Role::NeutralChip));
    m_icon->setPixmap(app_icons::icon(app_icons::Role::Receipt, text).pixmap(24, 24));
    setRevealColor(theme.errorColor);
    setAccessibleName(spokenName(inv, currency));
}

QString InvoiceItem::chipFor(const StoredAmount &totalPaid, const QString &currency)
{
    return QStringLiteral("Paid ") + money_format::format(totalPaid, currency);
}

QString InvoiceItem::spokenName(const InvoiceSchema &invoice, const QString &currency)
{
    const auto money = [&currency](const std::optional<StoredAmount> &value) {
        return money_format::format(value.value_or(Money()), currency);
    };
    const QString customer =
        invoice.customer ? invoice.customer->name.value_or(QString()) : QString();
    return QStringLiteral("Invoice %1, %2, total %3, paid %4, due %5")
        .arg(invoice.genInvoiceID.value_or(QString()), customer, money(invoice.amount),
             money(invoice.totalPaid),
             money(invoice.balanceLeft && invoice.balanceLeft->isAboveZero()
                       ? invoice.balanceLeft
                       : std::optional<StoredAmount>(Money())));
}

QString InvoiceItem::badgeText() const
{
    return m_badge->text();
}

QString InvoiceItem::chipText() const
{
    return m_chip->text();
}

QCoro::Task<bool> InvoiceItem::confirm(InvoiceItem *self)
{
    // The tile slides back whatever is answered; a deletion that goes
    // through removes it from the list.
    const InvoicePtr invoice = self->m_invoice;
    AskDelete ask = self->m_askDelete;
    if (invoice && ask)
        co_await ask(invoice);
    co_return false;
}
