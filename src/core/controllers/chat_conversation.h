#pragma once

#include "schema/chat_entry.h"

#include <QAbstractListModel>
#include <QList>

#include <memory>

// The messages of one conversation received so far, oldest first. The
// provider keeps one per conversation and hands out that very object, so a
// chat view showing it sees the entries that later replies append. Entries
// are only ever appended.
class ChatConversation : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, UidRole, CreatedAtRole };

    explicit ChatConversation(QObject *parent = nullptr)
        : QAbstractListModel(parent)
    {
    }

    const QList<ChatEntry> &entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const ChatEntry &at(int row) const { return m_entries.at(row); }
    void append(const QList<ChatEntry> &entries);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ChatEntry> m_entries;
};

using ChatList = std::shared_ptr<ChatConversation>;
