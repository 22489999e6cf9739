#include "bench_store.h"

#include "helper/db_helper.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <cstdio>

namespace bench {
namespace {
QString sizeKey(const Size &s)
{
    return QStringLiteral("store-%1p-%2c-%3i-%4b")
        .arg(s.products)
        .arg(s.categories)
        .arg(s.imageEvery)
        .arg(s.imageBytes);
}

QString markerPath()
{
    return DBHelper::databasePath() + QStringLiteral(".complete");
}

void exec(QSqlQuery &q)
{
    if (!q.exec()) {
        std::fprintf(stderr, "bench data: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}
} // namespace

QString categoryID(int index)
{
    return QStringLiteral("cat-%1").arg(index, 3, 10, QLatin1Char('0'));
}
QString productID(int index)
{
    return QStringLiteral("prod-%1").arg(index, 6, 10, QLatin1Char('0'));
}

QStringList queuedProductIDs()
{
    QStringList ids;
    const int count = qMin(size().queued, size().products);
    for (int i = 0; i < count; ++i)
        ids.append(productID(i));
    return ids;
}

void prepareEnvironment(const Size &size)
{
    const QString home = QStringLiteral(VANTRO_BENCH_DATA_DIR) + QLatin1Char('/') + sizeKey(size);
    QDir().mkpath(home);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
    qunsetenv("VANTRO_SERVICE_URL");
}

void prepareStore(const Size &size)
{
    QCoreApplication::setOrganizationName(QStringLiteral("VantroBench"));
    QCoreApplication::setApplicationName(QStringLiteral("vantro-bench"));
    QStandardPaths::setTestModeEnabled(true);
    if (QFile::exists(markerPath()) && QFile::exists(DBHelper::databasePath()))
        return;

    std::fprintf(stderr, "generating a store of %d products...\n", size.products);
    DBHelper::closeForTesting();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(DBHelper::databasePath() + suffix);
    QSqlDatabase db = DBHelper::database();
    db.transaction();
    QSqlQuery category(db);
    category.prepare(QStringLiteral("INSERT INTO categories (categoryID, storeID, category, "
                                    "employeeID, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int c = 0; c < size.categories; ++c) {
        category.addBindValue(categoryID(c));
        category.addBindValue(kStoreID);
        category.addBindValue(QStringLiteral("Category %1").arg(c));
        category.addBindValue(kStoreID);
        category.addBindValue(QStringLiteral("July 5, 2023 3:04 PM"));
        category.addBindValue(QStringLiteral("July 5, 2023 3:04 PM"));
        exec(category);
    }
    QByteArray picture(size.imageBytes, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (char &byte : picture)
        byte = static_cast<char>(random.bounded(256));
    const QString pictureText = QString::fromLatin1(picture.toBase64());

    QSqlQuery product(db);
    product.prepare(
        QStringLiteral("INSERT INTO products (productID, storeID, productName, categoryID, "
                       "description, alertQuantity, barcode, employeeID, image, "
                       "oldItemsLeft, itemsLeft, unit, itemsSelected, costPrice, sellingPrice, "
                       "tax, expiryDate, views, createdAt, updatedAt) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDate today = QDate::currentDate();
    static const char *words[] = {"Rice",  "Milk", "Bread", "Soap",  "Tea",
                                  "Sugar", "Oil",  "Salt",  "Juice", "Beans"};
    for (int p = 0; p < size.products; ++p) {
        // A store where a few products run low or expire soon, as in real life.
        const int stock = p % 500 == 3 ? int(random.bounded(10)) : 20 + int(random.bounded(200));
        product.addBindValue(productID(p));
        product.addBindValue(kStoreID);
        product.addBindValue(QStringLiteral("%1 %2").arg(QLatin1String(words[p % 10])).arg(p));
        product.addBindValue(categoryID(p % size.categories));
        product.addBindValue(QStringLiteral("A product of the benchmark store."));
        product.addBindValue(10);
        product.addBindValue(QStringLiteral("%1").arg(400000000000LL + p));
        product.addBindValue(kStoreID);
        product.addBindValue(p % size.imageEvery == 0 ? QVariant(pictureText) : QVariant());
        product.addBindValue(stock);
        product.addBindValue(stock);
        product.addBindValue(QStringLiteral("pcs"));
        product.addBindValue(0);
        product.addBindValue(QStringLiteral("%1.25").arg(1 + p % 90));
        product.addBindValue(QStringLiteral("%1.50").arg(2 + p % 95));
        product.addBindValue(QStringLiteral("0"));
        QString expiry;
        if (p % 7 != 0) // one product in seven never expires
            expiry = today
                         .addDays(p % 500 == 7 ? int(random.bounded(20)) - 5
                                               : 30 + int(random.bounded(700)))
                         .toString(Qt::ISODate);
        product.addBindValue(expiry);
        product.addBindValue(0);
        product.addBindValue(QStringLiteral("July 5, 2023 3:04 PM"));
        product.addBindValue(QStringLiteral("July 5, 2023 3:04 PM"));
        exec(product);
    }
    db.commit();
    QFile marker(markerPath());
    marker.open(QIODevice::WriteOnly);
}

} // namespace bench
