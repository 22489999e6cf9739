/*
 * Shows one customer as a card: a header with the name and an edit button, then address, mobile
 * and email lines, the mobile line carrying a chip with the total spent and the email line a chip
 * with the debt. setCustomer keeps the shared customer and fills the texts, applyTheme colours the
 * card, lines and chips, and the edit button emits editRequested with the kept customer.
 * cardHeight builds a throwaway card from a sample customer to measure the height every card gets.
 */
#include "views/customers/item/customer_item.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/money_format.h"
#include "views/components/contact_card_header.h"
#include "widget/chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text, so a value holding markup-like characters shows as typed.
QLabel *plainLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// An absent field shows as an empty string.
QString orBlank(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

} // namespace

CustomerItem::CustomerItem(QWidget *parent)
    : QWidget(parent)
    , m_header(new ContactCardHeader(QStringLiteral("customerName"), QStringLiteral("editCustomer"),
                                     this))
    , m_address(plainLabel(QStringLiteral("customerAddress"), this))
    , m_mobile(plainLabel(QStringLiteral("customerMobile"), this))
    , m_email(plainLabel(QStringLiteral("customerEmail"), this))
    , m_spent(new Chip(QStringLiteral("customerSpent"), this, Chip::Shape::Pill, 14, 500))
    , m_debt(new Chip(QStringLiteral("customerDebt"), this, Chip::Shape::Pill, 14, 500))
{
    setObjectName(QStringLiteral("customerItem"));
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->addWidget(m_header);
    // The three lines are kept in m_lines so that applyTheme can recolour each of them.
    m_lines = {new ContactLine(ContactLine::Kind::Address, m_address),
               new ContactLine(ContactLine::Kind::Mobile, m_mobile, m_spent),
               new ContactLine(ContactLine::Kind::Email, m_email, m_debt)};
    for (ContactLine *line : std::as_const(m_lines))
        column->addLayout(line);
    column->addStretch(1);

    connect(m_header, &ContactCardHeader::editClicked, this, [this] {
        // Clicks before a customer is set emit nothing.
        if (m_customer)
            emit editRequested(m_customer);
    });
}

void CustomerItem::setCustomer(CustomerPtr customer, const QString &currency)
{
    m_customer = std::move(customer);
    // A null customer is stored, but the labels and chips keep their earlier texts.
    if (!m_customer)
        return;
    const CustomerSchema &c = *m_customer;
    m_header->setName(orBlank(c.name));
    m_address->setText(orBlank(c.address));
    m_mobile->setText(orBlank(c.mobile));
    m_email->setText(orBlank(c.email));
    m_spent->setText(money_format::format(orBlank(c.totalSpent), currency));
    // The debt chip shows "- " in front of whatever money_format returns for the amount.
    m_debt->setText(QStringLiteral("- ") + money_format::format(orBlank(c.debt), currency));
    setAccessibleName(orBlank(c.name));
}

void CustomerItem::applyTheme(const ThemeData &theme)
{
    contact_card::paint(this, theme);
    m_header->applyTheme(theme);
    for (ContactLine *line : std::as_const(m_lines))
        line->applyTheme(theme_style::pageTextColor(theme));
    m_spent->setColors(theme_style::color(theme, theme_style::Role::ChipGood));
    m_debt->setColors(theme_style::color(theme, theme_style::Role::ChipDue));
}

int CustomerItem::cardHeight()
{
    // A one-letter value in every field keeps each row to a single line, so the measured height is
    // that of a card whose texts fit one line each.
    CustomerItem probe;
    auto sample = std::make_shared<CustomerSchema>();
    sample->name = sample->address = sample->mobile = sample->email = QStringLiteral("A");
    sample->totalSpent = sample->debt = QStringLiteral("1");
    probe.setCustomer(sample, QString());
    probe.applyTheme(ThemeData::lightTheme());
    // Polishing applies the style first, so the size hint counts styled fonts and margins.
    probe.ensurePolished();
    return probe.sizeHint().height();
}

QString CustomerItem::spentText() const
{
    return m_spent->text();
}

QString CustomerItem::debtText() const
{
    return m_debt->text();
}

QPushButton *CustomerItem::editButton() const
{
    return m_header->editButton();
}
