/*
 * Registers the product, category, unit and supplier routes on a ServiceDouble. Categories, units
 * and suppliers come entirely from double_records::addListAndWrites, each driven by a Kind that
 * names its table and id field. Products reuse their Kind's add, update and remove, and get extra
 * read routes written here. Every read goes through rowsOf and storeOf, which limit rows to the
 * caller's store. Some product answers also carry the category name taken from
 * records["categories"].
 */
#include "double_records.h"

#include "helper/text_forms.h"

#include <optional>

// Products, categories and units: records kept in records["products"],
// records["categories"] and records["units"] (see double_records.h).
namespace {

using Request = ServiceDouble::Request;
using double_records::Kind;
using double_records::rowsOf;
using double_records::storeOf;

// These are the image field pairs that the product Kind passes to double_records. Categories have
// one pair, and units and suppliers have none.
const QList<QPair<QString, QString>> kProductImages{
    {QStringLiteral("imageFile"), QStringLiteral("image")},
    {QStringLiteral("imageFileTwo"), QStringLiteral("imageTwo")},
    {QStringLiteral("imageFileThree"), QStringLiteral("imageThree")},
    {QStringLiteral("imageFileFour"), QStringLiteral("imageFour")}};
const QList<QPair<QString, QString>> kCategoryImage{
    {QStringLiteral("imageFile"), QStringLiteral("image")}};

const Kind kProducts{QStringLiteral("products"), QStringLiteral("productID"),
                     QStringLiteral("Product"), kProductImages};
const Kind kCategories{QStringLiteral("categories"), QStringLiteral("categoryID"),
                       QStringLiteral("Category"), kCategoryImage};
const Kind kUnits{QStringLiteral("units"), QStringLiteral("unitID"), QStringLiteral("Unit"), {}};
const Kind kSuppliers{
    QStringLiteral("suppliers"), QStringLiteral("supplierID"), QStringLiteral("Supplier"), {}};

QVariantMap withCategoryName(ServiceDouble &service, QVariantMap product)
{
    const QString categoryID = product.value(QStringLiteral("categoryID")).toString();
    const auto &categories = service.records[QStringLiteral("categories")];
    // A product whose categoryID is not in the categories table comes back unchanged, without a
    // "category" field.
    if (categories.contains(categoryID))
        product.insert(QStringLiteral("category"),
                       categories.value(categoryID).value(QStringLiteral("category")));
    return product;
}

bool isAlert(const QVariantMap &product, const QString &date)
{
    const QString expiry = product.value(QStringLiteral("expiryDate")).toString();
    // Dates are compared as text, so for example "2024-01-31" counts as before "2024-02-01". A
    // product with no expiry date skips this test.
    if (!expiry.isEmpty() && expiry < date)
        return true;
    // Otherwise a product is an alert when the items left are at or below the alert quantity. For
    // example, 3 left with an alert quantity of 5 is an alert, and so is 5 left with 5.
    return Money::parse(product.value(QStringLiteral("itemsLeft"))) <=
           Money::parse(product.value(QStringLiteral("alertQuantity")));
}

void addProductEndpoints(ServiceDouble &service)
{
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    service.on(get, QStringLiteral("product/store/all"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   return ServiceDouble::ok(rowsOf(s, kProducts.table, storeOf(s, r)));
               });
    service.on(get, QStringLiteral("product"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   QVariantList found;
                   const QVariantMap row = s.records[kProducts.table].value(params.value(0));
                   // An unknown id gives an empty map, and a product of another store is left out
                   // as well. The answer is a list holding zero or one rows.
                   if (!row.isEmpty() && row.value(QStringLiteral("storeID")) == storeOf(s, r))
                       found.append(row);
                   return ServiceDouble::ok(found);
               });
    // Pages of 100 from an offset, or "one" for at most one product.
    service.on(get, QStringLiteral("product/category"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   // The route takes two segments: the category id, then either an offset or
                   // "one".
                   if (params.size() != 2)
                       return ServiceDouble::refused(QStringLiteral("Bad request"));
                   const bool one = params.at(1) == QLatin1String("one");
                   // ok starts true for "one" because toInt is not called in that case. A
                   // non-numeric or negative offset is refused.
                   bool ok = one;
                   const int offset = one ? 0 : params.at(1).toInt(&ok);
                   if (!ok || offset < 0)
                       return ServiceDouble::refused(QStringLiteral("Bad offset"));
                   const int limit = one ? 1 : 100;
                   QVariantList page;
                   int index = 0;
                   for (const QVariant &row : rowsOf(s, kProducts.table, storeOf(s, r))) {
                       const QVariantMap product = row.toMap();
                       if (product.value(QStringLiteral("categoryID")).toString() != params.at(0))
                           continue;
                       // index counts only the products in this category. With 250 such products,
                       // offset 200 answers the last 50. After the page is full, the loop keeps
                       // going but adds nothing more.
                       if (index++ >= offset && page.size() < limit)
                           page.append(withCategoryName(s, product));
                   }
                   return ServiceDouble::ok(page);
               });
    service.on(get, QStringLiteral("product/count"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   // The count covers all of the store's products, whatever their category.
                   return ServiceDouble::ok(int(rowsOf(s, kProducts.table, storeOf(s, r)).size()));
               });
    service.on(get, QStringLiteral("product/ids"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   // Ids arrive joined by "___" in a single segment, so "P1___P2" looks up two
                   // products. Ids that are not found are simply left out.
                   const QStringList ids = params.value(0).split(QStringLiteral("___"));
                   QVariantList found;
                   for (const QVariant &row : rowsOf(s, kProducts.table, storeOf(s, r))) {
                       if (ids.contains(row.toMap().value(QStringLiteral("productID")).toString()))
                           found.append(row);
                   }
                   return ServiceDouble::ok(found);
               });
    service.on(get, QStringLiteral("product/name"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   QVariantList found;
                   for (const QVariant &row : rowsOf(s, kProducts.table, storeOf(s, r))) {
                       // The match is a case-insensitive substring test, so an empty search term
                       // matches every product of the store.
                       if (row.toMap()
                               .value(QStringLiteral("productName"))
                               .toString()
                               .contains(params.value(0), Qt::CaseInsensitive))
                           found.append(row);
                   }
                   return ServiceDouble::ok(found);
               });
    service.on(get, QStringLiteral("product/expired"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   QVariantList found;
                   for (const QVariant &row : rowsOf(s, kProducts.table, storeOf(s, r))) {
                       // The segment is the date that expiry dates are compared against. Rows that
                       // match also gain their category name.
                       if (isAlert(row.toMap(), params.value(0)))
                           found.append(withCategoryName(s, row.toMap()));
                   }
                   return ServiceDouble::ok(found);
               });
    // One handler serves both add paths, so both behave the same.
    const auto add = [](ServiceDouble &s, const Request &r, const QStringList &) {
        return kProducts.add(s, r);
    };
    service.on(post, QStringLiteral("product/add"), add);
    service.on(post, QStringLiteral("add_product"), add);
    service.on(post, QStringLiteral("update_product"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   return kProducts.update(s, r);
               });
    service.on(post, QStringLiteral("product/delete"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   return kProducts.remove(s, r);
               });
}

} // namespace

void addSupplierEndpoints(ServiceDouble &service)
{
    // Suppliers are registered on their own and are not part of addCatalogueEndpoints.
    double_records::addListAndWrites(service, kSuppliers, QStringLiteral("select_store_suppliers"),
                                     QStringLiteral("add_supplier"),
                                     QStringLiteral("update_supplier"),
                                     QStringLiteral("delete_supplier"));
}

void addCatalogueEndpoints(ServiceDouble &service)
{
    addProductEndpoints(service);
    double_records::addListAndWrites(
        service, kCategories, QStringLiteral("select_store_categories"),
        QStringLiteral("add_category"), QStringLiteral("update_category"),
        QStringLiteral("delete_category"));
    double_records::addListAndWrites(service, kUnits, QStringLiteral("select_store_units"),
                                     QStringLiteral("add_unit"), QStringLiteral("update_unit"),
                                     QStringLiteral("delete_unit"));
}
