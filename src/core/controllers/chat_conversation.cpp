#include "controllers/chat_conversation.h"

void ChatConversation::append(const QList<ChatEntry> &entries)
{
    if (entries.isEmpty())
        return;
    const int first = size();
    beginInsertRows({}, first, first + int(entries.size()) - 1);
    m_entries.append(entries);
    endInsertRows();
}

int ChatConversation::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : size();
}

QVariant ChatConversation::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= size())
        return {};
    const ChatEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entry.text;
    case IdRole:
        return entry.id;
    case NameRole:
        return entry.user.name;
    case UidRole:
        return entry.user.uid;
    case CreatedAtRole:
        return entry.createdAt;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatConversation::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(NameRole, "name");
    names.insert(UidRole, "uid");
    names.insert(CreatedAtRole, "createdAt");
    return names;
}
