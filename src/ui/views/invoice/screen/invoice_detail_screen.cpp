#include "views/invoice/screen/invoice_detail_screen.h"

InvoiceDetailScreen::InvoiceDetailScreen(Providers &providers, ChangeRoute changeRoute,
                                         QVariantMap routeData, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Invoice Details"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
