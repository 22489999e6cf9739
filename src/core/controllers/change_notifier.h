#pragma once

#include <QObject>

// Base of every state holder and of the records that screens listen to.
// Listeners connect to changed(); screens coalesce it into one refresh.
class ChangeNotifier : public QObject
{
    Q_OBJECT
public:
    explicit ChangeNotifier(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    void notifyListeners() { emit changed(); }
    // Sign-out: drop every record cached for the previous session.
    virtual void clearSession() {}
    // A restore of a backup file replaced rows this holder keeps figures or
    // records of: drop them, so that the next read takes the restored rows.
    virtual void forgetRestored() {}

signals:
    void changed();
};
