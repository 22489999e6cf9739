#include "views/invoice/screen/invoice_screen.h"

InvoiceScreen::InvoiceScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Invoices"), std::move(changeRoute), {}, parent)
{
}
