/*
 * Lays out and paints the rows of a ChatConversation as chat bubbles. sizeHint and paint both go
 * through boxRect, which sizes a bubble from the window and row widths and the text wrapped in the
 * same fonts. That keeps the reserved height and the drawn box in agreement. A row's date line
 * depends on the nearest earlier dated entry, and its initial circle on the next row, so both read
 * neighbouring rows through entryAt.
 */
#include "views/message/item/chat_bubble_delegate.h"

#include "constants/constants.h"
#include "constants/theme_style.h"
#include "controllers/chat_conversation.h"
#include "helper/errors.h"
#include "helper/func_helper.h"
#include "widget/chip.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

ChatBubbleDelegate::ChatBubbleDelegate(QAbstractItemView *view, std::function<QString()> ownUid)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_ownUid(std::move(ownUid))
{
}

int ChatBubbleDelegate::windowWidth() const
{
    return m_view->window()->width();
}

int ChatBubbleDelegate::bubbleWidth(int windowWidth)
{
    // Example: a 300-wide window below Constants::kSideBarMinWidth gives 150; any window from that
    // width on gives 400.
    return windowWidth >= Constants::kSideBarMinWidth ? 400 : windowWidth - 150;
}

int ChatBubbleDelegate::avatarSize() const
{
    // Eight percent of the window, capped at 30: a 250-wide window gives 20, a 500-wide one 30.
    return qMin(30, int(windowWidth() * 0.08));
}

bool ChatBubbleDelegate::isOwn(const ChatEntry &entry) const
{
    // The identifier is fetched on every call, so a change of signed-in store shows at the next
    // layout and paint.
    return entry.user.uid == m_ownUid();
}

const ChatEntry *ChatBubbleDelegate::entryAt(const QModelIndex &index)
{
    const auto *model = qobject_cast<const ChatConversation *>(index.model());
    // Other model types, invalid indexes and rows past the end all give nullptr, which callers
    // read as no entry or no neighbour.
    if (!model || !index.isValid() || index.row() >= model->size())
        return nullptr;
    return &model->at(index.row());
}

bool ChatBubbleDelegate::showsDateLine(const QModelIndex &index) const
{
    const ChatEntry *entry = entryAt(index);
    if (!entry || !entry->createdAt.isValid())
        return false;
    // The last date line stands above the nearest earlier entry with a date.
    for (int row = index.row() - 1; row >= 0; --row) {
        const ChatEntry *before = entryAt(index.sibling(row, 0));
        if (before && before->createdAt.isValid())
            return before->createdAt.date() != entry->createdAt.date();
    }
    // With no earlier dated entry the line shows. Example: row 0 and row 2 share a day and row 1
    // is undated, so row 2 compares with row 0 and gets no line.
    return true;
}

bool ChatBubbleDelegate::showsAvatar(const QModelIndex &index) const
{
    const ChatEntry *entry = entryAt(index);
    if (!entry || isOwn(*entry))
        return false;
    const ChatEntry *next = entryAt(index.sibling(index.row() + 1, 0));
    // Only the last entry of a run from one sender gets the circle. With customer rows 3, 4 and 5
    // before an own row 6, only row 5 shows it. Past the last row the sibling is invalid, so the
    // final entry shows it too.
    return !next || next->user.uid != entry->user.uid;
}

QString ChatBubbleDelegate::dateLineText(const QDate &date)
{
    return QLocale::c().toString(date, QStringLiteral("yyyy-MMM-dd"));
}

QString ChatBubbleDelegate::timeLine(const ChatEntry &entry)
{
    if (!entry.createdAt.isValid())
        return {};
    try {
        // The time reaches timeAgo as formatted text; a VantroError from it leaves the line empty
        // rather than failing the paint.
        return func_helper::timeAgo(
            entry.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    } catch (const VantroError &) {
        return {};
    }
}

ChatBubbleDelegate::Fonts ChatBubbleDelegate::fonts(const QFont &base) const
{
    Fonts f{base, base, base, base};
    f.name.setPixelSize(14);
    f.name.setWeight(QFont::DemiBold);
    f.text.setPixelSize(16);
    f.time.setPixelSize(12);
    f.date.setPixelSize(12);
    return f;
}

int ChatBubbleDelegate::boxWidth(const ChatEntry &entry, const Fonts &f, int rowWidth,
                                 bool own) const
{
    const int beside = own ? 0 : avatarSize() + kAvatarGap;
    // Example: an own bubble in a 600-wide row with bubbleWidth 400 gets max(40, min(400, 550)) =
    // 400, so the text wraps at 384.
    const int widest =
        qMax(kMinWidth, qMin(bubbleWidth(windowWidth()), rowWidth - kFreeSide - beside));
    // As wide as its longest line (the message wrapped at the widest bubble,
    // the name, the time), never wider than the widest bubble.
    const int inner = widest - 2 * kPadding;
    const QRect text = QFontMetrics(f.text).boundingRect(
        QRect(0, 0, inner, 100000), Qt::TextWordWrap | Qt::TextWrapAnywhere, entry.text);
    const int used =
        std::max({text.width(), QFontMetrics(f.name).horizontalAdvance(entry.user.name),
                  QFontMetrics(f.time).horizontalAdvance(timeLine(entry))});
    // A pixel spare keeps rounding from wrapping a line that fits.
    return qBound(kMinWidth, used + 2 * kPadding + 1, widest);
}

int ChatBubbleDelegate::textHeight(const ChatEntry &entry, const Fonts &f, int width) const
{
    const QFontMetrics text(f.text);
    const QRect bounds = text.boundingRect(QRect(0, 0, width, 100000),
                                           Qt::TextWordWrap | Qt::TextWrapAnywhere, entry.text);
    // The max keeps at least one text line of height when the message is empty.
    return QFontMetrics(f.name).height() + kLineGap + qMax(text.height(), bounds.height()) +
           kLineGap + QFontMetrics(f.time).height();
}

QRect ChatBubbleDelegate::boxRect(const QRect &row, const QModelIndex &index) const
{
    const ChatEntry *entry = entryAt(index);
    if (!entry)
        return {};
    const bool own = isOwn(*entry);
    const Fonts f = fonts(QFont());
    const int width = boxWidth(*entry, f, row.width(), own);
    const int top = row.top() + (showsDateLine(index) ? kDateLine : 0);
    // The text is rewrapped at the box's inner width, which boxWidth made at least as wide as the
    // widest measured line.
    const int height = textHeight(*entry, f, width - 2 * kPadding) + 2 * kPadding;
    const int left = own ? row.right() + 1 - width : row.left() + avatarSize() + kAvatarGap;
    return QRect(left, top, width, height);
}

QSize ChatBubbleDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    Q_UNUSED(option);
    const QRect row(0, 0, m_view->viewport()->width(), 0);
    const QRect box = boxRect(row, index);
    // The row height is the bubble's bottom plus kBelow, date line included; the row is laid out
    // at top 0, so the option's rectangle does not matter here.
    return QSize(row.width(), box.bottom() + 1 + kBelow);
}

void ChatBubbleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const ChatEntry *entry = entryAt(index);
    if (!entry)
        return;
    using theme_style::Role;
    const Fonts f = fonts(QFont());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (showsDateLine(index)) {
        const QString label = dateLineText(entry->createdAt.date());
        const QFontMetrics fm(f.date);
        QRect pill(0, 0, fm.horizontalAdvance(label) + 16, fm.height() + 6);
        pill.moveCenter(QPoint(option.rect.center().x(), option.rect.top() + kDateLine / 2));
        painter->setFont(f.date);
        Chip::paint(*painter, pill, label, theme_style::color(Role::ChatDateLine));
    }

    const bool own = isOwn(*entry);
    const QRect box = boxRect(option.rect, index);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme_style::color(own ? Role::OwnBubble : Role::OtherBubble));
    painter->drawRoundedRect(box, 5, 5);

    if (showsAvatar(index)) {
        const int size = avatarSize();
        const QRect circle(option.rect.left(), box.bottom() + 1 - size, size, size);
        painter->setBrush(theme_style::color(Role::ChatAvatar));
        painter->drawEllipse(circle);
        painter->setPen(Qt::white);
        painter->setFont(f.time);
        painter->drawText(circle, Qt::AlignCenter, entry->user.name.left(1).toUpper());
    }

    // Three lines, left-aligned; drawText never reads markup.
    const QRect inner = box.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    painter->setPen(Qt::white);
    int y = inner.top();
    painter->setFont(f.name);
    const QFontMetrics nameMetrics(f.name);
    painter->drawText(QRect(inner.left(), y, inner.width(), nameMetrics.height()),
                      Qt::AlignLeft | Qt::TextSingleLine,
                      nameMetrics.elidedText(entry->user.name, Qt::ElideRight, inner.width()));
    y += nameMetrics.height() + kLineGap;
    painter->setFont(f.text);
    const int timeHeight = QFontMetrics(f.time).height();
    // The text area stops above the time line, which is pinned to the box's inner bottom.
    const QRect textRect(inner.left(), y, inner.width(),
                         inner.bottom() + 1 - y - kLineGap - timeHeight);
    painter->drawText(textRect, Qt::AlignLeft | Qt::TextWordWrap | Qt::TextWrapAnywhere,
                      entry->text);
    painter->setFont(f.time);
    painter->drawText(
        QRect(inner.left(), inner.bottom() + 1 - timeHeight, inner.width(), timeHeight),
        Qt::AlignLeft, timeLine(*entry));
    painter->restore();
}
