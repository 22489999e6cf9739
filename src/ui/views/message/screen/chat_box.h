#pragma once

#include "views/components/screen.h"

#include "controllers/chat_conversation.h"
#include "schema/message_schema.h"

#include <QTimer>

#include <chrono>

class ChatView;
class MyCircularProgressIndicator;
class QLabel;
class QStackedWidget;
class QToolButton;

// The screen of "/chatbox": one conversation with a web-shop customer,
// asked for anew every 5 seconds while the screen is open, and the store's
// answers. One poll timer starts with the screen and stops when it closes;
// changes of size, mode or store leave it running.
class ChatBox : public Screen
{
    Q_OBJECT
public:
    ChatBox(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
            QWidget *parent = nullptr);

    // One poll tick.
    QCoro::Task<> getMessages();
    // Scrolls to the newest message once the list has settled.
    void systemMessage();
    // Hands an entry the store typed to the service.
    QCoro::Task<> onSend(ChatEntry entry);
    // Stops the poll.
    bool cancelTimer();

    const QTimer &pollTimer() const { return m_timer; }
    ChatView *chatView() const { return m_view; }
    const ChatList &shownList() const { return m_shown; }
    bool showsRing() const;

    // The poll period (5 seconds); tests shorten it.
    static void setPollIntervalForTesting(std::chrono::milliseconds interval);

protected:
    void refresh() override;
    void hideEvent(QHideEvent *event) override;

private:
    MessageSchema request() const;
    void show(const ChatList &list);

    QString m_customerID;
    QString m_uniqueID;
    QTimer m_timer;
    ChatList m_shown;
    quint64 m_pending = 0; // the latest started load whose result is to be shown
    QToolButton *m_back;
    QLabel *m_title;
    QStackedWidget *m_body;
    MyCircularProgressIndicator *m_ring;
    ChatView *m_view;
};
