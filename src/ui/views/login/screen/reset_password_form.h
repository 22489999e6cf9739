#pragma once

#include "views/components/placeholder_form.h"

// The page "reset_password_form" until the form itself is built.
class ResetPasswordForm : public PlaceholderForm
{
    Q_OBJECT
public:
    ResetPasswordForm(Providers &providers, QVariantMap args = {}, QWidget *parent = nullptr);
};
