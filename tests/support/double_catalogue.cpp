#include "service_double.h"
#include "double_records.h"

#include "helper/text_forms.h"

#include <optional>

// Products, categories and units: records kept in records["products"],
// records["categories"] and records["units"], keyed by identifier. Reads
// serve the store that the token belongs to; pictures sent as file parts are
// kept as addresses on an image host, as the real service does.
// A test makes one write path refuse with its own message through
// records["refusals"][path]["message"].
namespace {

using Request = ServiceDouble::Request;
using namespace double_records;

QVariantMap withImageName(QVariantMap answer, const QString &imageName)
{
    answer.insert(QStringLiteral("imageName"), imageName);
    return answer;
}

const QList<QPair<QString, QString>> kProductImages{
    {QStringLiteral("imageFile"), QStringLiteral("image")},
    {QStringLiteral("imageFileTwo"), QStringLiteral("imageTwo")},
    {QStringLiteral("imageFileThree"), QStringLiteral("imageThree")},
    {QStringLiteral("imageFileFour"), QStringLiteral("imageFour")}};
const QList<QPair<QString, QString>> kCategoryImage{
    {QStringLiteral("imageFile"), QStringLiteral("image")}};

// Add, update and delete of one kind of record, the service's way.
struct Kind
{
    QString table;
    QString idKey;
    QString label; // "Product", "Category", "Unit"
    QList<QPair<QString, QString>> images;

    QVariantMap add(ServiceDouble &service, const Request &request) const
    {
        if (const auto refusal = scriptedRefusal(service, request))
            return *refusal;
        const QString id = request.form.value(idKey).toString();
        if (id.isEmpty())
            return ServiceDouble::refused(QStringLiteral("%1 identifier missing").arg(idKey));
        if (service.records[table].contains(id))
            return ServiceDouble::refused(QStringLiteral("%1 already exists").arg(label));
        QVariantMap record;
        const QString imageName = applyForm(record, request, images);
        service.records[table].insert(id, record);
        return withImageName(ServiceDouble::ok(record), imageName);
    }

    // The record named by the identifier and store fields, or nullptr.
    QVariantMap *find(ServiceDouble &service, const Request &request) const
    {
        const QString id = request.form.value(idKey).toString();
        auto &rows = service.records[table];
        auto it = rows.find(id);
        if (it == rows.end() || it->value(QStringLiteral("storeID")).toString() !=
                                    request.form.value(QStringLiteral("storeID")).toString())
            return nullptr;
        return &*it;
    }

    QVariantMap update(ServiceDouble &service, const Request &request) const
    {
        if (const auto refusal = scriptedRefusal(service, request))
            return *refusal;
        QVariantMap *record = find(service, request);
        if (!record)
            return ServiceDouble::refused(QStringLiteral("%1 not found").arg(label));
        const QString imageName = applyForm(*record, request, images);
        return withImageName(ServiceDouble::ok(*record), imageName);
    }

    QVariantMap remove(ServiceDouble &service, const Request &request) const
    {
        if (const auto refusal = scriptedRefusal(service, request))
            return *refusal;
        if (!find(service, request))
            return ServiceDouble::refused(QStringLiteral("%1 not found").arg(label));
        service.records[table].remove(request.form.value(idKey).toString());
        return ServiceDouble::ok();
    }
};

const Kind kProducts{QStringLiteral("products"), QStringLiteral("productID"),
                     QStringLiteral("Product"), kProductImages};
const Kind kCategories{QStringLiteral("categories"), QStringLiteral("categoryID"),
                       QStringLiteral("Category"), kCategoryImage};
const Kind kSuppliers{QStringLiteral("suppliers"), QStringLiteral("supplierID"),
                      QStringLiteral("Supplier"), {}};
const Kind kUnits{QStringLiteral("units"), QStringLiteral("unitID"), QStringLiteral("Unit"), {}};

QVariantMap withCategoryName(ServiceDouble &service, QVariantMap product)
{
    const QString categoryID = product.value(QStringLiteral("categoryID")).toString();
    const auto &categories = service.records[QStringLiteral("categories")];
    if (categories.contains(categoryID))
        product.insert(QStringLiteral("category"),
                       categories.value(categoryID).value(QStringLiteral("category")));
    return product;
}

bool isAlert(const QVariantMap &product, const QString &date)
{
    const QString expiry = product.value(QStringLiteral("expiryDate")).toString();
    if (!expiry.isEmpty() && expiry < date)
        return true;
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
                   if (!row.isEmpty() && row.value(QStringLiteral("storeID")) == storeOf(s, r))
                       found.append(row);
                   return ServiceDouble::ok(found);
               });
    // Pages of 100 from an offset, or "one" for at most one product.
    service.on(get, QStringLiteral("product/category"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   if (params.size() != 2)
                       return ServiceDouble::refused(QStringLiteral("Bad request"));
                   const bool one = params.at(1) == QLatin1String("one");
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
                       if (index++ >= offset && page.size() < limit)
                           page.append(withCategoryName(s, product));
                   }
                   return ServiceDouble::ok(page);
               });
    service.on(get, QStringLiteral("product/count"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   return ServiceDouble::ok(int(rowsOf(s, kProducts.table, storeOf(s, r)).size()));
               });
    service.on(get, QStringLiteral("product/ids"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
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
                       if (isAlert(row.toMap(), params.value(0)))
                           found.append(withCategoryName(s, row.toMap()));
                   }
                   return ServiceDouble::ok(found);
               });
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

void addListAndWrites(ServiceDouble &service, const Kind &kind, const QString &list,
                      const QString &add, const QString &update, const QString &remove)
{
    service.on(QStringLiteral("GET"), list,
               [table = kind.table](ServiceDouble &s, const Request &r, const QStringList &) {
                   return ServiceDouble::ok(rowsOf(s, table, storeOf(s, r)));
               });
    service.on(QStringLiteral("POST"), add,
               [&kind](ServiceDouble &s, const Request &r, const QStringList &) {
                   return kind.add(s, r);
               });
    service.on(QStringLiteral("POST"), update,
               [&kind](ServiceDouble &s, const Request &r, const QStringList &) {
                   return kind.update(s, r);
               });
    service.on(QStringLiteral("POST"), remove,
               [&kind](ServiceDouble &s, const Request &r, const QStringList &) {
                   return kind.remove(s, r);
               });
}

} // namespace

void addSupplierEndpoints(ServiceDouble &service)
{
    addListAndWrites(service, kSuppliers, QStringLiteral("select_store_suppliers"),
                     QStringLiteral("add_supplier"), QStringLiteral("update_supplier"),
                     QStringLiteral("delete_supplier"));
}

void addCatalogueEndpoints(ServiceDouble &service)
{
    addProductEndpoints(service);
    addListAndWrites(service, kCategories, QStringLiteral("select_store_categories"),
                     QStringLiteral("add_category"), QStringLiteral("update_category"),
                     QStringLiteral("delete_category"));
    addListAndWrites(service, kUnits, QStringLiteral("select_store_units"),
                     QStringLiteral("add_unit"), QStringLiteral("update_unit"),
                     QStringLiteral("delete_unit"));
}

namespace double_records {

const QString kImageHost = QStringLiteral("https://images.vantro.test/");

QString storeOf(ServiceDouble &service, const Request &request)
{
    return service.tokenUser(request.header(QStringLiteral("token")));
}

QVariantList rowsOf(ServiceDouble &service, const QString &table, const QString &storeID)
{
    QVariantList rows;
    for (const QVariantMap &row : std::as_const(service.records[table])) {
        if (row.value(QStringLiteral("storeID")).toString() == storeID)
            rows.append(row);
    }
    return rows;
}

// The form's text fields, then each picture part as an address in its column.
// Answers the name of the first stored picture.
QString applyForm(QVariantMap &record, const Request &request,
                  const QList<QPair<QString, QString>> &imageParts)
{
    for (auto it = request.form.cbegin(); it != request.form.cend(); ++it)
        record.insert(it.key(), it.value());
    QString imageName;
    for (const auto &[part, column] : imageParts) {
        const ServiceDouble::Part *file = request.part(part);
        if (!file || file->fileName.isEmpty())
            continue;
        const QString name = QStringLiteral("%1-%2").arg(column, file->fileName);
        record.insert(column, kImageHost + name);
        if (imageName.isEmpty())
            imageName = name;
    }
    return imageName;
}

std::optional<QVariantMap> scriptedRefusal(ServiceDouble &service, const Request &request)
{
    const auto &refusals = service.records[QStringLiteral("refusals")];
    if (!refusals.contains(request.path))
        return std::nullopt;
    return ServiceDouble::refused(
        refusals.value(request.path).value(QStringLiteral("message")).toString());
}

} // namespace double_records
