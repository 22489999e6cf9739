#include "helper/db_indexes.h"

namespace db_schema {

QStringList indexStatements()
{
    return {
        // Category pages and the per-store count.
        QStringLiteral("CREATE INDEX IF NOT EXISTS products_store_category "
                       "ON products (storeID, categoryID)"),
        // Name search scans this small index instead of the rows with their images.
        QStringLiteral("CREATE INDEX IF NOT EXISTS products_store_name "
                       "ON products (storeID, productName)"),
        // The expiry list: products expiring before a day ...
        QStringLiteral("CREATE INDEX IF NOT EXISTS products_store_expiry "
                       "ON products (storeID, expiryDate)"),
        // ... or at or below their alert quantity. The product reads use this
        // exact expression, so that the index serves them.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS products_store_stock "
            "ON products (storeID, (COALESCE(itemsLeft, 0) - COALESCE(alertQuantity, 0)))"),
        // Invoice pages of a store in the order stored, and the lines of a page.
        QStringLiteral("CREATE INDEX IF NOT EXISTS invoices_store ON invoices (storeID)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS invoice_products_invoice "
                       "ON invoice_products (invoiceID)"),
        // Purchases: the ledgers' day ranges, a purchase's header and lines by
        // its group identifier, the supplier check before a delete.
        QStringLiteral("CREATE INDEX IF NOT EXISTS purchases_store_day "
                       "ON purchases (storeID, dateRecord)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS purchases_gen ON purchases (genID)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS purchases_supplier ON purchases (supplierID)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS purchase_products_store_gen "
                       "ON purchase_products (storeID, genID)"),
    };
}

} // namespace db_schema
