#include "views/invoice/screen/invoice_edit_screen.h"

InvoiceEditScreen::InvoiceEditScreen(Providers &providers, ChangeRoute changeRoute,
                                     QVariantMap routeData, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Invoice Payment"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
