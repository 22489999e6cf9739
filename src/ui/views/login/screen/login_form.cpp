#include "views/login/screen/login_form.h"

LoginForm::LoginForm(Providers &providers, QVariantMap args, QWidget *parent)
    : PlaceholderForm(providers,
                      args.value(QStringLiteral("type")).toString() == QLatin1String("store")
                          ? QStringLiteral("Login as Owner")
                          : QStringLiteral("Login as Employee"),
                      args, parent)
{
}
