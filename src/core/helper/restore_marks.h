#pragma once

#include "helper/db_helper.h"
#include "helper/errors.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>

// A write built from rows that a restore of a backup file has replaced since
// they were read: nothing of it was stored.
class RestoredMeanwhileError : public DbError
{
public:
    using DbError::DbError;
};

// Writes that build on rows they read first (totals written whole, a record
// written back as a whole) must not land on the rows a restore put in their
// place meanwhile: DBHelper lets a write that waited for a restore run after
// it, and a read made while a restore runs still sees the rows from before.
namespace restore_marks {

// Moves on when a restore of the table's rows has stored them (not when one
// starts, nor for one that fails): rows read at one mark, while a restore
// runs too, are the rows of the table while the mark stays. A check is only
// sound once the running restores have ended.
quint64 of(const QString &table);

struct Check
{
    QString table;
    quint64 mark = 0; // the table's mark when its rows were read
    QString failure;  // the message of the refusal
};

// Fails with RestoredMeanwhileError(failure) when the table's mark moved on.
void check(const Check &check);

// As DBHelper::transaction, but the checks are made once the restores the
// batch waited for are over, right before it runs: a failed one stops it
// with nothing run.
QCoro::Task<QVariantList> transaction(DbBatch batch, QList<Check> checks);

} // namespace restore_marks
