#pragma once

#include "controllers/change_notifier.h"
#include "schema/unit_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

using UnitPtr = std::shared_ptr<UnitSchema>;
using UnitRecords = QList<UnitPtr>;

// The store's units of measure as last loaded, shared by the unit screen and
// the product form's unit picker. Units need no permission.
class UnitProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    const UnitRecords &units() const { return m_units; }

    // Column maps as records; a value that is not text fails with FormatError.
    static UnitRecords setUnits(const QList<QVariantMap> &rows);

    // The data layer's units replace the list (listeners told). No rows at all:
    // an empty answer, the list kept as it was.
    QCoro::Task<UnitRecords> fetchUnits(QString storeID);
    // The kept record of that identifier; null when the list holds none.
    UnitPtr getUnit(const QString &unitID) const;
    // A new unit; appended when its local row was written. The local row id.
    QCoro::Task<qint64> insert(QString storeID, QString employeeID, QString unit,
                               QString description, QString status);
    // The kept entries take the new values whatever the local row count.
    QCoro::Task<int> update(QString storeID, QString employeeID, QString unitID, QString unit,
                            QString description, QString status);
    // The kept entries leave the list whatever the local row count.
    QCoro::Task<int> delete_(QString storeID, QString unitID);

    // Sign-out: the next store must not see these units.
    void clearSession() override;
    // The list goes as at sign-out (listeners told).
    void forgetRestored() override { clearSession(); }

private:
    // A copy of the list for a coroutine's answer: GCC 12 moves from a member
    // named in `co_return`, which would empty the kept list.
    UnitRecords kept() const { return m_units; }

    UnitRecords m_units;
};
