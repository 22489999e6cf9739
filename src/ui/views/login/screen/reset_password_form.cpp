#include "views/login/screen/reset_password_form.h"

ResetPasswordForm::ResetPasswordForm(Providers &providers, QVariantMap args, QWidget *parent)
    : PlaceholderForm(providers, QStringLiteral("Enter reset code"), args, parent)
{
}
