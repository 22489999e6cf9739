#pragma once

#include "controllers/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

class Providers;

// The session operations: save after a sign-in, sign out, resume at start-up.
class LoginProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    QCoro::Task<> insert(QString userType, QString userID, QString jwt);
    // Sign-out: every settings key, the session row and the token go.
    QCoro::Task<> delete_();
    // Resumes a saved owner sign-in; true when a session row other than an
    // employee's exists.
    QCoro::Task<bool> isLoggedIn(Providers &providers);
};
