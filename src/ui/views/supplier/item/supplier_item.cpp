/*
 * Builds one supplier card: a header with the name and an edit button, then address, mobile and
 * e-mail lines. setSupplier keeps the record and writes its fields into the labels. The header's
 * edit click is passed on as editRequested with that record. cardHeight measures a throwaway card
 * to give the height of one card.
 */
#include "views/supplier/item/supplier_item.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "views/components/contact_card_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text keeps supplier values from being read as rich text.
QLabel *plainLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

SupplierItem::SupplierItem(QWidget *parent)
    : QWidget(parent)
    , m_header(new ContactCardHeader(QStringLiteral("supplierName"), QStringLiteral("editSupplier"),
                                     this))
    , m_address(plainLabel(QStringLiteral("supplierAddress"), this))
    , m_mobile(plainLabel(QStringLiteral("supplierMobile"), this))
    , m_email(plainLabel(QStringLiteral("supplierEmail"), this))
{
    setObjectName(QStringLiteral("supplierItem"));
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->addWidget(m_header);
    m_lines = {new ContactLine(ContactLine::Kind::Address, m_address),
               new ContactLine(ContactLine::Kind::Mobile, m_mobile),
               new ContactLine(ContactLine::Kind::Email, m_email)};
    for (ContactLine *line : std::as_const(m_lines))
        column->addLayout(line);
    column->addStretch(1);

    connect(m_header, &ContactCardHeader::editClicked, this, [this] {
        // A click before any supplier is set emits nothing.
        if (m_supplier)
            emit editRequested(m_supplier);
    });
}

void SupplierItem::setSupplier(SupplierPtr supplier)
{
    m_supplier = std::move(supplier);
    if (!m_supplier)
        return;
    const SupplierSchema &s = *m_supplier;
    m_header->setName(s.supplier.value_or(QString()));
    m_address->setText(s.address.value_or(QString()));
    m_mobile->setText(s.mobile.value_or(QString()));
    m_email->setText(s.email.value_or(QString()));
    // Screen readers name the card by the supplier's name as the header shows it.
    setAccessibleName(m_header->name());
}

int SupplierItem::cardHeight()
{
    // A probe card with one-letter fields in the light theme, so each line is a single line tall;
    // its size hint is that height.
    SupplierItem probe;
    auto sample = std::make_shared<SupplierSchema>();
    sample->supplier = sample->address = sample->mobile = sample->email = QStringLiteral("A");
    probe.setSupplier(sample);
    probe.applyTheme(ThemeData::lightTheme());
    probe.ensurePolished();
    return probe.sizeHint().height();
}

void SupplierItem::applyTheme(const ThemeData &theme)
{
    contact_card::paint(this, theme);
    m_header->applyTheme(theme);
    // The contact lines use the page text colour of the given theme.
    for (ContactLine *line : std::as_const(m_lines))
        line->applyTheme(theme_style::pageTextColor(theme));
}

QPushButton *SupplierItem::editButton() const
{
    return m_header->editButton();
}
