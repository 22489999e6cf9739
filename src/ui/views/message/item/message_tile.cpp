#include "views/message/item/message_tile.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/errors.h"
#include "helper/func_helper.h"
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

// "5 minutes ago", or nothing for a time that cannot be read.
QString agoOf(const std::optional<QString> &createdAt)
{
    try {
        return func_helper::timeAgo(createdAt.value_or(QString()));
    } catch (const VantroError &) {
        return {};
    }
}
} // namespace

MessageTile::MessageTile(QWidget *parent)
    : TapCard(parent)
    , m_name(plainLabel(QStringLiteral("tileName"), this))
    , m_message(plainLabel(QStringLiteral("tileMessage"), this))
    , m_time(plainLabel(QStringLiteral("tileTime"), this))
    , m_badge(new Chip(QStringLiteral("unreadBadge"), this, Chip::Shape::Count, 12, 400))
{
    setObjectName(QStringLiteral("messageTile"));
    theme_style::setFont(m_name, 16, 600);
    theme_style::setFont(m_message, 16);
    theme_style::setFont(m_time, 12);
    m_message->setWordWrap(false);
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_badge->setText(QStringLiteral("1"));
    m_badge->setAccessibleName(QStringLiteral("Unread"));

    auto *lines = new QVBoxLayout;
    lines->setSpacing(6);
    lines->addWidget(m_name);
    lines->addWidget(m_message);
    lines->addWidget(m_time);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->addLayout(lines, 1);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
}

bool MessageTile::isUnread(const MessageSchema &conversation)
{
    bool whole = false;
    const int viewed = conversation.viewed.value_or(QString()).trimmed().toInt(&whole);
    return whole && viewed == 0 && conversation.senderType == QLatin1String("customer");
}

void MessageTile::setConversation(const MessageSchema &conversation, const ThemeData &theme)
{
    const QString name = conversation.customerName.value_or(QString());
    m_name->setText(name);
    m_fullMessage = conversation.message.value_or(QString());
    m_time->setText(agoOf(conversation.createdAt));
    m_badge->setVisible(isUnread(conversation));
    setAccessibleName(name);
    setAccessibleDescription(m_fullMessage);

    const QColor text = theme_style::pageTextColor(theme);
    setColors(theme_style::color(theme, theme_style::Role::Card), 5);
    const QString ink = QStringLiteral("color: %1;").arg(theme_style::css(text));
    m_name->setStyleSheet(ink);
    m_message->setStyleSheet(ink);
    m_time->setStyleSheet(ink);
    m_badge->setColors(theme_style::color(theme, theme_style::Role::UnreadBadge));
    elideMessage();
}

void MessageTile::resizeEvent(QResizeEvent *event)
{
    TapCard::resizeEvent(event);
    elideMessage();
}

void MessageTile::elideMessage()
{
    // One line: line breaks become blanks, and the rest is cut with an ellipsis.
    QString line = m_fullMessage;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    m_message->setText(
        m_message->fontMetrics().elidedText(line, Qt::ElideRight, qMax(0, m_message->width())));
}
