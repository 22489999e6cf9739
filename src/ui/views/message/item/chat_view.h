#pragma once

#include "controllers/chat_conversation.h"

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

#include <functional>

class ChatBubbleDelegate;
class QFrame;
class QListView;
class QPlainTextEdit;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class QToolButton;
struct ThemeData;

// A conversation and the input below it. Entries stand oldest first; the
// store types into an input of 1 to 5 lines and sends with Return or the
// send button (Shift+Return breaks the line). A long press (or the context
// menu) on an entry offers "Copy to clipboard". Away from the end of the
// list a button scrolls back down.
class ChatView : public QWidget
{
    Q_OBJECT
public:
    explicit ChatView(QWidget *parent = nullptr);

    // The signed-in store: typed entries are written by it.
    void setUser(const ChatParticipant &user) { m_user = user; }
    const ChatParticipant &user() const { return m_user; }
    // Shows this list (the provider's own: entries appended later appear).
    void setConversation(ChatList conversation);
    const ChatList &conversation() const { return m_conversation; }
    void setTheme(const ThemeData &theme);
    // Called with each entry the store sends.
    void setOnSend(std::function<void(ChatEntry)> onSend) { m_onSend = std::move(onSend); }

    QListView *list() const { return m_list; }
    QPlainTextEdit *input() const { return m_input; }
    ChatBubbleDelegate *delegate() const { return m_delegate; }
    QToolButton *scrollDownButton() const { return m_scrollDown; }

    void scrollToEnd(int durationMs, QEasingCurve curve);
    // The entry sheet ("Copy to clipboard") for the entry at this row.
    void openEntrySheet(int row);
    bool entrySheetOpen() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void send();
    void fitInput();
    void updateScrollDown();
    void placeOverlays();

    ChatParticipant m_user;
    ChatList m_conversation;
    std::function<void(ChatEntry)> m_onSend;
    QListView *m_list;
    ChatBubbleDelegate *m_delegate;
    QPlainTextEdit *m_input;
    QToolButton *m_send;
    QToolButton *m_scrollDown;
    QFrame *m_sheet;
    QPushButton *m_copy;
    QPropertyAnimation *m_scroll;
    QTimer *m_longPress;
    int m_sheetRow = -1;
};
