#include "views/register/screen/store_registration_form.h"

StoreRegistrationForm::StoreRegistrationForm(Providers &providers, QVariantMap args,
                                             QWidget *parent)
    : PlaceholderForm(providers, QStringLiteral("Store registration"), args, parent)
{
}
