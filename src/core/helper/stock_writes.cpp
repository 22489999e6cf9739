#include "helper/stock_writes.h"

#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"

#include <QDebug>
#include <QHash>
#include <QSet>

namespace stock_writes {
namespace {

struct Flights
{
    QHash<QString, int> underWay; // by product
    QSet<QString> overlapped;     // products two writes were under way for at once
    // Products whose queueing failed, with their store: queued by the next
    // write's end or pass.
    QHash<QString, QString> leftOver;
};

Flights &flights()
{
    static Flights state;
    return state;
}

const QString kProducts = QStringLiteral("products");

// Queues each product's stock as an update of the product, with the queue's
// merge rules (an entry waiting for a move keeps waiting). A product the
// device no longer holds is left alone: its queued delete must stay. One that
// fails to queue is kept for later. True when any was queued.
QCoro::Task<bool> queueAgain(QStringList productIDs, QString storeID)
{
    const QString gone = QStringLiteral("the product is gone");
    bool queued = false;
    for (const QString &productID : productIDs) {
        DbBatch batch;
        batch.requireNone(QStringLiteral("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM products "
                                         "WHERE productID = ?)"),
                          {productID}, gone);
        func_helper::setSync(batch, kProducts, productID, QStringLiteral("update"), storeID);
        QString failure;
        try {
            co_await DBHelper::transaction(batch);
            queued = true;
        } catch (const DbError &e) {
            if (e.message() != gone)
                failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty()) {
            qWarning().noquote() << "the stock of" << productID
                                 << "stays to be queued again:" << failure;
            flights().leftOver.insert(productID, storeID);
        }
    }
    co_return queued;
}

// The products left over whose writes are all over, by store, taken out of
// the left-over set; one still under way is queued once its last write ends.
QHash<QString, QStringList> takeLeftOver()
{
    Flights &state = flights();
    QHash<QString, QStringList> byStore;
    for (auto it = state.leftOver.cbegin(); it != state.leftOver.cend(); ++it) {
        if (state.underWay.contains(it.key()))
            state.overlapped.insert(it.key());
        else
            byStore[it.value()].append(it.key());
    }
    state.leftOver.clear();
    return byStore;
}

// Queues again, with what was left over, and asks for a pass of the store
// (while the session the write began in lasts) so that the count goes
// without waiting for the next one the home page starts.
QCoro::Task<> queueAndAskPass(QStringList productIDs, QString storeID, quint64 session)
{
    QHash<QString, QStringList> byStore = takeLeftOver();
    byStore[storeID] += productIDs;
    bool queued = false;
    for (auto it = byStore.cbegin(); it != byStore.cend(); ++it) {
        if (co_await queueAgain(it.value(), it.key()))
            queued = true;
    }
    if (queued)
        fireAndForget(func_helper::syncData(storeID, session),
                      "queue pass after overlapping stock writes");
}

} // namespace

StockWrite::StockWrite(QStringList productIDs, QString storeID)
    : m_storeID(std::move(storeID))
    , m_session(func_helper::syncSession())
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
        fireAndForget(queueAndAskPass(again, m_storeID, m_session),
                      "stock queued again after overlapping writes");
}

void StockWrite::overtaken()
{
    if (m_ended)
        return;
    for (const QString &productID : std::as_const(m_productIDs))
        flights().overlapped.insert(productID);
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
    if (!again.isEmpty() || !flights().leftOver.isEmpty())
        co_await queueAndAskPass(again, m_storeID, m_session);
}

QCoro::Task<> queueLeftOver()
{
    const QHash<QString, QStringList> byStore = takeLeftOver();
    for (auto it = byStore.cbegin(); it != byStore.cend(); ++it)
        co_await queueAgain(it.value(), it.key());
}

} // namespace stock_writes
