#include "views/purchases/item/purchase_item.h"

#include "constants/constants.h"
#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/money_format.h"
#include "helper/text_forms.h"
#include "widget/app_icons.h"
#include "widget/chip.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

PurchaseItem::PurchaseItem(QWidget *parent)
    : SwipeToDeleteCard(parent)
    , m_face(new QWidget)
    , m_icon(new QLabel(m_face))
    , m_supplier(plainLabel(QStringLiteral("purchaseSupplier"), m_face))
    , m_invoice(plainLabel(QStringLiteral("purchaseInvoice"), m_face))
    , m_date(plainLabel(QStringLiteral("purchaseDate"), m_face))
    , m_paid(new Chip(QStringLiteral("paidChip"), m_face, Chip::Shape::Pill, 12, 500))
    , m_due(new Chip(QStringLiteral("dueChip"), m_face, Chip::Shape::Pill, 12, 500))
{
    setObjectName(QStringLiteral("purchaseCard"));
    // A tap, Enter, Space and the press action open the purchase's detail.
    setOpensOnTap();
    m_face->setObjectName(QStringLiteral("purchaseItem"));
    m_face->setAttribute(Qt::WA_StyledBackground);
    m_icon->setFixedSize(32, 32);
    theme_style::setFont(m_supplier, 15, 600);
    theme_style::setFont(m_invoice, 14, 600);

    auto *top = new QHBoxLayout;
    top->addWidget(m_supplier, 1);
    top->addWidget(m_invoice);
    auto *chips = new QHBoxLayout;
    chips->addWidget(m_paid);
    chips->addStretch(1);
    chips->addWidget(m_due);
    auto *text = new QVBoxLayout;
    text->addLayout(top);
    text->addWidget(m_date);
    text->addLayout(chips);
    auto *row = new QHBoxLayout(m_face);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    setContent(m_face, 4);
}

QString PurchaseItem::dayText(const std::optional<QString> &date)
{
    const QDate day = QDate::fromString(date.value_or(QString()), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return date.value_or(QString());
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(day, QStringLiteral("dddd, MMMM d, yyyy"));
}

void PurchaseItem::setPurchase(PurchasePtr header, std::optional<QString> supplierName,
                               const QString &currency)
{
    m_header = std::move(header);
    if (!m_header)
        return;
    const PurchaseProductSchema &h = *m_header;
    m_supplier->setText(supplierName.value_or(QString()));
    m_invoice->setText(h.invoiceID.value_or(QString()));
    m_date->setText(dayText(h.date));
    m_paid->setText(tr("Paid ") + money_format::format(h.amountPaid.value_or(QString()), currency));
    // Text that is not a number counts as nothing due; a due beyond what
    // money holds is owed all the same, shown by its stored text.
    const std::optional<StoredAmount> due = StoredAmount::read(h.due.value_or(QString()));
    const bool owed = due && due->isAboveZero();
    m_due->setText(owed ? tr("Due ") + money_format::format(*h.due, currency) : QString());
    m_due->setVisible(owed);
    // Heard as it reads: who, which invoice, when, and the amounts.
    QStringList spoken{(m_supplier->text() + QLatin1Char(' ') + m_invoice->text()).simplified(),
                       m_date->text(), m_paid->text()};
    if (owed)
        spoken << m_due->text();
    spoken.removeAll(QString());
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

void PurchaseItem::applyTheme(const ThemeData &theme)
{
    setRevealColor(theme.errorColor);
    // The texts take their ink in the face's style sheet: a palette set on
    // them gave way to the style sheet's own (black on the dark card).
    m_face->setStyleSheet(
        QStringLiteral("#purchaseItem { background: %1; border-radius: 4px; }"
                       " #purchaseSupplier, #purchaseInvoice, #purchaseDate { color: %2; }")
            .arg(theme_style::css(theme_style::color(theme, theme_style::Role::Card)),
                 theme_style::css(theme_style::pageTextColor(theme))));
    m_icon->setPixmap(app_icons::icon(app_icons::Role::Money,
                                      theme_style::color(theme, theme_style::Role::Gain), 32)
                          .pixmap(32));
    m_paid->setColors(theme_style::color(theme, theme_style::Role::NeutralChip));
    m_due->setColors(theme_style::color(theme, theme_style::Role::DueChip),
                     theme_style::color(theme, theme_style::Role::DueInk));
}

QString PurchaseItem::supplierText() const
{
    return m_supplier->text();
}

QString PurchaseItem::paidText() const
{
    return m_paid->text();
}

QString PurchaseItem::dueText() const
{
    return m_due->isVisibleTo(m_face) ? m_due->text() : QString();
}
