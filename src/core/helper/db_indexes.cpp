#include "helper/db_indexes.h"

namespace db_schema {

namespace {

QStringList productNameTrigramStatements()
{
    const QString fts = QString::fromLatin1(kProductNameTrigrams);
    return {
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 "
                       "USING fts5(productName, tokenize = 'trigram')")
            .arg(fts),
        // Rows follow their product by rowid. An update trigger on the name
        // alone: stock and price writes, the busiest ones, leave the index be.
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS products_name_insert AFTER INSERT ON products "
                       "BEGIN INSERT INTO %1 (rowid, productName) "
                       "VALUES (new.rowid, new.productName); END")
            .arg(fts),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS products_name_delete AFTER DELETE ON products "
                       "BEGIN DELETE FROM %1 WHERE rowid = old.rowid; END")
            .arg(fts),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS products_name_update "
                       "AFTER UPDATE OF productName ON products "
                       "BEGIN DELETE FROM %1 WHERE rowid = old.rowid; "
                       "INSERT INTO %1 (rowid, productName) VALUES (new.rowid, new.productName); "
                       "END")
            .arg(fts),
        // A file made before the index existed: an empty index next to
        // products is filled once, in one statement. Afterwards the triggers
        // keep at least one row in it whenever products has one.
        QStringLiteral(
            "INSERT INTO %1 (rowid, productName) SELECT rowid, productName FROM products "
            "WHERE NOT EXISTS (SELECT 1 FROM %1)")
            .arg(fts),
    };
}

} // namespace

QStringList indexStatements()
{
    QStringList statements{
        // One row per store: a restore or a sign-in replaces the store's row.
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS stores_store ON stores (storeID)"),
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
        // Sales figures of a range of days: the store's invoices and lines by day.
        QStringLiteral("CREATE INDEX IF NOT EXISTS invoices_store_day "
                       "ON invoices (storeID, dateRecord)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS invoice_products_store_day "
                       "ON invoice_products (storeID, dateRecord)"),
        // Purchases: the ledgers' day ranges, a purchase's header and lines by
        // its group identifier, the supplier check before a delete.
        QStringLiteral("CREATE INDEX IF NOT EXISTS purchases_store_day "
                       "ON purchases (storeID, dateRecord)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS purchases_gen ON purchases (genID)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS purchases_supplier ON purchases (supplierID)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS purchase_products_store_gen "
                       "ON purchase_products (storeID, genID)"),
        // The queue's entries of a record: every write merges its entry with
        // the one already queued for that record.
        QStringLiteral("CREATE INDEX IF NOT EXISTS sync_history_data ON sync_history (dataID)"),
    };
    statements += productNameTrigramStatements();
    return statements;
}

std::optional<QString> trigramQuery(const QString &text)
{
    // The tokenizer counts Unicode characters, not UTF-16 units.
    if (text.toUcs4().size() < 3)
        return std::nullopt;
    // One FTS5 string: only its own quote needs doubling.
    QString phrase = text;
    phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + phrase + QLatin1Char('"');
}

QStringList compactAfterReplacing(const QString &table)
{
    if (table != QLatin1String("products"))
        return {};
    // One piece without the deleted entries: a selective search reads a few
    // pages again.
    const QString fts = QString::fromLatin1(kProductNameTrigrams);
    return {QStringLiteral("INSERT INTO %1 (%1) VALUES ('optimize')").arg(fts)};
}

} // namespace db_schema
