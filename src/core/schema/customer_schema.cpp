#include "schema/customer_schema.h"

#include "schema/record_map.h"

using namespace record_map;

namespace {
// The total (`name`) raised by `change`. None yet (absent, empty, or "null"
// as earlier restores left it) is 0; text that is no amount is refused.
QString raised(const std::optional<QString> &total, Money change, const QString &name)
{
    const QString text = total.value_or(QString()).trimmed();
    if (!text.isEmpty() && text != QLatin1String("null") && !textform::numberForm(text))
        throw AmountError(QStringLiteral("The customer's %1 is not an amount").arg(name));
    try {
        return (Money::parseHeld(text) + change).text();
    } catch (const AmountError &) {
        throw AmountError(
            QStringLiteral("The customer's %1 would be beyond what can be kept").arg(name));
    }
}
} // namespace

void CustomerSchema::addToTotals(Money spent, Money owed)
{
    QString newSpent = raised(totalSpent, spent, QStringLiteral("total spent"));
    QString newDebt = raised(debt, owed, QStringLiteral("debt"));
    totalSpent = std::move(newSpent);
    debt = std::move(newDebt);
}

CustomerSchema CustomerSchema::fromMap(const QVariantMap &map)
{
    CustomerSchema r;
    r.customerID = readText(map, QStringLiteral("customerID"));
    r.storeID = readText(map, QStringLiteral("storeID"));
    r.employeeID = readText(map, QStringLiteral("employeeID"));
    r.name = readText(map, QStringLiteral("name"));
    r.mobile = readText(map, QStringLiteral("mobile"));
    r.address = readText(map, QStringLiteral("address"));
    r.email = readText(map, QStringLiteral("email"));
    r.gender = readText(map, QStringLiteral("gender"));
    r.createdAt = readText(map, QStringLiteral("createdAt"));
    r.updatedAt = readText(map, QStringLiteral("updatedAt"));
    r.totalSpent = readText(map, QStringLiteral("totalSpent"));
    r.isRegistered = readInt(map, QStringLiteral("isRegistered"));
    r.debt = readText(map, QStringLiteral("debt"));
    return r;
}

QVariantMap CustomerSchema::toMap() const
{
    QVariantMap m;
    put(m, QStringLiteral("customerID"), customerID);
    put(m, QStringLiteral("storeID"), storeID);
    put(m, QStringLiteral("employeeID"), employeeID);
    put(m, QStringLiteral("name"), name);
    put(m, QStringLiteral("mobile"), mobile);
    put(m, QStringLiteral("address"), address);
    put(m, QStringLiteral("email"), email);
    put(m, QStringLiteral("gender"), gender);
    put(m, QStringLiteral("createdAt"), createdAt);
    put(m, QStringLiteral("updatedAt"), updatedAt);
    put(m, QStringLiteral("totalSpent"), totalSpent);
    put(m, QStringLiteral("debt"), debt);
    return m;
}
