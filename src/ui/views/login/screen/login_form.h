#pragma once

#include "views/components/placeholder_form.h"

// The sign-in page "login_form" until the form itself is built. Its argument
// "type" names the mode: exactly "store" signs the owner in, anything else an employee.
class LoginForm : public PlaceholderForm
{
    Q_OBJECT
public:
    LoginForm(Providers &providers, QVariantMap args = {}, QWidget *parent = nullptr);
};
