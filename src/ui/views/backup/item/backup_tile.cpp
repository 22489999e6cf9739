/*
 * Builds one tile of the backup screen and runs its two jobs. The constructor lays out the icon,
 * title, chips and history line, and wires the chips to onBackup and onRestore. It also reloads
 * the store and the history whenever the store provider changes. Each click first awaits
 * allowed(), then shows a modal loading dialog, awaits exportData or restoreFrom, closes the
 * dialog and shows a snackbar. QPointer guards stop any step after a suspension if the tile has
 * been destroyed. The history list, read through BackupProvider for the store and the set's
 * action, feeds the history line and decides whether an export updates or inserts its record.
 */
#include "views/backup/item/backup_tile.h"

#include "constants/theme_style.h"
#include "controllers/backup_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "helper/fire_and_forget.h"
#include "helper/permission_helper.h"
#include "views/employees/screen/employee_rights.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/image_chooser.h"
#include "widget/loading_dialog.h"
#include "widget/truthy_snackbar.h"

#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Appended to the restore-done message when a restore emptied the cart. It begins with a full stop
// so that it closes the message before it.
const QString kCartEmptied =
    QStringLiteral(". The cart was emptied: add its products again from the restored list");

// The format of the stored backup date. historyText parses stored dates back with it, so both uses
// must stay the same.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm");

// The default picker: one file dialog for csv files, opening in the download folder.
QCoro::Task<std::optional<QString>> pickCsvFile(QWidget *context)
{
    co_return co_await chooseOneFile(
        context, QObject::tr("Choose a backup file"),
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
        QObject::tr("Backup files (*.csv)"), QStringLiteral("backupFileDialog"));
}

// The picker in force, shared by every tile. As a function-local static, it exists before its
// first use.
BackupTile::FilePicker &filePicker()
{
    static BackupTile::FilePicker picker = &pickCsvFile;
    return picker;
}

app_icons::Role iconOf(backup::DataSet set)
{
    using app_icons::Role;
    using backup::DataSet;
    switch (set) {
    case DataSet::Categories:
        return Role::Category;
    case DataSet::Customers:
        return Role::People;
    case DataSet::Employees:
        return Role::Group;
    case DataSet::Invoices:
        return Role::Receipt;
    case DataSet::Products:
        return Role::ShoppingBag;
    case DataSet::Purchases:
        return Role::Money;
    case DataSet::Store:
        return Role::Dashboard;
    case DataSet::Suppliers:
        return Role::Truck;
    case DataSet::Units:
        return Role::Checklist;
    }
    // Reached only for a value outside the nine named sets.
    return Role::Folder;
}

// Makes a chip button. Its accessible name starts as its text, and the constructor later extends
// it with the set's title.
QPushButton *chip(const QString &text, const QString &name, QWidget *parent,
                  ButtonKind kind = ButtonKind::Primary)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    controls::setKind(button, kind);
    return button;
}

} // namespace

void BackupTile::setFilePicker(FilePicker picker)
{
    // An empty picker puts pickCsvFile back, so a test can undo its own picker by passing nothing.
    filePicker() = picker ? std::move(picker) : FilePicker(&pickCsvFile);
}

BackupTile::BackupTile(Providers &providers, backup::DataSet set, QWidget *parent)
    : QFrame(parent)
    , m_providers(providers)
    , m_set(set)
    , m_backupDate(QDateTime::currentDateTime().toString(kDateFormat))
    , m_icon(new QLabel(this))
    , m_title(new QLabel(backup::info(set).title, this))
    , m_backup(chip(QStringLiteral("Backup"), QStringLiteral("backupChip"), this))
    // A restore replaces the set's records: it carries the destructive look.
    , m_restore(chip(QStringLiteral("Restore"), QStringLiteral("restoreChip"), this,
                     ButtonKind::Destructive))
    , m_historyLine(new QLabel(this))
{
    const backup::SetInfo &info = backup::info(set);
    // The object name ends in the set's action, which gives each of the screen's tiles a distinct
    // name.
    setObjectName(QStringLiteral("backupTile_") + info.action);
    // Nine tiles show one pair of buttons each: the buttons name their data
    // set, and the tile stands for it.
    accessibility::setElement(this, QAccessible::Grouping, info.title);
    m_backup->setAccessibleName(accessibility::forRecord(m_backup->text(), info.title));
    m_restore->setAccessibleName(accessibility::forRecord(m_restore->text(), info.title));
    setFixedHeight(kHeight);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    m_title->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_title, 18, 600);
    m_historyLine->setObjectName(QStringLiteral("historyLine"));
    m_historyLine->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_historyLine, 14);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(50);
    chips->addWidget(m_backup);
    chips->addWidget(m_restore);
    chips->addStretch(1);
    auto *text = new QVBoxLayout;
    text->setSpacing(5);
    text->addWidget(m_title);
    text->addLayout(chips);
    text->addWidget(m_historyLine);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addLayout(text, 1);

    connect(m_backup, &QPushButton::clicked, this, [this] { fireAndForget(onBackup()); });
    connect(m_restore, &QPushButton::clicked, this, [this] { fireAndForget(onRestore()); });
    // A store change reloads the cached store and the history through didChangeDependencies.
    connect(&providers.storeProvider(), &ChangeNotifier::changed, this,
            &BackupTile::didChangeDependencies);
    connect(&providers.themeProvider(), &ChangeNotifier::changed, this, &BackupTile::applyTheme);
    applyTheme();
    // The history is still empty here, so the line reads "No backup yet" until the load started
    // below finishes.
    m_historyLine->setText(historyText());
    didChangeDependencies();
}

QString BackupTile::historyText() const
{
    if (m_history.isEmpty())
        return QStringLiteral("No backup yet");
    // Only the first entry counts; a missing or malformed date parses to an invalid QDateTime. The
    // date is shown in US English with no leading zeros and a 12-hour clock with AM or PM.
    const QDateTime when =
        QDateTime::fromString(m_history.first().backupDate.value_or(QString()), kDateFormat);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("Last backup on ") +
           us.toString(when, QStringLiteral("M/d/yyyy h:mm AP"));
}

void BackupTile::applyTheme()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    const QString ink = theme_style::css(theme_style::pageTextColor(theme));
    // The icon in the accent of the mode, as the buttons are.
    const QColor accent = theme_style::color(theme, theme_style::Role::Action);
    setStyleSheet(
        QStringLiteral("BackupTile { background: %1; border-radius: 4px; }"
                       "QLabel { color: %2; background: transparent; }")
            .arg(theme_style::css(theme_style::color(theme, theme_style::Role::Card)), ink));
    m_icon->setPixmap(app_icons::icon(iconOf(m_set), accent, 32).pixmap(32, 32));
}

void BackupTile::didChangeDependencies()
{
    // Takes the store fresh from the provider's cache, then starts the history reload for it
    // without waiting.
    m_store = m_providers.storeProvider().fetchCacheStore();
    fireAndForget(updateLastBackupDate());
}

QCoro::Task<> BackupTile::updateLastBackupDate()
{
    // The tile may be destroyed while the query runs, so the guard is checked before any member is
    // written.
    QPointer<BackupTile> self(this);
    const QString storeID = m_store->storeID.value_or(QString());
    const QString action = backup::info(m_set).action;
    BackupProvider &backups = m_providers.backupProvider();
    const QList<BackupSchema> history = co_await backups.getBackup(storeID, action);
    if (!self)
        co_return;
    m_history = history;
    m_historyLine->setText(historyText());
}

QCoro::Task<bool> BackupTile::allowed()
{
    // Sets marked owner-only ask only whether the user is the owner; an employee's backup right
    // does not open them.
    if (backup::info(m_set).ownerOnly)
        co_return employee_rights::isOwner(m_providers);
    co_return co_await PermissionHelper::hasPermission(m_providers, m_store,
                                                       PermissionHelper::kBackup);
}

QCoro::Task<bool> BackupTile::exportData()
{
    // Everything the run needs is copied before the first suspension. After resuming, only self
    // decides whether the tile is touched again.
    QPointer<BackupTile> self(this);
    const QString storeID = m_store->storeID.value_or(QString());
    const QString storeName = m_store->storeName.value_or(QString());
    const QString action = backup::info(m_set).action;
    const QString date = m_backupDate;
    const bool hadHistory = !m_history.isEmpty();
    BackupProvider &backups = m_providers.backupProvider();
    const std::optional<QString> path =
        co_await backup::exportSet(m_providers, m_set, storeID, storeName, QDate::currentDate());
    // No path means there was nothing to export: no record is made and the caller gets false.
    if (!path)
        co_return false;
    // The history of this tile's own load decides; a row written since (by an
    // earlier visit of the screen) is looked for before inserting.
    const bool known = hadHistory || !(co_await backups.getBackup(storeID, action)).isEmpty();
    // Either way, the record gets this tile's construction time, not the moment of the export.
    if (known)
        co_await backups.update(storeID, action, date);
    else
        co_await backups.insert(storeID, action, date);
    // The history reload is started but not awaited, so the result returns at once.
    if (self)
        fireAndForget(updateLastBackupDate());
    co_return true;
}

QCoro::Task<bool> BackupTile::restoreData(std::function<void(backup::RestoreProgress)> progress)
{
    // Copies of the picker and the tile's values, taken before the dialog opens, keep this run on
    // the picker it began with even if setFilePicker changes it meanwhile.
    const FilePicker picker = filePicker();
    Providers &providers = m_providers;
    const backup::DataSet set = m_set;
    const QString storeID = m_store->storeID.value_or(QString());
    const std::optional<QString> path = co_await picker(this);
    // A closed dialog counts as "nothing restored" and yields false, not an exception.
    if (!path)
        co_return false;
    co_return co_await backup::restoreSet(providers, set, storeID, *path, progress);
}

// Reads the store id when called, whereas restoreData takes it before the picker waits.
QCoro::Task<bool> BackupTile::restoreFrom(QString path,
                                          std::function<void(backup::RestoreProgress)> progress)
{
    co_return co_await backup::restoreSet(m_providers, m_set, m_store->storeID.value_or(QString()),
                                          path, progress);
}

namespace {

// "12,000 records read (3.2 MB of 96.0 MB)".
QString progressText(const backup::RestoreProgress &progress)
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("%1 records read (%2 of %3)")
        .arg(locale.toString(progress.records),
             locale.formattedDataSize(progress.bytesRead, 1, QLocale::DataSizeSIFormat),
             locale.formattedDataSize(progress.fileSize, 1, QLocale::DataSizeSIFormat));
}

} // namespace

QCoro::Task<> BackupTile::onBackup()
{
    QPointer<BackupTile> self(this);
    const backup::SetInfo info = backup::info(m_set);
    const ThemeProvider &theme = m_providers.themeProvider();
    const bool permitted = co_await allowed();
    if (!self)
        co_return;
    // A refusal shows the fixed message and never opens the progress dialog.
    if (!permitted) {
        truthy_snackbar::show(this, theme, QStringLiteral("You do not have permission to backup"),
                              false);
        co_return;
    }
    loading_dialog::Handle dialog = loading_dialog::showMDialog(this, theme, info.backupProgress);
    // There are three outcomes: empty when the export threw, false when there was nothing to back
    // up, and true when the backup was written. Each gets its own snackbar.
    std::optional<bool> done;
    try {
        done = co_await exportData();
    } catch (const std::exception &error) {
        // Catching the exception lets the dialog close below on the failure path as well.
        qWarning("The backup of %s failed: %s", qPrintable(info.action), error.what());
    }
    dialog.close();
    if (!self)
        co_return;
    if (!done)
        truthy_snackbar::show(this, theme, info.title + QStringLiteral(" backup failed"), false);
    else
        truthy_snackbar::show(this, theme, *done ? info.backupDone : info.nothingToBackUp, *done);
}

QCoro::Task<> BackupTile::onRestore()
{
    QPointer<BackupTile> self(this);
    const backup::SetInfo info = backup::info(m_set);
    const ThemeProvider &theme = m_providers.themeProvider();
    const bool permitted = co_await allowed();
    if (!self)
        co_return;
    if (!permitted) {
        truthy_snackbar::show(this, theme, QStringLiteral("You do not have permission to restore"),
                              false);
        co_return;
    }
    // The file is chosen before the progress shows: the chooser has the keys
    // alone, and the progress stands only while the restore runs.
    const FilePicker picker = filePicker();
    const std::optional<QString> path = co_await picker(this);
    if (!self)
        co_return;
    if (!path) {
        truthy_snackbar::show(this, theme, QStringLiteral("Wrong backup file"), false);
        co_return;
    }
    loading_dialog::Handle dialog = loading_dialog::showMDialog(this, theme, info.restoreProgress);
    // The progress callback holds only a QPointer to the dialog, so reports that arrive after it
    // closes are dropped.
    QPointer<loading_dialog::LoadingDialog> shown = dialog.dialog();
    const auto progress = [shown](backup::RestoreProgress at) {
        if (shown)
            shown->setDetail(progressText(at));
    };
    bool done = false;
    // The refusal shown when the restore returned false, or threw an exception without its own
    // message.
    QString refusal = QStringLiteral("Wrong backup file");
    // A products restore empties a cart begun before it (its lines are the
    // products as they were): the cashier is told.
    const ProductProvider &cart = m_providers.productProvider();
    // A counter kept by the product provider. A change across the restore means a cart was emptied
    // during it.
    const int emptiedBefore = cart.cartsEmptiedByRestore();
    try {
        done = co_await restoreFrom(*path, progress);
    } catch (const std::exception &error) {
        qWarning("The restore of %s failed: %s", qPrintable(info.action), error.what());
        // A file that is not a regular file, another store's, or one with an
        // amount that is no number says why.
        if (const auto *clear = dynamic_cast<const FileError *>(&error))
            refusal = clear->message();
        else if (const auto *other = dynamic_cast<const backup::OtherStoreError *>(&error))
            refusal = other->message();
        else if (const auto *amount = dynamic_cast<const backup::NotAnAmountError *>(&error))
            refusal = amount->message();
    }
    dialog.close();
    if (!self)
        co_return;
    QString message = done ? info.restoreDone : refusal;
    // Only a successful restore that changed the counter adds the cart note.
    if (done && cart.cartsEmptiedByRestore() != emptiedBefore)
        message += kCartEmptied;
    truthy_snackbar::show(this, theme, message, done);
}
