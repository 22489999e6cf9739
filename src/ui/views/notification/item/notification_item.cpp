#include "views/notification/item/notification_item.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "widget/app_icons.h"
#include "widget/chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel *plainLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A stock figure: whole-number text, a missing one ("null", empty) as 0.
double quantity(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed().toDouble();
}

QString ink(const QColor &color)
{
    return QStringLiteral("color: %1;").arg(theme_style::css(color));
}
} // namespace

NotificationItem::NotificationItem(QWidget *parent)
    : TapCard(parent)
    , m_name(plainLabel(QStringLiteral("productName"), this))
    , m_expiry(plainLabel(QStringLiteral("expiryLine"), this))
    , m_chip(new Chip(QStringLiteral("stockChip"), this, Chip::Shape::Pill, 12, 500))
    , m_icon(new QLabel(this))
{
    setObjectName(QStringLiteral("notificationItem"));
    theme_style::setFont(m_name, 16, 600);
    theme_style::setFont(m_expiry, 14);
    m_icon->setFixedSize(24, 24);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(5);
    lines->addWidget(m_name);
    lines->addWidget(m_expiry);
    lines->addWidget(m_chip, 0, Qt::AlignLeft);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addLayout(lines, 1);
}

std::optional<qint64> NotificationItem::daysToExpiry(const std::optional<QString> &expiryDate,
                                                     QDate today)
{
    const QStringList parts = expiryDate.value_or(QString()).trimmed().split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    bool ok[3] = {false, false, false};
    const QDate expiry(parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2]));
    if (!ok[0] || !ok[1] || !ok[2] || !expiry.isValid())
        return std::nullopt;
    // Calendar days: no clock time and no change of summer time can shift the count.
    return today.daysTo(expiry);
}

QString NotificationItem::expiryText(qint64 days)
{
    if (days <= 0)
        return QStringLiteral("Product has expired %1 days ago").arg(-days);
    return QStringLiteral("Product will expire in %1 days").arg(days);
}

bool NotificationItem::lowStock(const ProductSchema &product)
{
    return !(quantity(product.itemsLeft) > quantity(product.alertQuantity));
}

void NotificationItem::setProduct(const ProductSchema &product, QDate today, const ThemeData &theme)
{
    using theme_style::Role;
    const QString name = product.productName.value_or(QString());
    m_name->setText(name);
    setAccessibleName(name);
    const QColor text = theme_style::pageTextColor(theme);
    setColors(theme_style::color(theme, Role::Card), 5);
    m_icon->setPixmap(app_icons::icon(app_icons::Role::Calendar,
                                      theme.dark ? theme.iconColor : theme.primaryColor)
                          .pixmap(24, 24));
    m_name->setStyleSheet(ink(text));

    // A product listed only for its stock may have no expiry date: no line then.
    const std::optional<qint64> days = daysToExpiry(product.expiryDate, today);
    m_expiry->setVisible(days.has_value());
    if (days) {
        m_expiry->setText(expiryText(*days));
        m_expiry->setStyleSheet(ink(*days <= 10 ? theme_style::color(theme, Role::Warning) : text));
    }

    m_chip->setText(
        QStringLiteral("%1 %2 left")
            .arg(product.itemsLeft.value_or(QString()), product.unit.value_or(QString())));
    const bool low = lowStock(product);
    m_chip->setColors(theme_style::color(theme, low ? Role::AlertChip : Role::StockChip),
                      low ? theme_style::color(theme, Role::AlertInk) : theme.primaryColor);
    setAccessibleDescription(m_expiry->isVisible()
                                 ? m_expiry->text() + QStringLiteral(", ") + m_chip->text()
                                 : m_chip->text());
}
