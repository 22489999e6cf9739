#pragma once

#include "schema/employee_schema.h"

#include <QList>

namespace vantro_test {

// Writes the employees to the local table as a restore of a backup file
// stores them: a plain password as its stored form, a stored form as it is.
void storeEmployees(const QList<EmployeeSchema> &employees);

} // namespace vantro_test
