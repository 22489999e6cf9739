#pragma once

#include "schema/employee_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class Providers;

// Who may change which employee: the owner anything; an employee never their
// own flags, only flags they hold themselves, and neither the password, the
// sign-in e-mail nor the existence of a colleague who holds a right they
// lack (nobody raises their own rights through a colleague's account).
namespace employee_rights {

using Flag = std::optional<qint64> EmployeeSchema::*;

struct FlagRow
{
    QString label;
    Flag flag;
    QString name; // object name of its check box
};
// The nine flags in the order the permission screen lists them.
const QList<FlagRow> &flags();

bool holds(const EmployeeSchema &employee, Flag flag);
// The signed-in user's identifier.
QString signedInID(Providers &providers);
bool isOwner(Providers &providers);
// The signed-in employee's cached record; null for the owner or when not cached.
std::shared_ptr<EmployeeSchema> signedInEmployee(Providers &providers);
// True when the signed-in user may delete the target or change their
// password or sign-in e-mail: the owner, the target themselves, or an
// employee who holds every right the target holds.
bool mayManage(Providers &providers, const EmployeeSchema &target);
// True when the signed-in user may change this flag of the target.
bool mayChangeFlag(Providers &providers, const EmployeeSchema &target, Flag flag);

// The employee of the app-wide cache (loaded for the current store when the
// cache is empty); null when the identifier names none.
QCoro::Task<std::shared_ptr<EmployeeSchema>> findEmployee(Providers &providers, QString employeeID);

enum class Save {
    Add,     // a new employee, no right granted
    Profile, // the employee form: the flags stay as they are now
    Rights,  // the permission screen: the flags as set
};
// Saves the record through a holder made for this save; the holder's
// {"status", "response"} answer.
QCoro::Task<QVariantMap> save(EmployeeSchema record, Save kind);

// A saved copy becomes the cached record (without its password or picked
// file) and the app-wide holder tells its listeners. A profile save keeps
// the cached flags: it wrote the ones it read, not the copy's.
void applySaved(Providers &providers, EmployeeSchema &cached, const EmployeeSchema &saved,
                Save kind);
// What the owner must know of a save that went through, shown before the
// form closes (an employee a restore brought back has no password on the
// service yet); none for a plain success.
std::optional<QString> noticeOf(const QVariantMap &result);

} // namespace employee_rights
