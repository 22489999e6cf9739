#pragma once

#include "schema/employee_schema.h"
#include "views/components/profile_form.h"

#include <QCoro/QCoroTask>

#include <memory>

class QCheckBox;

// "/employee_permission_screen" with {"employeeID": id}: the nine permission
// flags of one employee. The ticks change a copy; "Set permission" saves it,
// and only then do the cache and every permission check follow.
class EmployeePermissionScreen : public ProfileForm
{
    Q_OBJECT
public:
    EmployeePermissionScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                             QWidget *parent = nullptr);

    const EmployeeSchema &record() const { return m_record; }
    bool isReady() const { return m_ready; }

protected:
    void submit() override;

private:
    QCoro::Task<> getEmployee();
    QCoro::Task<> downloadPhoto(QString url);
    void toggled(int row, bool on);
    void showFlags();
    QCoro::Task<> submitForm();

    QString m_employeeID;
    std::shared_ptr<EmployeeSchema> m_cached;
    EmployeeSchema m_record;
    QList<QCheckBox *> m_boxes;
    bool m_ready = false;
};
