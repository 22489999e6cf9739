#pragma once

#include "views/components/form_page.h"

#include <QCoro/QCoroTask>

// The sign-in page "login_form". Its argument "type" names the mode: exactly
// "store" signs the store owner in, anything else (or nothing) an employee.
// It closes once the user is signed in; the home page then shows the shell.
class LoginForm : public FormPage
{
    Q_OBJECT
public:
    LoginForm(Providers &providers, QVariantMap args = {}, QWidget *parent = nullptr);

    bool isOwnerMode() const { return m_ownerMode; }

protected:
    void submit() override;
    void applyTheme(const ThemeData &theme) override;

private:
    QCoro::Task<> loginAsStoreOwnwer();
    QCoro::Task<> loginAsEmployee();
    // Validates and reads the fields; false when a field failed.
    bool readFields(QString *email, QString *password);

    bool m_ownerMode;
    FormField *m_email;
    FormField *m_password;
    QPushButton *m_forgot;
};
