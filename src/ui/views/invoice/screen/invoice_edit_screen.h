#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Invoice Payment" until the screen itself is built.
class InvoiceEditScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    InvoiceEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                      QWidget *parent = nullptr);
};
