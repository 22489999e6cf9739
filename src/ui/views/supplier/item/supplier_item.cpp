#include "views/supplier/item/supplier_item.h"

#include "constants/constants.h"
#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "views/components/contact_card_header.h"
#include "widget/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QHBoxLayout *contactLine(QLabel *icon, QLabel *text)
{
    auto *row = new QHBoxLayout;
    icon->setFixedSize(24, 24);
    icon->setAlignment(Qt::AlignCenter);
    QFont font = text->font();
    font.setWeight(QFont::Medium);
    text->setFont(font);
    row->addWidget(icon);
    row->addWidget(text, 1);
    return row;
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
    for (int i = 0; i < 3; ++i)
        m_icons.append(new QLabel(this));
    column->addLayout(contactLine(m_icons.at(0), m_address));
    column->addLayout(contactLine(m_icons.at(1), m_mobile));
    column->addLayout(contactLine(m_icons.at(2), m_email));
    column->addStretch(1);

    connect(m_header, &ContactCardHeader::editClicked, this, [this] {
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
    setAccessibleName(m_header->name());
}

int SupplierItem::cardHeight()
{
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
    QPalette page = palette();
    page.setColor(QPalette::Window, theme.dark ? theme.primaryColorDark : Constants::kWhite);
    page.setColor(QPalette::WindowText,
                  theme.dark ? theme.mediumTitleColor : theme.smallTitleColor);
    setPalette(page);
    m_header->applyTheme(theme);
    const app_icons::Role roles[] = {app_icons::Role::Place, app_icons::Role::Phone,
                                     app_icons::Role::Mail};
    for (int i = 0; i < m_icons.size(); ++i) {
        m_icons.at(i)->setPixmap(app_icons::icon(roles[i], theme.primaryColor, 16).pixmap(16, 16));
        m_icons.at(i)->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                                         .arg(theme_style::css(theme.backgroundColor)));
    }
}

QPushButton *SupplierItem::editButton() const
{
    return m_header->editButton();
}
