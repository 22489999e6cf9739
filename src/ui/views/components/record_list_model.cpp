/*
 * Pages records into a list model: fetchMore marks a page pending under a new request number and
 * calls requestPage, and finishPage or failPage, when isCurrent accepts that number, clear the
 * pending state, then advance the offset or block further fetching. restartPaging and retryPaging
 * clear the pending or failed state.
 */
#include "views/components/record_list_model.h"

RecordListModelBase::RecordListModelBase(QObject *parent)
    : QAbstractListModel(parent)
{
}

QHash<int, QByteArray> RecordListModelBase::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, QByteArrayLiteral("id"));
    return names;
}

bool RecordListModelBase::canFetchMore(const QModelIndex &parent) const
{
    // Only the root can fetch, and only one page at a time, never after a failure or the end.
    return !parent.isValid() && m_hasLoader && !m_atEnd && !m_failed && m_pending == 0;
}

void RecordListModelBase::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const quint64 request = ++m_lastRequest;
    m_pending = request;
    emit loadingChanged(true);
    // The loader may answer at once, from inside this call.
    requestPage(m_nextOffset, m_pageSize, request);
}

void RecordListModelBase::retryPaging()
{
    m_failed = false;
}

void RecordListModelBase::finishPage(quint64 request, int delivered)
{
    if (!isCurrent(request))
        return;
    const int offset = m_nextOffset;
    m_pending = 0;
    m_nextOffset += delivered;
    // A short page, say 20 of 50, ends paging; an exactly full page leaves fetching open.
    const bool ended = delivered < m_pageSize;
    if (ended)
        m_atEnd = true;
    emit pageLoaded(offset, delivered);
    if (ended)
        emit endReached();
    emit loadingChanged(false);
}

void RecordListModelBase::failPage(quint64 request, const QString &message)
{
    if (!isCurrent(request))
        return;
    m_pending = 0;
    m_failed = true;
    emit pageFailed(message);
    emit loadingChanged(false);
}

void RecordListModelBase::restartPaging(int offset, bool atEnd)
{
    const bool wasLoading = m_pending != 0;
    m_pending = 0;
    m_failed = false;
    m_nextOffset = offset;
    m_atEnd = atEnd;
    if (wasLoading)
        emit loadingChanged(false);
}

void RecordListModelBase::setHasLoader(bool has)
{
    m_hasLoader = has;
    // With no loader, the model counts as ended at once.
    m_atEnd = !has;
}
