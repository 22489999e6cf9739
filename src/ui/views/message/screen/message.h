#pragma once

#include "views/components/grid_screen.h"
#include "views/components/record_list_model.h"

#include "controllers/message_provider.h"

class MessageProvider;

// The grid of the store's conversations with its web-shop customers, newest
// first as the service sends them; a tile opens the conversation in the chat
// box. The list is asked for at every build.
class MessageList : public QObject
{
    Q_OBJECT
public:
    MessageList(Providers &providers, ChangeRoute changeRoute, RecordGridView *grid,
                QObject *parent = nullptr);

    RecordListModel<MessageSchema> *model() const { return m_model; }
    // Asks the service for the list and puts it into the grid. True when a
    // list came, false when none did; none when the list is gone or a later
    // build has asked again (its answer is the one that counts).
    QCoro::Task<std::optional<bool>> build();

signals:
    // A build's answer came: shown true with a list, false without.
    void built(bool shown);

private:
    Providers &m_providers;
    ChangeRoute m_changeRoute;
    RecordListModel<MessageSchema> *m_model;
    // The provider last read, and which of the overlapping builds is the latest.
    MessageProvider *m_messageProvider = nullptr;
    quint64 m_build = 0;
};

// The screen of "/message": title "Messages" and the conversation grid.
class Message : public GridScreen
{
    Q_OBJECT
public:
    Message(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    MessageList *list() const { return m_list; }

protected:
    void refresh() override;

private:
    QCoro::Task<> load();

    MessageList *m_list;
};
