#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

// Writes that set or move products' stock on the service: a product's write
// (the till's write-back, an edit) or its replay, which send the device's
// count, and a sale's deletion, a purchase or its deletion, which move the
// service's own count. One lasts from before its request (a replay: before it
// reads the row it sends) until its local change is stored. Two of one
// product under way at once may be taken in either order, and a count read
// before the other's change may land after it: once the last of them has
// ended, the product's stock is queued again and a pass is asked for, which
// sends the count the device holds then. Writes that never overlap queue
// nothing more.
namespace stock_writes {

class StockWrite
{
public:
    // `storeID`: the store of the products, for their queue entries and the
    // pass asked for.
    StockWrite(QStringList productIDs, QString storeID);
    StockWrite(const StockWrite &) = delete;
    StockWrite &operator=(const StockWrite &) = delete;
    // A write that ends without end() (it failed) queues what it must in
    // the background.
    ~StockWrite();
    // The service's count may not be the one the device holds now (a restore
    // stored the products' rows while the write was out, or the service's
    // add of a purchase moved its own count): the products go again once
    // their writes have ended, as after an overlap.
    void overtaken();
    // Ends the write; queues again each product it overlapped with, once
    // none of that product's writes is under way any more. Never fails: the
    // write itself is stored by then. A product that could not be queued is
    // queued by the next write's end or the next pass.
    QCoro::Task<> end();

private:
    QStringList release();
    QStringList m_productIDs;
    QString m_storeID;
    quint64 m_session = 0;
    bool m_ended = false;
};

// Queues the products the last writes' ends could not queue (a database
// error); a pass calls it before it reads the queue. Never fails.
QCoro::Task<> queueLeftOver();

} // namespace stock_writes
