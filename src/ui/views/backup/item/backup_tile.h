#pragma once

#include "controllers/backup_sets.h"
#include "schema/backup_schema.h"
#include "schema/store_schema.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Providers;
class QLabel;
class QPushButton;

// One data set on the backup screen: its icon and title, the "Backup" and
// "Restore" chips, and when the set was last backed up on this device.
//
// A run (export or restore) checks the permission, then holds the modal
// progress dialog open until it ends, on every path, and tells its outcome.
class BackupTile : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHeight = 120;

    // Where a restore's file comes from: the path of one "csv" file, or none
    // when the user closed the dialog. Tests install their own.
    using FilePicker = std::function<QCoro::Task<std::optional<QString>>(QWidget *context)>;
    static void setFilePicker(FilePicker picker);

    backup::DataSet dataSet() const { return m_set; }
    // The time every export of this tile records ("yyyy-MM-dd HH:mm"), taken
    // when the tile was made.
    const QString &backupDate() const { return m_backupDate; }
    const QList<BackupSchema> &history() const { return m_history; }
    QString historyText() const;

    // The runs; each completes with true for success and false for "nothing
    // to export" or "nothing restored". A failure throws.
    QCoro::Task<bool> exportData();
    QCoro::Task<bool> restoreData(std::function<void(backup::RestoreProgress)> progress = {});
    // The restore of a file already chosen.
    QCoro::Task<bool> restoreFrom(QString path,
                                  std::function<void(backup::RestoreProgress)> progress = {});
    // Reloads the history of the set and the store, then the history line.
    QCoro::Task<> updateLastBackupDate();

protected:
    BackupTile(Providers &providers, backup::DataSet set, QWidget *parent = nullptr);

private:
    void didChangeDependencies();
    void applyTheme();
    QCoro::Task<> onBackup();
    QCoro::Task<> onRestore();
    QCoro::Task<bool> allowed();

    Providers &m_providers;
    backup::DataSet m_set;
    std::shared_ptr<StoreSchema> m_store;
    QString m_backupDate;
    QList<BackupSchema> m_history;

    QLabel *m_icon;
    QLabel *m_title;
    QPushButton *m_backup;
    QPushButton *m_restore;
    QLabel *m_historyLine;
};
