#pragma once

#include "service_double.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Records that the double keeps per kind (products, categories, units,
// customers), in records[table] keyed by identifier. Reads serve the store
// that the token belongs to; pictures sent as file parts are kept as
// addresses on an image host, as the real service does. A test makes one
// write path refuse with its own message through
// records["refusals"][path]["message"].
namespace double_records {

using Request = ServiceDouble::Request;

// Pictures sent as file parts are kept as addresses under this host.
extern const QString kImageHost;

QString storeOf(ServiceDouble &service, const Request &request);
// The form's text fields, then each (part, column) picture part as an address
// in its column. Answers the name of the first stored picture.
QString applyForm(QVariantMap &record, const Request &request,
                  const QList<QPair<QString, QString>> &imageParts);
QVariantList rowsOf(ServiceDouble &service, const QString &table, const QString &storeID);
std::optional<QVariantMap> scriptedRefusal(ServiceDouble &service, const Request &request);

// Add, update and delete of one kind of record, the service's way.
struct Kind
{
    QString table;
    QString idKey;
    QString label;                         // "Product", "Category", "Unit", "Customer"
    QList<QPair<QString, QString>> images; // (file part, column)

    QVariantMap add(ServiceDouble &service, const Request &request) const;
    // The record named by the identifier and store fields, or nullptr.
    QVariantMap *find(ServiceDouble &service, const Request &request) const;
    QVariantMap update(ServiceDouble &service, const Request &request) const;
    QVariantMap remove(ServiceDouble &service, const Request &request) const;
};

// The store's list read and the three writes of a kind. `kind` must outlive the double.
void addListAndWrites(ServiceDouble &service, const Kind &kind, const QString &list,
                      const QString &add, const QString &update, const QString &remove);

} // namespace double_records
