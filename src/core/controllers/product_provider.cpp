#include "controllers/product_provider.h"

#include "controllers/session_guard.h"
#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/restore_marks.h"
#include "helper/uuid.h"
#include "models/product_model.h"
#include "schema/record_map.h"

#include <QSet>

#include <cmath>
#include <exception>
#include <vector>

namespace {

const QString kPos = QStringLiteral("pos");
const QString kProducts = QStringLiteral("products");

// No stock, no price: the conversion writes "null" for an absent number.
bool isMissing(const std::optional<QString> &value)
{
    if (!value)
        return true;
    const QString text = value->trimmed();
    return text.isEmpty() || text == QLatin1String("null");
}

// A stock figure or quantity as a whole number; a missing one is 0.
qint64 wholeNumber(const std::optional<QString> &value, const QString &what)
{
    if (isMissing(value))
        return 0;
    const QString text = value->trimmed();
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.toDouble(&ok);
    // "5.0" is the text form some services give a whole number.
    if (ok && std::isfinite(real) && std::abs(real) < 9.0e15 && real == std::floor(real))
        return static_cast<qint64>(real);
    throw FormatError(QStringLiteral("%1 is not a whole number: \"%2\"").arg(what, *value));
}

// Text that must hold a number, read strictly (a typed price or quantity).
double typedNumber(const QString &text, const QString &what)
{
    bool ok = false;
    const double real = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(real) || std::abs(real) > 9.0e12)
        throw FormatError(QStringLiteral("%1 is not a number: \"%2\"").arg(what, text));
    return real;
}

// A typed quantity: a whole number, nothing else (an empty field is no quantity).
qint64 typedQuantity(const QString &text)
{
    const QString what = QStringLiteral("Quantity");
    if (isMissing(text))
        throw FormatError(QStringLiteral("%1 is not a whole number: \"%2\"").arg(what, text));
    return wholeNumber(text, what);
}

// A number as an exact amount, its range checked on its text: one a
// millionth beyond what money holds fails as no number, never clamped.
Money typedAmount(const QString &text, const QString &what)
{
    // A plain number money holds (every stored price) is read at once.
    try {
        return textform::decimalText(text.trimmed());
    } catch (const FormatError &) {
    }
    typedNumber(text, what);
    const std::optional<StoredAmount> amount = StoredAmount::read(text.trimmed());
    if (!amount || !amount->held())
        throw FormatError(QStringLiteral("%1 is not a number: \"%2\"").arg(what, text));
    return *amount->held();
}

// A price as an exact amount; a missing one is 0, text that is no number fails.
Money amount(const std::optional<QString> &value, const QString &what)
{
    if (isMissing(value))
        return {};
    return typedAmount(*value, what);
}

// A cart line's price times its quantity; a line of 0 or less counts nothing.
Money lineAmount(const ProductSchema &line)
{
    const qint64 quantity = wholeNumber(line.itemsSelected, QStringLiteral("Quantity"));
    return quantity > 0 ? amount(line.sellingPrice, QStringLiteral("Price")) * quantity : Money();
}

int indexOf(const ProductList &list, const QString &productID)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i)->productID.value_or(QString()) == productID)
            return i;
    }
    return -1;
}

void removeProduct(ProductList &list, const QString &productID)
{
    list.removeIf(
        [&](const ProductPtr &p) { return p->productID.value_or(QString()) == productID; });
}

// A cart line: a copy of the cached record's sale fields with the step's figures.
ProductPtr makeLine(const ProductSchema &record, std::optional<bool> url, qint64 quantity,
                    qint64 left)
{
    auto line = std::make_shared<ProductSchema>();
    line->productID = record.productID;
    line->productName = record.productName;
    line->image = record.image;
    line->imageTwo = record.imageTwo;
    line->imageThree = record.imageThree;
    line->imageFour = record.imageFour;
    line->costPrice = record.costPrice;
    line->sellingPrice = record.sellingPrice;
    line->categoryID = record.categoryID;
    line->alertQuantity = record.alertQuantity;
    line->barcode = record.barcode;
    line->tax = record.tax;
    line->unit = record.unit;
    line->description = record.description;
    line->storeID = record.storeID;
    line->employeeID = record.employeeID;
    line->oldItemsLeft = record.oldItemsLeft;
    line->expiryDate = record.expiryDate;
    line->createdAt = record.createdAt;
    line->updatedAt = record.updatedAt;
    line->url = url;
    line->itemsLeft = QString::number(left);
    line->itemsSelected = QString::number(quantity);
    return line;
}

ProductPtr toRecord(const QVariantMap &map)
{
    auto p = std::make_shared<ProductSchema>(ProductSchema::fromMap(map));
    // Invoice-line fields are not part of a catalogue product.
    p->genInvoiceID.reset();
    p->invoiceProductID.reset();
    p->invoiceID.reset();
    p->dateRecord.reset();
    // The figures are always present: one the row lacks reads as the text
    // form of a missing value. fromMap read the row once; it is not looked
    // up again (a search converts thousands of rows).
    for (std::optional<QString> *number : {&p->costPrice, &p->sellingPrice, &p->tax,
                                           &p->alertQuantity, &p->itemsLeft, &p->itemsSelected}) {
        if (!*number)
            *number = textform::of(QVariant());
    }
    // A loaded product starts a sale with both stock figures equal.
    p->oldItemsLeft = p->itemsLeft;
    if (!p->categoryName)
        p->categoryName = record_map::readText(map, QStringLiteral("category"));
    p->views = p->views.value_or(0);
    p->url = p->url.value_or(false);
    return p;
}

} // namespace

// --- state ---

bool ProductProvider::isCategoryComplete(const QString &categoryID) const
{
    // A list dropped and not read again is not complete, whatever was known of it.
    return m_productsByCategory.contains(categoryID) && m_completeCategories.contains(categoryID);
}

void ProductProvider::clearProductsByCategory()
{
    m_productsByCategory.clear();
    // Stock changed: the products needing attention are read again too.
    forgetAlertsAndCount();
    notifyListeners();
}

void ProductProvider::clearAllProducts()
{
    m_productsByCategory.clear();
    m_allProducts.clear();
    forgetAlertsAndCount();
    notifyListeners();
}

void ProductProvider::clearSession()
{
    m_productsByCategory.clear();
    m_allProducts.clear();
    m_alertProducts.clear();
    m_productCount = 0;
    m_cart.clear();
    m_summedCart.clear();
    m_standIns.clear();
    m_pricedAtTill.clear();
    m_totalPrice = Money();
    m_amountPaid = Money();
    m_isCleared = false;
    notifyListeners();
}

void ProductProvider::forgetAlertsAndCount()
{
    m_alertProducts.clear();
    m_productCount = 0;
}

// --- reads ---

ProductList ProductProvider::setProduct(const QList<QVariantMap> &rows)
{
    ProductList records;
    records.reserve(rows.size());
    for (const QVariantMap &row : rows)
        records.append(toRecord(row));
    return records;
}

QCoro::Task<ProductList> ProductProvider::fetchProductsByCategory(QString storeID,
                                                                  QString categoryID)
{
    if (!m_productsByCategory.contains(categoryID)) {
        const session_guard::Guard session = session_guard::take(this);
        const QList<QVariantMap> rows =
            co_await ProductModel::selectByCategoryDB(storeID, categoryID);
        if (!session)
            co_return ProductList{};
        m_productsByCategory.insert(categoryID, setProduct(rows));
        if (rows.size() < ProductModel::kPageSize)
            m_completeCategories.insert(categoryID);
        else
            m_completeCategories.remove(categoryID);
        notifyListeners();
    }
    co_return m_productsByCategory.value(categoryID);
}

QCoro::Task<ProductList>
ProductProvider::fetchProductsByCategoryByLimit(QString storeID, QString categoryID, int offset)
{
    const session_guard::Guard session = session_guard::take(this);
    const QList<QVariantMap> rows =
        co_await ProductModel::selectByCategoryByLimit(storeID, categoryID, offset);
    if (!session)
        co_return ProductList{};
    const ProductList page = setProduct(rows);
    // A list emptied while the page was read is loaded afresh from its first page.
    auto entry = m_productsByCategory.find(categoryID);
    if (entry != m_productsByCategory.end()) {
        entry->append(page);
        if (page.size() < ProductModel::kPageSize)
            m_completeCategories.insert(categoryID);
    }
    notifyListeners();
    co_return page;
}

// Members are returned as copies: QCoro 0.8 moves from an lvalue given to co_return.

QCoro::Task<ProductList> ProductProvider::fetchAllProducts(QString storeID)
{
    if (m_allProducts.isEmpty()) {
        const session_guard::Guard session = session_guard::take(this);
        const QList<QVariantMap> rows = co_await ProductModel::selectDB(storeID);
        if (!session)
            co_return ProductList{};
        m_allProducts = setProduct(rows);
    }
    co_return ProductList(m_allProducts);
}

QCoro::Task<ProductList> ProductProvider::search(QString storeID, QString text)
{
    const session_guard::Guard session = session_guard::take(this);
    const record_access::TableSource source =
        co_await ProductModel::searchSourceByName(storeID, text);
    ProductList found;
    if (source.serviceRows) {
        found = setProduct(*source.serviceRows);
    } else {
        // Each local row becomes its record as it is read, while it is still
        // in the cache, and is not kept: a search may read thousands, and
        // walking them again once all were read cost a third of the screen.
        co_await DBHelper::visitRows(source.sql, source.arguments,
                                     [&found](QVariantMap &row) { found.append(toRecord(row)); });
    }
    if (!session)
        co_return ProductList{};
    notifyListeners();
    co_return found;
}

QCoro::Task<ProductList> ProductProvider::selectWhereIn(QString storeID, QString ids)
{
    const QList<QVariantMap> rows = co_await ProductModel::selectWhereInDB(storeID, ids);
    co_return setProduct(rows);
}

QCoro::Task<ProductList> ProductProvider::fetchByIDsLocal(QString storeID, QString ids)
{
    const QList<QVariantMap> rows = co_await ProductModel::fetchByIDsLocal(storeID, ids);
    co_return setProduct(rows);
}

QCoro::Task<ProductPtr> ProductProvider::getProduct(QString productID, QString storeID)
{
    const QList<QVariantMap> rows = co_await ProductModel::selectByProductID(productID, storeID);
    if (rows.isEmpty())
        throw VantroError(QStringLiteral("Product not found"));
    co_return toRecord(rows.first());
}

QCoro::Task<ProductList> ProductProvider::selectExpiryProducts(QString storeID, QString date)
{
    if (m_alertProducts.isEmpty()) {
        const session_guard::Guard session = session_guard::take(this);
        const QList<QVariantMap> rows = co_await ProductModel::selectExpiryProducts(storeID, date);
        if (!session)
            co_return ProductList{};
        m_alertProducts = setProduct(rows);
    }
    co_return ProductList(m_alertProducts);
}

QCoro::Task<std::optional<qint64>> ProductProvider::getProductCount(QString storeID)
{
    if (m_productCount > 0)
        co_return m_productCount;
    const session_guard::Guard session = session_guard::take(this);
    const std::optional<qint64> count = co_await ProductModel::getProductCount(storeID);
    if (!session)
        co_return std::nullopt;
    if (count)
        m_productCount = *count;
    co_return count;
}

QCoro::Task<QList<QVariantMap>> ProductProvider::selectAllProducts(QString storeID)
{
    const QList<QVariantMap> rows = co_await ProductModel::selectDB(storeID);
    co_return rows;
}

QCoro::Task<record_access::TableSource> ProductProvider::allProductsSource(QString storeID)
{
    const record_access::TableSource source = co_await ProductModel::selectSource(storeID);
    co_return source;
}

// --- writes ---

void ProductProvider::forgetRestored()
{
    // A categories restore leaves the products, and the cart with them.
    if (!m_cart.isEmpty() && restore_marks::of(kProducts) != m_cartMark) {
        m_cart.clear();
        m_standIns.clear();
        m_totalPrice = Money();
        m_amountPaid = Money();
        m_isCleared = true;
        ++m_cartsEmptied;
    }
    clearAllProducts();
}

QCoro::Task<QVariantMap> ProductProvider::insert(ProductPtr product,
                                                 ProductProvider &productProvider)
{
    product->productID = UUID::getID();
    const ProductSchema record = *product;
    const QVariantMap result = co_await ProductModel::insertDB(record);

    // The form starts its next product from these.
    const QString zero = QStringLiteral("0");
    product->costPrice = zero;
    product->sellingPrice = zero;
    product->tax = zero;
    product->itemsLeft = zero;
    product->itemsSelected = zero;
    product->url = false;

    productProvider.m_productsByCategory.remove(record.categoryID.value_or(QString()));
    productProvider.m_allProducts.clear();
    productProvider.forgetAlertsAndCount();
    forgetAlertsAndCount();
    if (&productProvider != this)
        productProvider.notifyListeners();
    notifyListeners();
    co_return result;
}

QCoro::Task<QVariantMap> ProductProvider::update(ProductPtr product,
                                                 ProductProvider &productProvider, QString source,
                                                 std::optional<quint64> readAt, bool storedPictures)
{
    const ProductSchema record = *product;
    const session_guard::Guard session = session_guard::take(this);
    const QVariantMap result =
        co_await ProductModel::updateDB(record, source, readAt, storedPictures);
    // Stored; the caches it would have changed went with the session. One
    // not stored (deleted on this device) changes none.
    if (!session || !result.value(QStringLiteral("status")).toBool())
        co_return result;

    const QString imageName = result.value(QStringLiteral("imageName")).toString();
    if (!imageName.isEmpty()) {
        product->image = imageName;
        product->url = true;
    }
    // The count stored, which a move made since the caller read it has changed.
    if (const QVariant held = result.value(QStringLiteral("itemsLeft")); held.isValid())
        product->itemsLeft = product->oldItemsLeft = held.toString();
    const QString productID = product->productID.value_or(QString());
    const QString categoryID = product->categoryID.value_or(QString());
    if (!source.isEmpty() && source != categoryID) {
        auto former = productProvider.m_productsByCategory.find(source);
        if (former != productProvider.m_productsByCategory.end())
            removeProduct(*former, productID);
    }
    productProvider.forgetAlertsAndCount();
    forgetAlertsAndCount();

    if (source == kPos) {
        // Only a record already cached is brought in step: an entry is a run of
        // loaded pages, and a product appended to it would shift the next page.
        auto entry = productProvider.m_productsByCategory.find(categoryID);
        if (entry != productProvider.m_productsByCategory.end() && indexOf(*entry, productID) >= 0)
            setUpdate(*entry, product);
    } else if (productProvider.m_productsByCategory.contains(categoryID)) {
        // The edited product goes to the end of its category as now stored. A
        // category not loaded stays so: it is read in full when a tab asks for it.
        const ProductPtr fresh =
            co_await getProduct(productID, product->storeID.value_or(QString()));
        auto entry = productProvider.m_productsByCategory.find(categoryID);
        if (entry != productProvider.m_productsByCategory.end()) {
            removeProduct(*entry, productID);
            entry->append(fresh);
        }
    }
    if (&productProvider != this)
        productProvider.notifyListeners();
    notifyListeners();
    co_return result;
}

void ProductProvider::setUpdate(ProductList &list, const ProductPtr &product)
{
    const int index = indexOf(list, product->productID.value_or(QString()));
    if (index < 0) {
        list.append(product);
        return;
    }
    ProductSchema &target = *list[index];
    target.productID = product->productID;
    target.productName = product->productName;
    target.categoryID = product->categoryID;
    target.description = product->description;
    target.tax = product->tax;
    target.image = product->image;
    target.imageTwo = product->imageTwo;
    target.imageThree = product->imageThree;
    target.imageFour = product->imageFour;
    target.alertQuantity = product->alertQuantity;
    target.barcode = product->barcode;
    target.oldItemsLeft = product->oldItemsLeft;
    target.itemsLeft = product->itemsLeft;
    target.unit = product->unit;
    target.expiryDate = product->expiryDate;
    target.dateRecord = product->dateRecord;
    target.itemsSelected = QStringLiteral("0");
}

QCoro::Task<> ProductProvider::delete_(ProductSchema product, ProductProvider &productProvider)
{
    const QString productID = product.productID.value_or(QString());
    const bool deleted =
        co_await ProductModel::deleteDB(product.storeID.value_or(QString()), productID);
    if (deleted) {
        auto entry =
            productProvider.m_productsByCategory.find(product.categoryID.value_or(QString()));
        if (entry != productProvider.m_productsByCategory.end())
            removeProduct(*entry, productID);
    }
    forgetAlertsAndCount();
    notifyListeners();
}

// --- cart ---

ProductPtr ProductProvider::cachedRecord(const QString &categoryID, const QString &productID) const
{
    const auto entry = m_productsByCategory.constFind(categoryID);
    if (entry == m_productsByCategory.cend())
        return nullptr;
    const int index = indexOf(*entry, productID);
    return index < 0 ? nullptr : entry->at(index);
}

ProductPtr ProductProvider::stepRecord(const ProductPtr &product) const
{
    const ProductPtr cached = cachedRecord(product->categoryID.value_or(QString()),
                                           product->productID.value_or(QString()));
    return cached ? cached : product;
}

void ProductProvider::applyStep(qint64 quantity, const ProductPtr &product, bool removing)
{
    const ProductPtr record = stepRecord(product);
    // Everything is read (and may fail) before anything changes.
    const qint64 stock = wholeNumber(record->oldItemsLeft, QStringLiteral("Stock"));
    if (quantity < 0 || quantity > stock)
        return;
    // The cart's total with this line must stay within what money holds.
    const QString productID = product->productID.value_or(QString());
    const Money total = cartAmountWithout(productID) +
                        amount(record->sellingPrice, QStringLiteral("Price")) * quantity;

    const ProductPtr line = makeLine(*record, product->url, quantity, stock - quantity);
    record->itemsSelected = line->itemsSelected;
    record->itemsLeft = line->itemsLeft;
    if (record == product)
        m_standIns.insert(productID, product);

    const int index = indexOf(m_cart, productID);
    if (m_cart.isEmpty())
        m_cartMark = restore_marks::of(kProducts);
    if (index < 0)
        m_cart.append(line);
    else if (!removing || quantity != 0)
        m_cart[index] = line;
    else
        removeProduct(m_cart, productID);
    m_summedCart = m_cart;
    m_cartSum = total;
    notifyListeners();
}

Money ProductProvider::cartAmountWithout(const QString &productID)
{
    // The lines' figures were read strictly when each line was made, and a
    // line is replaced, never changed, when they change: the sum of the lines
    // last summed holds while the same lines stand.
    const auto quick = [](const ProductSchema &line) {
        const qint64 count = textform::toInt(line.itemsSelected.value_or(QString()));
        return count > 0 ? Money::parse(line.sellingPrice.value_or(QString())) * count : Money();
    };
    if (m_summedCart != m_cart) {
        Money sum;
        for (const ProductPtr &line : std::as_const(m_cart))
            sum += quick(*line);
        m_cartSum = sum;
        m_summedCart = m_cart;
    }
    const int index = indexOf(m_cart, productID);
    return index < 0 ? m_cartSum : m_cartSum - quick(*m_cart.at(index));
}

void ProductProvider::addToCart(qint64 quantity, const ProductPtr &product)
{
    applyStep(quantity, product, false);
}

void ProductProvider::removeFromCart(qint64 quantity, const ProductPtr &product)
{
    applyStep(quantity, product, true);
}

void ProductProvider::addToCart(const QString &quantity, const ProductPtr &product)
{
    addToCart(typedQuantity(quantity), product);
}

void ProductProvider::removeFromCart(const QString &quantity, const ProductPtr &product)
{
    removeFromCart(typedQuantity(quantity), product);
}

void ProductProvider::changePrice(const QString &price, const QString &productID,
                                  const QString &categoryID)
{
    const Money amount = typedAmount(price, QStringLiteral("Price"));
    // Kept to its last digit: near the top of money's range a double holds
    // no more than every other fils.
    const QString text = textform::numberForm(price).value_or(amount.text());
    const ProductPtr record = cachedRecord(categoryID, productID);
    if (!record)
        return;
    // The cart's total with its quantity at that price must stay within what
    // money holds, as a step checks it.
    (void)(cartAmountWithout(productID) +
           amount *
               qMax<qint64>(0, wholeNumber(record->itemsSelected, QStringLiteral("Quantity"))));
    // The price as read is kept once per record: one typed back to it is no change.
    TillPrice &typed = m_pricedAtTill[productID];
    if (typed.record.lock() != record)
        typed = {record, record->sellingPrice.value_or(QString())};
    record->sellingPrice = text;
    notifyListeners();
}

std::optional<QString> ProductProvider::tillPrice(const ProductPtr &cached) const
{
    const auto typed = m_pricedAtTill.constFind(cached->productID.value_or(QString()));
    if (typed == m_pricedAtTill.cend() || typed->record.lock() != cached)
        return std::nullopt;
    const QString price = cached->sellingPrice.value_or(QString());
    if (Money::parse(price) == Money::parse(typed->read))
        return std::nullopt;
    return price;
}

QVariantMap ProductProvider::getSalesDetails()
{
    Money total;
    for (const ProductPtr &line : std::as_const(m_cart))
        total += lineAmount(*line);
    m_totalPrice = total;
    return {{QStringLiteral("totalPrice"), total.toDouble()}};
}

QCoro::Task<QHash<QString, ProductPtr>> ProductProvider::storedRecords(ProductList lines)
{
    QHash<QString, QStringList> idsByStore;
    for (const ProductPtr &line : lines)
        idsByStore[line->storeID.value_or(QString())].append(line->productID.value_or(QString()));
    QHash<QString, ProductPtr> stored;
    for (auto it = idsByStore.cbegin(); it != idsByStore.cend(); ++it) {
        const QList<QVariantMap> rows =
            co_await ProductModel::fetchByIDsLocal(it.key(), it.value().join(QStringLiteral(", ")));
        for (const QVariantMap &row : rows)
            stored.insert(row.value(QStringLiteral("productID")).toString(), toRecord(row));
    }
    co_return stored;
}

QCoro::Task<> ProductProvider::resetProducts(ProductProvider &productProvider,
                                             QHash<QString, qint64> sold, ProductList recorded,
                                             QStringList queued)
{
    const bool wholeCart = sold.isEmpty();
    const session_guard::Guard session = session_guard::take(this);
    // Whether a restore replaced the products the cart holds is known once
    // the running one has ended (it may yet store nothing).
    if (DBHelper::restoreRunning())
        co_await DBHelper::restoreEnded();
    if (!session)
        co_return;
    // The lines (and the cached records) are the products as they were at
    // this mark. After a restore of the products they are not written: the
    // sold products are written as the restored rows store them (the sale's
    // stock included), and so is a sold product the cart no longer holds.
    const quint64 readAt = m_cartMark;
    const bool cartRestored = restore_marks::of(kProducts) != readAt;
    ProductList fromStored;
    QSet<QString> sellable; // the cart's products, when its lines may be written
    for (const ProductPtr &line : std::as_const(m_cart)) {
        const QString productID = line->productID.value_or(QString());
        if (!cartRestored) {
            sellable.insert(productID);
        } else if (wholeCart || sold.contains(productID)) {
            if (textform::toInt(line->itemsSelected.value_or(QString())) > 0)
                fromStored.append(line);
        }
    }
    for (const ProductPtr &line : std::as_const(recorded)) {
        const QString productID = line->productID.value_or(QString());
        if (!sellable.contains(productID) && indexOf(fromStored, productID) < 0)
            fromStored.append(line);
    }
    // Every sold line is written, whether or not its product is still cached:
    // the product as stored (an edit the till's records predate stays, and goes
    // with it), with the price typed at the till for the sale, else the
    // product as the catalogue holds it, else the line; with the line's new stock.
    ProductList soldLines;
    QList<QPair<ProductPtr, ProductPtr>> cachedAndSent; // each sold line's cached record, if any
    QList<qint64> keptQuantities; // what each sold line keeps in the cart beyond the sale
    std::vector<QCoro::Task<QVariantMap>> writes;
    const ProductList lines = cartRestored ? ProductList() : m_cart;
    // The recorded sale has lowered the stored stock already: that figure is
    // written and shown, so that a retry neither undoes nor repeats the sale.
    const QHash<QString, ProductPtr> stored = co_await storedRecords(lines);
    // Signed out meanwhile: nothing is written under the next session; the
    // caller keeps the write-back for its store.
    if (!session)
        co_return;
    for (const ProductPtr &line : lines) {
        const qint64 quantity = wholeNumber(line->itemsSelected, QStringLiteral("Quantity"));
        if (quantity <= 0)
            continue;
        const QString productID = line->productID.value_or(QString());
        if (!wholeCart && !sold.contains(productID))
            continue; // added after the sale was recorded: not part of it
        const qint64 kept = wholeCart ? 0 : qMax<qint64>(0, quantity - sold.value(productID));
        const ProductPtr held = stored.value(productID);
        if (held && !isMissing(held->itemsLeft))
            line->itemsLeft = held->itemsLeft;
        else if (kept > 0)
            line->itemsLeft =
                QString::number(wholeNumber(line->itemsLeft, QStringLiteral("Stock")) + kept);
        ProductPtr cached =
            productProvider.cachedRecord(line->categoryID.value_or(QString()), productID);
        for (auto it = productProvider.m_productsByCategory.cbegin();
             !cached && it != productProvider.m_productsByCategory.cend(); ++it) {
            const int index = indexOf(*it, productID);
            if (index >= 0)
                cached = it->at(index);
        }
        auto record = std::make_shared<ProductSchema>(held ? *held : cached ? *cached : *line);
        if (held && cached) {
            if (const std::optional<QString> price = productProvider.tillPrice(cached))
                record->sellingPrice = *price;
        }
        record->itemsLeft = line->itemsLeft;
        record->oldItemsLeft = line->itemsLeft;
        record->itemsSelected = QStringLiteral("0");
        soldLines.append(line);
        cachedAndSent.append({cached, record});
        keptQuantities.append(kept);
        // Started together: the sale waits for the slowest, not for their sum.
        writes.push_back(update(record, productProvider, kPos, readAt, queued.contains(productID)));
    }

    std::exception_ptr failure;
    QSet<QString> written;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const ProductPtr &line = soldLines.at(qsizetype(i));
        try {
            const QVariantMap result = co_await writes[i];
            if (!result.value(QStringLiteral("status")).toBool())
                throw DbError(result.value(QStringLiteral("response")).toString());
            const QString productID = line->productID.value_or(QString());
            written.insert(productID);
            // Signed out while the write waited: the cart and the records are
            // the next session's, and this sale's rest is not theirs.
            if (!session)
                continue;
            // A searched product that stood in for its cached record shows the new stock too.
            if (const ProductPtr standIn = m_standIns.value(productID).lock()) {
                standIn->oldItemsLeft = line->itemsLeft;
                standIn->itemsLeft = line->itemsLeft;
                standIn->itemsSelected = QStringLiteral("0");
            }
            // Its cached record too, should the product have moved to another
            // category since the till read it (the write brings in step only
            // the record of the category stored).
            if (const auto &[cached, sent] = cachedAndSent.at(qsizetype(i)); cached) {
                cached->oldItemsLeft = cached->itemsLeft = sent->itemsLeft;
                cached->itemsSelected = QStringLiteral("0");
            }
            productProvider.m_pricedAtTill.remove(productID);
            const int at = indexOf(m_cart, productID);
            const qint64 kept = keptQuantities.at(qsizetype(i));
            if (kept > 0 && at >= 0) {
                // The quantity added after the recording starts the next sale.
                const ProductPtr record = stepRecord(line);
                const qint64 stock = wholeNumber(line->itemsLeft, QStringLiteral("Stock"));
                record->oldItemsLeft = line->itemsLeft;
                const ProductPtr rest = makeLine(*record, line->url, kept, stock - kept);
                record->itemsSelected = rest->itemsSelected;
                record->itemsLeft = rest->itemsLeft;
                m_cart[at] = rest;
            } else {
                m_cart.removeAll(line);
            }
        } catch (const RestoredMeanwhileError &) {
            // Nothing was written over the restored product: it is written as
            // stored, and its line (read before) goes with the cart.
            fromStored.append(line);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (!fromStored.isEmpty()) {
        try {
            co_await writeStored(fromStored, true);
            for (const ProductPtr &line : std::as_const(fromStored)) {
                written.insert(line->productID.value_or(QString()));
                if (session)
                    m_cart.removeAll(line);
            }
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    // A cart read before a restore is not sold on.
    if (session && cartRestored && !m_cart.isEmpty())
        m_cart.clear();
    // The cart and the caches below are the next session's now.
    if (!session && failure)
        std::rethrow_exception(failure);
    if (!session)
        co_return;
    if (failure) {
        // The lines not written stay for another try; the written ones are done.
        notifyListeners();
        std::rethrow_exception(failure);
    }

    // A line of 0 sells nothing and goes with the sale.
    m_cart.removeIf([](const ProductPtr &line) {
        return textform::toInt(line->itemsSelected.value_or(QString())) <= 0;
    });
    // Products not sold start the next sale from the stock they had; those
    // still in the cart (a sale not recorded) keep their place in it.
    QSet<QString> inCart;
    for (const ProductPtr &line : std::as_const(m_cart))
        inCart.insert(line->productID.value_or(QString()));
    for (ProductList &entry : productProvider.m_productsByCategory) {
        for (const ProductPtr &record : std::as_const(entry)) {
            const QString productID = record->productID.value_or(QString());
            if (written.contains(productID) || inCart.contains(productID))
                continue;
            record->itemsLeft = record->oldItemsLeft;
            record->itemsSelected = QStringLiteral("0");
        }
    }
    // A cart still holding lines goes on as the next sale (its total is read
    // again by the next getSalesDetails).
    m_amountPaid = Money();
    if (m_cart.isEmpty()) {
        m_standIns.clear();
        m_totalPrice = Money();
        m_isCleared = true;
    }
    notifyListeners();
}

QCoro::Task<> ProductProvider::writeBackLines(ProductList lines)
{
    co_await writeStored(std::move(lines), false);
}

QCoro::Task<> ProductProvider::writeStored(ProductList lines, bool heldOnly)
{
    // A restore that overtakes a write leaves its rows: they are read and
    // written again, a few times at most.
    constexpr int kTries = 3;
    for (int attempt = 1;; ++attempt) {
        // The product as stored now (the sale lowered its stock there already),
        // so that nothing changed since the sale is written over; read after a
        // running restore.
        if (DBHelper::restoreRunning())
            co_await DBHelper::restoreEnded();
        const quint64 readAt = restore_marks::of(kProducts);
        const QHash<QString, ProductPtr> stored = co_await storedRecords(lines);
        ProductList sent;
        std::vector<QCoro::Task<QVariantMap>> writes;
        for (const ProductPtr &line : std::as_const(lines)) {
            const ProductPtr held = stored.value(line->productID.value_or(QString()));
            if (!held && heldOnly)
                continue; // the restore left no such product: nothing to write
            auto record = std::make_shared<ProductSchema>(held ? *held : *line);
            record->oldItemsLeft = record->itemsLeft;
            record->itemsSelected = QStringLiteral("0");
            sent.append(line);
            // The caches were read after the sale was stored: they are right already.
            writes.push_back(ProductModel::updateDB(*record, kPos, readAt));
        }
        std::exception_ptr failure;
        ProductList overtaken;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            try {
                const QVariantMap result = co_await writes[i];
                // A product deleted on this device meanwhile has no stock to write.
                if (!result.value(QStringLiteral("status")).toBool() &&
                    result.value(QStringLiteral("response")) != ProductModel::kDeletedHere)
                    throw DbError(result.value(QStringLiteral("response")).toString());
            } catch (const RestoredMeanwhileError &) {
                if (attempt >= kTries && !failure)
                    failure = std::current_exception();
                overtaken.append(sent.at(qsizetype(i)));
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
        if (overtaken.isEmpty())
            co_return;
        lines = overtaken;
    }
}

void ProductProvider::setIsCleared()
{
    m_isCleared = false;
    notifyListeners();
}
