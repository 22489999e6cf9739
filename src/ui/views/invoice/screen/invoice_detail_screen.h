#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Invoice Details" until the screen itself is built.
class InvoiceDetailScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    InvoiceDetailScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                        QWidget *parent = nullptr);
};
