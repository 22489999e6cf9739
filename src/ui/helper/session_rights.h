#pragma once

#include <QCoro/QCoroTask>

class Providers;

// The signed-in employee's rights as the owner last set them.
namespace session_rights {

// Reads the rights of the signed-in employee (and of the cached colleagues)
// again, so that a right revoked elsewhere stops working: the staff and
// store screens do it as they open and before their permission checks.
// Nothing for the owner, who may do everything.
QCoro::Task<> readAgain(Providers &providers);

} // namespace session_rights
