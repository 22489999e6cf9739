#pragma once

#include "widget/tap_card.h"

#include "schema/message_schema.h"

class Chip;
class QLabel;
struct ThemeData;

// One conversation of the message list: the customer's name, the latest
// message on one line, how long ago it came, and the unread mark.
class MessageTile : public TapCard
{
    Q_OBJECT
public:
    explicit MessageTile(QWidget *parent = nullptr);

    void setConversation(const MessageSchema &conversation, const ThemeData &theme);
    // The mark shows for a customer's latest message the store has not viewed.
    static bool isUnread(const MessageSchema &conversation);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elideMessage();

    QLabel *m_name;
    QLabel *m_message;
    QLabel *m_time;
    Chip *m_badge;
    QString m_fullMessage;
};
