#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include "helper/text_forms.h"

#include <optional>

// a customer with the total spent and the debt; one row of `customers`.
// Every field may be absent. fromMap reads the keys of the columns (and of
// the service's extra fields); toMap writes the present fields that have a column.
struct CustomerSchema
{
    std::optional<QString> customerID;
    std::optional<QString> storeID;
    std::optional<QString> employeeID;
    std::optional<QString> name;
    std::optional<QString> mobile;
    std::optional<QString> address;
    std::optional<QString> email;
    std::optional<QString> gender;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> totalSpent;
    std::optional<qint64> isRegistered;
    std::optional<QString> debt;

    // Adds what a sale, payment or deletion changes to the totals, to the
    // last digit. A total that is or would be beyond what money holds (a
    // restored 1e13), or that is no amount at all ("1,500.00"), is never
    // read as 0: the change is refused with an AmountError naming that
    // total and why, and both totals stay as they were.
    void addToTotals(Money spent, Money owed);

    static CustomerSchema fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};
