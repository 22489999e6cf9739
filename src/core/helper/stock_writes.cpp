#include "helper/stock_writes.h"

#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"

#include <QHash>
#include <QSet>

namespace stock_writes {
namespace {

struct Flights
{
    QHash<QString, int> underWay; // by product
    QSet<QString> overlapped;     // products two writes were under way for at once
};

Flights &flights()
{
    static Flights state;
    return state;
}

const QString kProducts = QStringLiteral("products");

// Queues each product's stock as an update of the product, with the queue's
// merge rules (an entry waiting for a move keeps waiting). A product the
// device no longer holds is left alone: its queued delete must stay.
QCoro::Task<> queueAgain(QStringList productIDs, QString storeID)
{
    const QString gone = QStringLiteral("the product is gone");
    for (const QString &productID : productIDs) {
        DbBatch batch;
        batch.requireNone(QStringLiteral("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM products "
                                         "WHERE productID = ?)"),
                          {productID}, gone);
        func_helper::setSync(batch, kProducts, productID, QStringLiteral("update"), storeID);
        try {
            co_await DBHelper::transaction(batch);
        } catch (const DbError &e) {
            if (e.message() != gone)
                throw;
        }
    }
}

} // namespace

StockWrite::StockWrite(QStringList productIDs, QString storeID)
    : m_storeID(std::move(storeID))
{
    Flights &state = flights();
    for (const QString &productID : productIDs) {
        if (productID.isEmpty() || m_productIDs.contains(productID))
            continue;
        m_productIDs.append(productID);
        if (++state.underWay[productID] > 1)
            state.overlapped.insert(productID);
    }
}

StockWrite::~StockWrite()
{
    const QStringList again = release();
    if (!again.isEmpty())
        fireAndForget(queueAgain(again, m_storeID), "stock queued again after overlapping writes");
}

QStringList StockWrite::release()
{
    if (m_ended)
        return {};
    m_ended = true;
    Flights &state = flights();
    QStringList again;
    for (const QString &productID : std::as_const(m_productIDs)) {
        if (--state.underWay[productID] > 0)
            continue;
        state.underWay.remove(productID);
        if (state.overlapped.remove(productID))
            again.append(productID);
    }
    return again;
}

QCoro::Task<> StockWrite::end()
{
    const QStringList again = release();
    if (!again.isEmpty())
        co_await queueAgain(again, m_storeID);
}

} // namespace stock_writes
