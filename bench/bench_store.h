#pragma once

#include "bench_harness.h"

#include <QString>
#include <QStringList>

namespace bench {

// A home folder per store size under the build folder, so the generated
// database is made once and reused by later runs.
void prepareEnvironment(const Size &size);
// Fills the database with the store (once per size).
void prepareStore(const Size &size);

inline const QString kStoreID = QStringLiteral("bench-store");
QString categoryID(int index);
QString productID(int index);
// The identifiers of the products whose writes wait in the queue.
QStringList queuedProductIDs();

// A year of sales for the dashboard and the reports: invoices with their lines
// spread over the 365 days that end today (a quarter of them to the walk-in
// customer, some part-paid), and purchases over the same days. Made by
// prepareStore, again when the day has moved on.
struct YearOfSales
{
    int invoices = 36'000;
    int lines = 110'000;
    int purchases = 5'000;
    int customers = 200;
};
YearOfSales yearOfSales();
// "yyyy-MM-dd" of the year's first and last (today) day.
QString yearFrom();
QString yearTo();

} // namespace bench
