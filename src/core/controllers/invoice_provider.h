#pragma once

#include "controllers/change_notifier.h"

// Invoices of the store. Filled by the sales screens.
class InvoiceProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};
