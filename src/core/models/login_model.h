#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The session row of `login` and the token in the credential storage.
class LoginModel
{
public:
    LoginModel() = delete;

    // Replaces the session: the old row goes, the token is stored, the new
    // row is written. A failure leaves the previous session or none.
    static QCoro::Task<qint64> insertDB(QString userType, QString userID, QString jwt);
    static QCoro::Task<std::optional<QList<QVariantMap>>> selectDB();
    static QCoro::Task<QString> selectToken();
    static QCoro::Task<int> deleteDB();
};
