#pragma once

#include "views/components/placeholder_form.h"

// The page "store_registration_form" until the form itself is built.
class StoreRegistrationForm : public PlaceholderForm
{
    Q_OBJECT
public:
    StoreRegistrationForm(Providers &providers, QVariantMap args = {}, QWidget *parent = nullptr);
};
