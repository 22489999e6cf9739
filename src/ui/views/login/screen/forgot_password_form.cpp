#include "views/login/screen/forgot_password_form.h"

ForgotPasswordForm::ForgotPasswordForm(Providers &providers, QVariantMap args, QWidget *parent)
    : PlaceholderForm(providers, QStringLiteral("Enter email address"), args, parent)
{
}
