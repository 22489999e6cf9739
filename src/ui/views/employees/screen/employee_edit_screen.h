#pragma once

#include "schema/employee_schema.h"
#include "views/components/profile_form.h"

#include "widget/image_chooser.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class MyImagePicker;
class QComboBox;

// "/employee_edit_screen": adds an employee (no route data) or edits the one
// named by {"employeeID": id}. The form edits a copy; the cached record
// takes the saved values only after a successful save.
class EmployeeEditScreen : public ProfileForm
{
    Q_OBJECT
public:
    EmployeeEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                       QWidget *parent = nullptr);

    bool isEditing() const { return !m_employeeID.isEmpty(); }
    // The edited copy.
    const EmployeeSchema &record() const { return m_record; }
    // True when the form shows (and sends) a password.
    bool hasPasswordPanel() const { return m_password != nullptr; }
    // True once the employee to edit has been looked up (at once when adding).
    bool isReady() const { return m_ready; }

protected:
    void submit() override;

private:
    void buildForm();
    QCoro::Task<> getEmployee();
    void showRecord();
    QCoro::Task<> downloadPhoto(QString url);
    QCoro::Task<> pickPhoto(ImageChooser::Source source);
    void takePhoto(const QByteArray &bytes);
    QCoro::Task<> submitForm();

    QString m_employeeID;
    std::shared_ptr<EmployeeSchema> m_cached; // the record of the app-wide cache
    EmployeeSchema m_record;
    std::optional<QByteArray> m_photoBytes;
    std::optional<QByteArray> m_pickedPhoto; // picked in this form: uploaded with the save
    bool m_ready = false;

    MyImagePicker *m_photo = nullptr;
    FormField *m_name = nullptr;
    FormField *m_mobile = nullptr;
    FormField *m_email = nullptr;
    FormField *m_address = nullptr;
    QComboBox *m_gender = nullptr;
    FormField *m_password = nullptr;
};
