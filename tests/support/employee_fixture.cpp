#include "employee_fixture.h"

#include "await.h"

#include "helper/db_helper.h"
#include "models/employee_model.h"
#include "models/record_access.h"

namespace vantro_test {

void storeEmployees(const QList<EmployeeSchema> &employees)
{
    DbBatch batch;
    for (const EmployeeSchema &e : employees)
        batch.insert(
            QStringLiteral("employees"),
            record_access::restoredRow(QStringLiteral("employees"), EmployeeModel::restoreRow(e)));
    await(DBHelper::transaction(batch));
}

} // namespace vantro_test
