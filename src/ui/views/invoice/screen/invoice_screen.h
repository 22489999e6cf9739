#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Invoices" until the screen itself is built.
class InvoiceScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    InvoiceScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
