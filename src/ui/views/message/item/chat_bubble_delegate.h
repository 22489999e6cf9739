#pragma once

#include <QAbstractItemView>
#include <QStyledItemDelegate>

#include <functional>

struct ChatEntry;
class ChatConversation;

// Draws each chat entry as a bubble: the store's own at the right in green,
// the customer's at the left in blue beside the first letter of the
// customer's name, with a date line above the first entry of each day.
// Everything is drawn as plain text.
class ChatBubbleDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kFreeSide = 50; // kept free beside a bubble
    static constexpr int kPadding = 8;   // inside a bubble
    static constexpr int kLineGap = 5;
    static constexpr int kBelow = 10;    // under a bubble
    static constexpr int kDateLine = 30; // the height of a date line
    static constexpr int kAvatarGap = 6;
    static constexpr int kMinWidth = 40; // the narrowest bubble

    // Rows as wide as the view's viewport; widths by the logical width of the
    // view's window. `ownUid` gives the signed-in store's identifier.
    ChatBubbleDelegate(QAbstractItemView *view, std::function<QString()> ownUid);

    // The widest a bubble grows: 400 from the side bar's width on, else the
    // window less 150. A shorter message's bubble fits its text.
    static int bubbleWidth(int windowWidth);
    int avatarSize() const;
    bool isOwn(const ChatEntry &entry) const;

    // Where the bubble's box stands inside the row `row`.
    QRect boxRect(const QRect &row, const QModelIndex &index) const;
    bool showsDateLine(const QModelIndex &index) const;
    bool showsAvatar(const QModelIndex &index) const;
    // "yyyy-MMM-dd", as 2023-Jul-05.
    static QString dateLineText(const QDate &date);
    // The third line of a bubble: how long ago, or nothing.
    static QString timeLine(const ChatEntry &entry);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Fonts
    {
        QFont name, text, time, date;
    };
    Fonts fonts(const QFont &base) const;
    int boxWidth(const ChatEntry &entry, const Fonts &f, int rowWidth, bool own) const;
    int textHeight(const ChatEntry &entry, const Fonts &f, int width) const;
    static const ChatEntry *entryAt(const QModelIndex &index);

    int windowWidth() const;

    QAbstractItemView *m_view;
    std::function<QString()> m_ownUid;
};
