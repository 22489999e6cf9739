#include "views/invoice/item/order_item.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/money_format.h"
#include "widget/app_icons.h"
#include "widget/chip.h"
#include "widget/focus_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

OrderItem::OrderItem(const ThemeProvider &theme, ChangeRoute changeRoute, QWidget *parent)
    : QAbstractButton(parent)
    , m_theme(theme)
    , m_changeRoute(std::move(changeRoute))
{
    setObjectName(QStringLiteral("orderItem"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(16);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(24, 24);
    row->addWidget(m_icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("orderCustomerName"));
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("orderDate"));
    texts->addStretch(1);
    texts->addWidget(m_name);
    texts->addWidget(m_date);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    m_amount = new Chip(QStringLiteral("orderAmount"), this, Chip::Shape::Pill, 12, 700);
    row->addWidget(m_amount, 0, Qt::AlignVCenter);
    for (QLabel *label : std::initializer_list<QLabel *>{m_name, m_date, m_amount}) {
        label->setTextFormat(Qt::PlainText); // the web shop's texts
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    theme_style::setFont(m_name, 16);
    connect(this, &QAbstractButton::clicked, this, &OrderItem::openDetail);
    // The keyboard's card is ringed as every card is: the tint alone hardly showed.
    focus_ring::attach(this, this, 4);
    applyTheme();
}

void OrderItem::bind(OrderPtr order, std::shared_ptr<StoreSchema> store)
{
    m_order = std::move(order);
    const InvoiceSchema empty;
    const InvoiceSchema &o = m_order ? *m_order : empty;
    m_name->setText(o.customer ? o.customer->name.value_or(QString()) : QString());
    m_date->setText(o.createdAt.value_or(QString()));
    const QString currency = store ? store->currency.value_or(QString()) : QString();
    m_amount->setText(money_format::format(o.amount.value_or(Money()), currency));
    setAccessibleName(m_name->text() + QStringLiteral(", ") + m_amount->text());
    applyTheme();
}

QString OrderItem::nameText() const
{
    return m_name->text();
}

QString OrderItem::dateText() const
{
    return m_date->text();
}

QString OrderItem::amountText() const
{
    return m_amount->text();
}

void OrderItem::applyTheme()
{
    const ThemeData &theme = m_theme.getTheme();
    const QColor text = theme_style::pageTextColor(theme);
    m_icon->setPixmap(app_icons::icon(app_icons::Role::Checklist, text).pixmap(24, 24));
    m_name->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    m_date->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    m_amount->setColors(theme_style::color(theme, theme_style::Role::DueChip),
                        theme_style::color(theme, theme_style::Role::DueInk));
}

void OrderItem::openDetail()
{
    if (!m_order)
        return;
    const QVariant number = m_order->genInvoiceID ? QVariant(*m_order->genInvoiceID) : QVariant();
    m_changeRoute(QStringLiteral("/order_detail"),
                  {{QStringLiteral("genInvoiceID"), number},
                   {QStringLiteral("invoice"), QVariant::fromValue(m_order)}});
}

void OrderItem::paintEvent(QPaintEvent *)
{
    const ThemeData &theme = m_theme.getTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor card = theme_style::color(theme, theme_style::Role::Card);
    if (underMouse() || hasFocus())
        card = card.darker(104);
    painter.setBrush(card);
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 4, 4);
}
