#pragma once

#include "controllers/change_notifier.h"
#include "helper/db_helper.h"
#include "helper/text_forms.h"
#include "models/record_access.h"
#include "schema/product_schema.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

using ProductPtr = std::shared_ptr<ProductSchema>;
using ProductList = QList<ProductPtr>;

// The catalogue's shared state: the product pages loaded per category, all
// products, the alert list, the product count, and the point-of-sale cart.
//
// Records are shared: a tab, the cart step and the cache hold the same object,
// so a cart step changes what the card shows. Stock fields are whole numbers
// held as text: `oldItemsLeft` is the stock on hand when the sale began,
// `itemsSelected` the quantity in the cart, `itemsLeft` the difference. A
// missing number ("null", empty or absent) counts as 0 wherever it is read.
class ProductProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    // --- state ---
    const ProductList &cart() const { return m_cart; }
    // Category identifier -> the records loaded for it. No entry: not loaded
    // yet; an empty entry: a loaded category without products.
    const QMap<QString, ProductList> &productsByCategory() const { return m_productsByCategory; }
    // Whether the category's list holds its last product: a page read for it
    // came back short. Its length says nothing: local edits change it.
    bool isCategoryComplete(const QString &categoryID) const;
    const ProductList &allProducts() const { return m_allProducts; }
    const ProductList &alertProducts() const { return m_alertProducts; }
    // 0 means not known yet.
    qint64 productCount() const { return m_productCount; }
    Money totalPrice() const { return m_totalPrice; }
    Money amountPaid() const { return m_amountPaid; }
    // Set by the sale's final check: the whole total or the part paid.
    void setAmountPaid(Money amount) { m_amountPaid = amount; }
    bool isCleared() const { return m_isCleared; }

    // A purchase saved or deleted changes stock: the category pages, the alert
    // list and the count are read again. Listeners are told.
    void clearProductsByCategory();
    // A deleted invoice or a purchase changes stock: the pages, the product
    // picker's list, the alert list and the count are read again. Listeners are told.
    void clearAllProducts();
    // Sign-out: every cache and the cart go.
    void clearSession() override;

    // --- reads ---
    // Column maps (from the service or the local table) as records.
    static ProductList setProduct(const QList<QVariantMap> &rows);

    // The category's cached list; the first page is read once.
    QCoro::Task<ProductList> fetchProductsByCategory(QString storeID, QString categoryID);
    // The next page, appended to the category's list when it still has one.
    QCoro::Task<ProductList> fetchProductsByCategoryByLimit(QString storeID, QString categoryID,
                                                            int offset);
    QCoro::Task<ProductList> fetchAllProducts(QString storeID);
    // Not cached: new records, not the ones of the category lists.
    QCoro::Task<ProductList> search(QString storeID, QString text);
    // `ids`: identifiers joined by ", ".
    QCoro::Task<ProductList> selectWhereIn(QString storeID, QString ids);
    QCoro::Task<ProductList> fetchByIDsLocal(QString storeID, QString ids);
    // Fails with VantroError when there is no such product.
    QCoro::Task<ProductPtr> getProduct(QString productID, QString storeID);
    // The alert list, read once; `date` ("yyyy-MM-dd") is used only then.
    QCoro::Task<ProductList> selectExpiryProducts(QString storeID, QString date);
    // A known count is kept; 0 is asked again.
    QCoro::Task<std::optional<qint64>> getProductCount(QString storeID);
    // The rows as they are, for the backup.
    QCoro::Task<QList<QVariantMap>> selectAllProducts(QString storeID);
    // Where those rows come from, for reading them one at a time.
    QCoro::Task<record_access::TableSource> allProductsSource(QString storeID);

    // --- writes ---
    // A restore of a backup file replaced the store's products (or the
    // categories they are listed under): as clearAllProducts. A cart begun
    // before a restore of the products holds them as they were (names,
    // prices, pictures, stock): it is emptied, as a sale not made, and
    // nothing of it is written back.
    void forgetRestored() override;
    // How many carts a restore has emptied so far.
    int cartsEmptiedByRestore() const { return m_cartsEmptied; }
    // Gives the product a new identifier and stores it. {"status", "response"}.
    QCoro::Task<QVariantMap> insert(ProductPtr product, ProductProvider &productProvider);
    // `source`: "pos" for a sold product's write-back, else the category the
    // product had when the form opened it. {"status", "imageName", "response",
    // "itemsLeft"}. The product and the list's record take the count stored
    // (ProductModel::updateDB), not the one they held. `readAt`,
    // `storedPictures`: as ProductModel::updateDB.
    QCoro::Task<QVariantMap> update(ProductPtr product, ProductProvider &productProvider,
                                    QString source, std::optional<quint64> readAt = std::nullopt,
                                    bool storedPictures = false);
    // Copies the product's catalogue fields into the list's record of the same
    // identifier, or appends the product when the list has none.
    static void setUpdate(ProductList &list, const ProductPtr &product);
    // Removes the product; `productProvider`'s category list loses it when the
    // delete went through.
    QCoro::Task<> delete_(ProductSchema product, ProductProvider &productProvider);

    // --- cart ---
    // `quantity` is the product's new quantity in the cart. A quantity above the
    // stock on hand, or below 0, changes nothing. A stock figure that is not a
    // whole number, or a price that is not a number, fails with FormatError.
    void addToCart(qint64 quantity, const ProductPtr &product);
    void removeFromCart(qint64 quantity, const ProductPtr &product);
    // As typed on the card; text that is not a whole number fails with FormatError.
    void addToCart(const QString &quantity, const ProductPtr &product);
    void removeFromCart(const QString &quantity, const ProductPtr &product);
    // The price for this sale, kept by the cached record (not by the cart line
    // until its next step). A price that is not a number fails with FormatError.
    void changePrice(const QString &price, const QString &productID, const QString &categoryID);
    // Recomputes totalPrice exactly: {"totalPrice": double}. The double may
    // be a fils off near the top of money's range: totalPrice() is the amount.
    QVariantMap getSalesDetails();
    // Ends the sale once its invoice is recorded: writes the new stock of every
    // sold line (locally before it completes; the service as usual), then empties
    // the cart, sets the totals to 0 and isCleared. When a write fails the task
    // fails, and the lines not yet written stay in the cart.
    // `sold` (quantity by product identifier) names what the recorded invoice
    // holds when the cart may have changed since: only those quantities leave
    // the cart; other lines, and what a line holds beyond its sold quantity,
    // stay as a sale not recorded (the cart then is not emptied). Empty: the
    // whole cart was sold. `recorded`: the sale's lines as recorded.
    // `queued`: the sold products that had a change queued when the sale was
    // recorded (InvoiceSchema::queuedProducts); their writes carry the stored
    // pictures, which that change may have changed.
    // After a restore of the products since the cart began, no line of the
    // cart is written: each sold product (and any of `recorded` the cart no
    // longer holds) is written as stored now, the sale's stock included, and
    // the cart is emptied.
    QCoro::Task<> resetProducts(ProductProvider &productProvider, QHash<QString, qint64> sold = {},
                                ProductList recorded = {}, QStringList queued = {});
    // The stock write-back of a recorded sale whose cart is gone (its session
    // ended first): each line's product is written with its stock as stored
    // (the line's own figure for a product not held locally). The cart is not
    // touched. Fails, after every write has been tried, when one failed.
    QCoro::Task<> writeBackLines(ProductList lines);
    // The first card step after a sale.
    void setIsCleared();

private:
    // As writeBackLines; `heldOnly`: a product the device does not hold is
    // not written at all.
    QCoro::Task<> writeStored(ProductList lines, bool heldOnly);
    // The lines' products as stored, by identifier (products not held locally
    // are left out).
    static QCoro::Task<QHash<QString, ProductPtr>> storedRecords(ProductList lines);
    ProductPtr cachedRecord(const QString &categoryID, const QString &productID) const;
    // The price typed at the till for the cached record, when it differs from
    // the one the record was read with.
    std::optional<QString> tillPrice(const ProductPtr &cached) const;
    ProductPtr stepRecord(const ProductPtr &product) const;
    void applyStep(qint64 quantity, const ProductPtr &product, bool removing);
    // The cart's amount without the product's line; AmountError beyond what money holds.
    Money cartAmountWithout(const QString &productID);
    void forgetAlertsAndCount();

    ProductList m_cart;
    // The lines of the last sum of the cart's amount, and that sum.
    ProductList m_summedCart;
    Money m_cartSum;
    // The products' restore mark when the cart's first line was made.
    quint64 m_cartMark = 0;
    int m_cartsEmptied = 0;
    // Searched records that stood in for a product not cached, by identifier.
    QHash<QString, std::weak_ptr<ProductSchema>> m_standIns;
    // Cached records whose price was typed at the till, with the price they
    // were read with, by identifier: a sale writes such a price (see
    // tillPrice), and the stored one of any other product.
    struct TillPrice
    {
        std::weak_ptr<ProductSchema> record;
        QString read;
    };
    QHash<QString, TillPrice> m_pricedAtTill;
    QMap<QString, ProductList> m_productsByCategory;
    // Categories whose last page has been read (see isCategoryComplete).
    QSet<QString> m_completeCategories;
    ProductList m_allProducts;
    ProductList m_alertProducts;
    Money m_totalPrice;
    Money m_amountPaid;
    bool m_isCleared = false;
    qint64 m_productCount = 0;
};
