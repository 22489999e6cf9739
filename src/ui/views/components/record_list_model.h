#pragma once

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

// The model behind every list and grid of records (products, customers,
// invoices, ...). It holds shared record pointers, so a form, the cart and
// the list see one object, keeps an index from identifier to row, and loads
// further pages of 100 as the view reaches its end.
//
// Paging: the screen supplies a page loader, either a coroutine
// (setPageTask) or a callback that answers later (setPageCallback). The
// view's canFetchMore/fetchMore ask it for the page that starts after the
// records loaded so far. A page being read is never asked for twice; a page
// shorter than the page size (an empty one too) ends paging; a failed page
// stops paging until retryPaging() (so a view does not ask again and again
// while the service is down). clear() and setRecords() drop a page still in
// flight: its answer is ignored when it comes.
//
// Identifiers: each record's identifier comes from the function given to
// the constructor. Records with an identifier already listed are skipped
// when a page arrives (a page that overlaps the loaded ones after an insert
// elsewhere), so each identifier names one row. Records with an empty
// identifier are listed but not indexed.
class RecordListModelBase : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit RecordListModelBase(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    int pageSize() const { return m_pageSize; }
    void setPageSize(int size) { m_pageSize = qMax(1, size); }
    // Where the next page starts: the rows the loader has delivered, less
    // the ones removed since, plus the ones inserted.
    int nextOffset() const { return m_nextOffset; }
    bool hasPageLoader() const { return m_hasLoader; }
    bool isLoading() const { return m_pending != 0; }
    // No further page will be asked for (a short page came, or no loader).
    bool atEnd() const { return m_atEnd; }
    bool hasFailed() const { return m_failed; }
    // Allows paging again after a failed page.
    void retryPaging();

signals:
    void pageLoaded(int offset, int count);
    void pageFailed(const QString &message);
    void loadingChanged(bool loading);
    void endReached();

protected:
    // Starts reading the page at `offset`; the answer comes through
    // deliverPage or failPage with the same request number.
    virtual void requestPage(int offset, int limit, quint64 request) = 0;
    bool isCurrent(quint64 request) const { return request != 0 && request == m_pending; }
    void finishPage(quint64 request, int delivered);
    void failPage(quint64 request, const QString &message);
    // Drops a page in flight and starts paging afresh at `offset`.
    void restartPaging(int offset, bool atEnd);
    void shiftOffset(int by) { m_nextOffset = qMax(0, m_nextOffset + by); }
    void setHasLoader(bool has);

private:
    int m_pageSize = kPageSize;
    int m_nextOffset = 0;
    quint64 m_pending = 0;
    quint64 m_lastRequest = 0;
    bool m_atEnd = true;
    bool m_failed = false;
    bool m_hasLoader = false;
};

template<typename T>
class RecordListModel : public RecordListModelBase
{
public:
    using Record = std::shared_ptr<T>;
    using Records = QList<Record>;
    using IdOf = std::function<QString(const T &)>;
    using TextOf = std::function<QString(const T &)>;
    // A coroutine page loader: (offset, limit) -> the page's records. A
    // failure is an exception; its message goes to pageFailed. The function
    // returns the task of a member or free coroutine, e.g.
    //   model->setPageTask([this](int offset, int) { return loadPage(offset); });
    // (a capturing lambda must not be the coroutine itself).
    using PageTask = std::function<QCoro::Task<Records>(int offset, int limit)>;

    // Answers one page request of a callback loader, once; later calls and
    // calls after the model was cleared or destroyed are ignored.
    class PageReply
    {
    public:
        void operator()(Records records) const
        {
            if (m_model)
                static_cast<RecordListModel *>(m_model.data())
                    ->deliver(m_request, std::move(records));
        }
        void fail(const QString &message) const
        {
            if (m_model)
                static_cast<RecordListModel *>(m_model.data())->fail(m_request, message);
        }

    private:
        friend class RecordListModel;
        PageReply(RecordListModel *model, quint64 request)
            : m_model(model)
            , m_request(request)
        {
        }
        QPointer<RecordListModelBase> m_model;
        quint64 m_request = 0;
    };
    using PageCallback = std::function<void(int offset, int limit, PageReply reply)>;

    explicit RecordListModel(IdOf idOf, QObject *parent = nullptr)
        : RecordListModelBase(parent)
        , m_idOf(std::move(idOf))
    {
    }

    // The text of Qt::DisplayRole and Qt::AccessibleTextRole.
    void setTextOf(TextOf textOf) { m_textOf = std::move(textOf); }

    // Setting a loader (re)opens paging after the records held.
    void setPageTask(PageTask task)
    {
        m_task = std::move(task);
        m_callback = nullptr;
        setHasLoader(bool(m_task));
    }
    void setPageCallback(PageCallback callback)
    {
        m_callback = std::move(callback);
        m_task = nullptr;
        setHasLoader(bool(m_callback));
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_records.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const Record r = record(index);
        if (!r)
            return {};
        switch (role) {
        case IdRole:
            return m_idOf(*r);
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return m_textOf ? QVariant(m_textOf(*r)) : QVariant();
        default:
            return {};
        }
    }

    const Records &records() const { return m_records; }
    Record record(int row) const
    {
        return row >= 0 && row < m_records.size() ? m_records.at(row) : Record();
    }
    Record record(const QModelIndex &index) const
    {
        return index.isValid() && !index.parent().isValid() ? record(index.row()) : Record();
    }
    // The row of the record with this identifier, -1 when none.
    int rowOf(const QString &id) const { return id.isEmpty() ? -1 : m_rows.value(id, -1); }
    Record find(const QString &id) const { return record(rowOf(id)); }
    QModelIndex indexOf(const QString &id) const
    {
        const int row = rowOf(id);
        return row < 0 ? QModelIndex() : index(row);
    }

    // Shows exactly these records; paging (when a loader is set) goes on
    // after them unless `complete`. A page in flight is dropped.
    void setRecords(Records records, bool complete = false)
    {
        const int supplied = int(records.size());
        beginResetModel();
        m_records.clear();
        m_rows.clear();
        for (Record &r : records)
            addRow(std::move(r));
        restartPaging(supplied, complete || !hasPageLoader());
        endResetModel();
    }
    // Empties the list and pages again from the start.
    void clear() { setRecords({}); }

    // Appends records that are not listed yet; returns how many were added.
    int append(const Records &records)
    {
        Records fresh = unlisted(records);
        if (fresh.isEmpty())
            return 0;
        const int first = int(m_records.size());
        beginInsertRows({}, first, first + int(fresh.size()) - 1);
        for (Record &r : fresh)
            addRow(std::move(r));
        endInsertRows();
        return int(fresh.size());
    }

    // Inserts a new record (one the source now holds, so paging's offset
    // moves with it). Returns false when its identifier is already listed.
    bool insert(int row, Record record)
    {
        if (!record || rowOf(m_idOf(*record)) >= 0)
            return false;
        row = qBound(0, row, int(m_records.size()));
        beginInsertRows({}, row, row);
        m_records.insert(row, std::move(record));
        reindexFrom(row);
        endInsertRows();
        shiftOffset(1);
        return true;
    }

    // Puts `record` in the place of the record with identifier `id` (the
    // new one may carry another identifier, unless that one is listed
    // elsewhere). Returns false when nothing was replaced.
    bool replace(const QString &id, Record record)
    {
        const int row = rowOf(id);
        if (row < 0 || !record)
            return false;
        const QString newID = m_idOf(*record);
        const int other = rowOf(newID);
        if (other >= 0 && other != row)
            return false;
        m_rows.remove(id);
        if (!newID.isEmpty())
            m_rows.insert(newID, row);
        m_records[row] = std::move(record);
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
        return true;
    }

    // Removes the record with this identifier (it left the source too).
    bool remove(const QString &id)
    {
        const int row = rowOf(id);
        if (row < 0)
            return false;
        beginRemoveRows({}, row, row);
        m_rows.remove(id);
        m_records.removeAt(row);
        reindexFrom(row);
        endRemoveRows();
        shiftOffset(-1);
        return true;
    }

    // The record with this identifier was changed in place: its cell redraws.
    bool recordChanged(const QString &id)
    {
        const QModelIndex changed = indexOf(id);
        if (!changed.isValid())
            return false;
        emit dataChanged(changed, changed);
        return true;
    }

protected:
    void requestPage(int offset, int limit, quint64 request) override
    {
        if (m_task)
            runTask(m_task(offset, limit), request);
        else if (m_callback)
            m_callback(offset, limit, PageReply(this, request));
    }

private:
    void deliver(quint64 request, Records records)
    {
        if (!isCurrent(request))
            return;
        const int delivered = int(records.size());
        append(records);
        finishPage(request, delivered);
    }
    void fail(quint64 request, const QString &message) { failPage(request, message); }

    // The model may be gone when the page arrives: a guard is taken first.
    QCoro::Task<> runTask(QCoro::Task<Records> task, quint64 request)
    {
        QPointer<RecordListModelBase> self(this);
        Records records;
        QString failure;
        bool failed = false;
        try {
            records = co_await std::move(task);
        } catch (const std::exception &e) {
            failed = true;
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
        if (failed)
            fail(request, failure);
        else
            deliver(request, std::move(records));
    }

    Records unlisted(const Records &records) const
    {
        Records fresh;
        QSet<QString> seen;
        for (const Record &r : records) {
            if (!r)
                continue;
            const QString id = m_idOf(*r);
            if (!id.isEmpty() && (m_rows.contains(id) || seen.contains(id)))
                continue;
            if (!id.isEmpty())
                seen.insert(id);
            fresh.append(r);
        }
        return fresh;
    }

    void addRow(Record r)
    {
        if (!r)
            return;
        const QString id = m_idOf(*r);
        if (!id.isEmpty()) {
            if (m_rows.contains(id))
                return;
            m_rows.insert(id, int(m_records.size()));
        }
        m_records.append(std::move(r));
    }

    void reindexFrom(int row)
    {
        for (int i = row; i < m_records.size(); ++i) {
            const QString id = m_idOf(*m_records.at(i));
            if (!id.isEmpty())
                m_rows.insert(id, i);
        }
    }

    IdOf m_idOf;
    TextOf m_textOf;
    PageTask m_task;
    PageCallback m_callback;
    Records m_records;
    QHash<QString, int> m_rows;
};
