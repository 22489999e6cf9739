#pragma once

#include <QDateTime>
#include <QString>

// The writer of a chat message; `uid` tells the store's own messages from
// the customer's.
struct ChatParticipant
{
    QString name;
    QString uid;
};

// One chat message as the chat view shows it. `createdAt` is invalid when the
// service's time could not be read.
struct ChatEntry
{
    QString id;
    QString text;
    QDateTime createdAt;
    ChatParticipant user;
};
