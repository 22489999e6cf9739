/*
 * Holds the shared helpers the endpoint files build on. storeOf maps the token header to a store,
 * and rowsOf filters a table by that store. scriptedRefusal lets a test script a refusal per
 * request path, and applyForm copies a request into a record. Kind bundles a table, its id key,
 * its label and its picture parts into add, update and remove handlers. addListAndWrites registers
 * those handlers, plus a list read, under four paths.
 */
#include "double_records.h"

namespace double_records {

// Addresses of the tests' picture host (picture_host.h), under its account segment.
const QString kImageHost = QStringLiteral("https://images.vantro.test/vantro/");

// The form's text fields, then each picture part as an address in its column.
// Answers the name of the first stored picture.
QString applyForm(QVariantMap &record, const Request &request,
                  const QList<QPair<QString, QString>> &imageParts)
{
    // Every form field is copied and overwrites the record's value. Fields the form lacks keep
    // their old values.
    for (auto it = request.form.cbegin(); it != request.form.cend(); ++it)
        record.insert(it.key(), it.value());
    QString imageName;
    for (const auto &[part, column] : imageParts) {
        const ServiceDouble::Part *file = request.part(part);
        // A part that is missing or has an empty file name is skipped, and its column keeps its
        // old value.
        if (!file || file->fileName.isEmpty())
            continue;
        // The name joins column and file name: the column file with a file named a.png gives
        // file-a.png, stored after the host address.
        const QString name = QStringLiteral("%1-%2").arg(column, file->fileName);
        record.insert(column, kImageHost + name);
        // Only the first stored part's name is answered; later parts are still stored. The answer
        // is empty when no part was stored.
        if (imageName.isEmpty())
            imageName = name;
    }
    return imageName;
}

namespace {

QVariantMap withImageName(QVariantMap answer, const QString &imageName)
{
    answer.insert(QStringLiteral("imageName"), imageName);
    return answer;
}

} // namespace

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

std::optional<QVariantMap> scriptedRefusal(ServiceDouble &service, const Request &request)
{
    const auto &refusals = service.records[QStringLiteral("refusals")];
    // An entry keyed by the request path refuses every request to that path for as long as it
    // stays in the table. Its message field becomes the refusal text.
    if (!refusals.contains(request.path))
        return std::nullopt;
    return ServiceDouble::refused(
        refusals.value(request.path).value(QStringLiteral("message")).toString());
}

QVariantMap Kind::add(ServiceDouble &service, const Request &request) const
{
    if (const auto refusal = scriptedRefusal(service, request))
        return *refusal;
    // The id is read under this kind's idKey, and an empty or missing id is refused.
    const QString id = request.form.value(idKey).toString();
    if (id.isEmpty())
        return ServiceDouble::refused(QStringLiteral("%1 identifier missing").arg(idKey));
    if (service.records[table].contains(id))
        return ServiceDouble::refused(QStringLiteral("%1 already exists").arg(label));
    // The record starts empty, so it holds only what the form sent, storeID included.
    QVariantMap record;
    const QString imageName = applyForm(record, request, images);
    service.records[table].insert(id, record);
    return withImageName(ServiceDouble::ok(record), imageName);
}

QVariantMap *Kind::find(ServiceDouble &service, const Request &request) const
{
    const QString id = request.form.value(idKey).toString();
    auto &rows = service.records[table];
    auto it = rows.find(id);
    // The form's storeID must equal the stored one. The returned pointer points into the table and
    // is meant for use before the table changes again.
    if (it == rows.end() || it->value(QStringLiteral("storeID")).toString() !=
                                request.form.value(QStringLiteral("storeID")).toString())
        return nullptr;
    return &*it;
}

QVariantMap Kind::update(ServiceDouble &service, const Request &request) const
{
    if (const auto refusal = scriptedRefusal(service, request))
        return *refusal;
    QVariantMap *record = find(service, request);
    if (!record)
        return ServiceDouble::refused(QStringLiteral("%1 not found").arg(label));
    // The record is changed in place, so the answer shows it after the update.
    const QString imageName = applyForm(*record, request, images);
    return withImageName(ServiceDouble::ok(*record), imageName);
}

QVariantMap Kind::remove(ServiceDouble &service, const Request &request) const
{
    if (const auto refusal = scriptedRefusal(service, request))
        return *refusal;
    if (!find(service, request))
        return ServiceDouble::refused(QStringLiteral("%1 not found").arg(label));
    // The same form id that find checked is removed.
    service.records[table].remove(request.form.value(idKey).toString());
    return ServiceDouble::ok();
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

} // namespace double_records
