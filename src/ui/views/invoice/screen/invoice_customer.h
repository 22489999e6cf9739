#pragma once

#include "models/invoice_model.h"

#include <QCoro/QCoroTask>

class Providers;

namespace invoice_customer {

// The current record of the invoice's customer, whose debt a later payment
// lowers: the customer list's own record when it is loaded (so the list
// shows the new debt), else the stored row; none for a walk-in sale or a
// customer this device does not hold.
QCoro::Task<CustomerPtr> recordOf(Providers &providers, InvoicePtr invoice);

} // namespace invoice_customer
