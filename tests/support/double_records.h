#pragma once

#include "service_double.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// What the double's endpoint families share: the store of the token, a
// store's records, scripted refusals and pictures kept as addresses.
namespace double_records {

extern const QString kImageHost;

QString storeOf(ServiceDouble &service, const ServiceDouble::Request &request);
QVariantList rowsOf(ServiceDouble &service, const QString &table, const QString &storeID);
// The form's text fields, then each (part, column) picture part as an address
// in its column. Answers the name of the first stored picture.
QString applyForm(QVariantMap &record, const ServiceDouble::Request &request,
                  const QList<QPair<QString, QString>> &imageParts);
// A test makes one write path refuse with its own message through
// records["refusals"][path]["message"].
std::optional<QVariantMap> scriptedRefusal(ServiceDouble &service,
                                           const ServiceDouble::Request &request);

} // namespace double_records
