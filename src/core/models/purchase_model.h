#pragma once

#include "helper/text_forms.h"
#include "models/record_access.h"
#include "schema/purchase_product_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Data access of stock purchases: a header in `purchases` and its lines in
// `purchase_products`, joined by `genID`. Reads ask the service first and fall
// back to the local tables; writes go to the service, then locally in one
// transaction with their queue entry. Keeps nothing between calls.
class PurchaseModel
{
public:
    using Rows = QList<QVariantMap>;
    using MaybeRows = std::optional<QList<QVariantMap>>;
    static constexpr int kPageSize = 100;

    // --- reads: the service's rows (possibly none), else the local rows;
    // absent when the service cannot answer and nothing is stored locally ---
    static QCoro::Task<MaybeRows> selectDB(QString storeID);
    static QCoro::Task<MaybeRows> selectByLimit(QString storeID, int offset);
    static QCoro::Task<MaybeRows> selectAllPurchases(QString storeID);
    // Where selectAllPurchases' rows come from, for reading them one at a time.
    static QCoro::Task<record_access::TableSource> allPurchasesSource(QString storeID);
    // Headers whose `dateRecord` lies in [from, to]; never absent.
    static QCoro::Task<Rows> selectPurchaseInterval(QString storeID, QString from, QString to);
    // The "total" and "due" of the same headers, what the ledger sums need:
    // locally each distinct pair once with its count "n"; the service's rows
    // come one per header (no "n").
    static QCoro::Task<Rows> selectPurchaseAmountsInterval(QString storeID, QString from,
                                                           QString to);
    // Headers whose invoice number contains the text ("%" and "_" act as wildcards).
    static QCoro::Task<MaybeRows> searchPurchase(QString storeID, QString text);
    // Headers naming the supplier, of any store held locally.
    static QCoro::Task<MaybeRows> selectBySupplierID(QString supplierID);
    static QCoro::Task<MaybeRows> selectPurchasedProductDB(QString storeID, QString genID);
    static QCoro::Task<MaybeRows> selectPurchasedProductLocalDB(QString storeID, QString genID);
    static QCoro::Task<MaybeRows> selectAllProductPurchases(QString storeID);
    // Where selectAllProductPurchases' rows come from, for reading them one at a time.
    static QCoro::Task<record_access::TableSource> allLinesSource(QString storeID);

    // --- rows as records ---
    // A listed header: the store asked for, `dateRecord` left out.
    static PurchaseProductSchema headerRecord(const QVariantMap &row, const QString &storeID);
    // A line of one purchase, without its `ppID`.
    static PurchaseProductSchema lineRecord(const QVariantMap &row);
    // A stored header as the replay sends it: its own store and `dateRecord`.
    static PurchaseProductSchema replayRecord(const QVariantMap &row);

    // --- writes ---
    struct Totals
    {
        Money total;      // quantity x cost price over the lines
        Money amountPaid; // amounts paid over the lines
    };
    // Checks every number of the lines and sums them. A decimal field that is
    // not a finite number fails with FormatError "Invalid double"; `available`
    // or `quantity` that is not a whole number, or a negative quantity, fails
    // with FormatError "Invalid whole number"; a price, tax or amount paid
    // below 0 with "Invalid amount"; a total beyond what money holds with
    // AmountError, as is a purchase whose total or amount paid plus its tax
    // is (its sheet shows those sums).
    static Totals checkLines(const QList<PurchaseProductSchema> &lines);

    // Records a purchase: posts it, then stores header, lines, the products'
    // prices and stock (each line's quantity added to the stored count) and the
    // queue entry (when the service did not take it) in one transaction. The
    // lines' amounts are sent and stored in their one text ("8" as "8.0").
    // `fileText`: the invoice image as base64 (empty when none); `imageFile`:
    // a picked file. Completes with the transaction's results.
    static QCoro::Task<QVariantList> insertDB(QString storeID, QString employeeID,
                                              QString supplierID, QString genID, QString invoiceID,
                                              QString date, QList<PurchaseProductSchema> lines,
                                              QString fileText, std::optional<QString> imageFile,
                                              QString note, Money total, Money amountPaid);
    // Changes a header; amountPaid becomes total minus due, stored in its one
    // text. The due is stored and sent as it is when in the plain decimal text
    // records keep ("12.3456789"), else in its one text (" 12 " as "12.0"). A
    // due above the total (a payment below 0) fails with
    // FormatError and changes nothing. "status" is true when the service
    // took it or a local row changed. A purchase (genID) whose delete is
    // queued here is neither stored nor sent: "status" false with "This
    // purchase was deleted on this device".
    static QCoro::Task<QVariantMap> updateDB(QString storeID, QString employeeID,
                                             QString purchaseID, QString genID, QString invoiceID,
                                             std::optional<QString> total, QString due,
                                             QString note, QString supplierID, QString date,
                                             std::optional<QString> fileText,
                                             std::optional<QString> imageFile);
    // Whether every product of the local lines still holds what the purchase
    // brought in (lines of one product summed; a product no longer stored passes).
    static QCoro::Task<bool> localStockCovers(QString storeID, QString genID);
    // Deletes a purchase and takes its stock back; the caller has checked the
    // stock first (localStockCovers). A product that would hold less than 0
    // fails the local change with DbError; true once the purchase is gone
    // locally.
    static QCoro::Task<bool> deleteDB(QString storeID, QString genID);
    // The row a restored record becomes (a restore of a backup file writes it
    // on its own connection, see DBHelper::replaceStoreRows).
    static QVariantMap restoreHeaderRow(const PurchaseProductSchema &header);
    static QVariantMap restoreLineRow(const PurchaseProductSchema &line);

    // --- replay of queued writes; true when nothing more needs sending ---
    static QCoro::Task<bool> syncData(QString action, QString dataID);
    static QCoro::Task<MaybeRows> syncGetPurchaseByID(QString dataID);
    static QCoro::Task<record_access::Sent> syncInsert(PurchaseProductSchema record);
    static QCoro::Task<record_access::Sent> syncUpdate(PurchaseProductSchema record);
    static QCoro::Task<bool> syncDelete(QString storeID, QString genID);
};
