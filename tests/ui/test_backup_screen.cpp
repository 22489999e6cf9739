/*
 * Drives the backup screen as a user would: it opens the screen in a bare window over fresh
 * providers, clicks the backup and restore chips of its tiles, and checks the snackbar message,
 * the progress dialogs seen, the history table and the data tables. Each test starts from reset
 * data, with store s-1 named Corner Shop and its own ID signed in. Restores read their file from
 * m_pick through a replaced file picker, unless a test puts back the desktop chooser. DialogWatch
 * is installed on the whole application once, and clickChip clears it and the snackbar before
 * every click.
 */
#include "await.h"
#include "employee_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/employee_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "helper/settings.h"
#include "models/employee_model.h"
#include "views/backup/item/backup_tile.h"
#include "views/backup/screen/backup_screen.h"
#include "widget/loading_dialog.h"
#include "widget/truthy_snackbar.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

using vantro_test::await;
using vantro_test::waitUntil;

namespace {

// The store's ID is also the ID init signs in with; employee tests sign in under their own ID
// instead.
const QString kStore = QStringLiteral("s-1");

// Remembers the text of every progress dialog that is shown.
class DialogWatch : public QObject
{
public:
    // Filled in show order; tests clear it before the click whose dialogs they check.
    QStringList shown;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only Show events of a LoadingDialog are recorded, with the text it has as it appears.
        if (event->type() == QEvent::Show)
            if (auto *d = qobject_cast<loading_dialog::LoadingDialog *>(watched))
                shown.append(d->text());
        // Returning false lets every event reach its target unchanged.
        return false;
    }
};

// A progress dialog counts as open only while it is visible under any top-level widget.
bool dialogOpen()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        for (auto *d : w->findChildren<loading_dialog::LoadingDialog *>())
            if (d->isVisible())
                return true;
    return false;
}

QString lastMessage()
{
    // Empty when no message has been shown since the last clear, which clickChip takes to mean the
    // action is still running.
    const auto messages = truthy_snackbar::lastMessages();
    return messages.isEmpty() ? QString() : messages.last().text;
}

} // namespace

// Fields are rebuilt for each test by init and open, and torn down by cleanup.
class TestBackupScreen : public QObject
{
    Q_OBJECT
    Providers *m_providers = nullptr;
    // The window is the parent of the screen, so deleting the window removes the screen as well.
    QWidget *m_window = nullptr;
    BackupScreen *m_screen = nullptr;
    DialogWatch m_dialogs;
    // The path the replaced file picker hands back; no value means the user chose no file.
    std::optional<QString> m_pick;
    // Every route the screen asked to go to, in order.
    QStringList m_routes;

    void open(int width = 1280)
    {
        m_window = new QWidget;
        m_window->resize(width, 800);
        // The route callback records navigation instead of changing screens, so a back-button
        // click can be checked.
        m_screen = new BackupScreen(
            *m_providers, [this](const QString &route, const QVariantMap &) { m_routes << route; },
            m_window);
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_screen);
        m_window->show();
        // Waiting for exposure gives the tiles their real geometry and visibility before any test
        // reads them.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    BackupTile *tile(const QString &action)
    {
        // Tile names are backupTile_ followed by the action, as in backupTile_unit.
        return m_screen->findChild<BackupTile *>("backupTile_" + action);
    }
    // Clicks a chip as a person would and waits for the message it ends with.
    QString clickChip(const QString &action, const QString &chip)
    {
        // Both records are cleared first, so the result belongs to this click alone.
        truthy_snackbar::clearMessages();
        m_dialogs.shown.clear();
        QPushButton *button = tile(action)->findChild<QPushButton *>(chip);
        QTest::mouseClick(button, Qt::LeftButton);
        // The first message may take up to 15 seconds; a click that ends with none yields a marker
        // text that fails any comparison.
        if (!waitUntil([] { return !lastMessage().isEmpty(); }, 15000))
            return QStringLiteral("<no message>");
        // The progress dialog has to close before the next click, and the message is read again
        // afterward so the latest one is returned.
        waitUntil([] { return !dialogOpen(); });
        return lastMessage();
    }
    // The stored ID decides who the screen treats as signed in.
    void signInAs(const QString &id) { settings::setValue(settings::kId, id); }
    // Stores one employee of kStore with the given backup flag and the store and employee flags
    // set, then fetches sellers so the provider knows the employee before the screen opens.
    void seedEmployee(const QString &id, int backupPerm)
    {
        QVariantMap row{{"employeeID", id},         {"storeID", kStore}, {"employee", "Ann"},
                        {"backupPerm", backupPerm}, {"storePerm", 1},    {"employeePerm", 1}};
        vantro_test::storeEmployees({EmployeeSchema::fromMap(row)});
        await(m_providers->employeeProvider().fetchSellers(kStore));
    }
    int historyRows(const QString &action)
    {
        // Counting the backup_history rows for one action shows that a repeated backup keeps one
        // row.
        return int(await(DBHelper::rawQuery("SELECT * FROM backup_history WHERE action_name = ?",
                                            {action}))
                       .size());
    }

private slots:
    // Installed once for the whole run, so it sees dialogs shown by every test.
    void initTestCase() { qApp->installEventFilter(&m_dialogs); }
    void init()
    {
        vantro_test::resetData();
        qputenv("VANTRO_SERVICE_URL", ""); // the local tables answer
        m_providers = new Providers;
        auto store = std::make_shared<StoreSchema>();
        store->storeID = kStore;
        store->storeName = QStringLiteral("Corner Shop");
        // The store is set on the provider directly; its name Corner Shop appears as Corner_Shop
        // in backup file names.
        m_providers->storeProvider().store = store;
        signInAs(kStore);
        m_pick.reset();
        m_routes.clear();
        // Restores get m_pick from a coroutine without any dialog, so a test sets m_pick before it
        // clicks restore.
        BackupTile::setFilePicker(
            [this](QWidget *) -> QCoro::Task<std::optional<QString>> { return pick(m_pick); });
    }
    void cleanup()
    {
        // The window, and with it the screen, goes before the providers the screen was built on.
        delete m_window;
        m_window = nullptr;
        delete m_providers;
        // Reset so that no later test keeps the lambda that captures this fixture.
        BackupTile::setFilePicker({});
    }

    // Each row gives a window width, the number of distinct tile left edges expected and whether
    // the back button shows; the widths sit on both sides of 800 and of 1400.
    void columnsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("back");
        QTest::newRow("800") << 800 << 1 << true;
        QTest::newRow("801") << 801 << 3 << false;
        QTest::newRow("802") << 802 << 2 << false;
        QTest::newRow("1400") << 1400 << 2 << false;
        QTest::newRow("1401") << 1401 << 3 << false;
    }
    void columnsByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, back);
        open(width);
        // Columns are counted as distinct x positions among the tiles.
        QSet<int> lefts;
        for (BackupTile *t : m_screen->tiles())
            lefts.insert(t->x());
        QCOMPARE(lefts.size(), columns);
        QCOMPARE(m_screen->tiles().first()->height(), BackupTile::kHeight);
        QCOMPARE(m_screen->backButton()->isVisible(), back);
        if (back) {
            QTest::mouseClick(m_screen->backButton(), Qt::LeftButton);
            // The back button asks for the root route and nothing else.
            QCOMPARE(m_routes, QStringList{"/"});
        }
        QStringList titles;
        for (BackupTile *t : m_screen->tiles())
            titles << t->findChild<QLabel *>("tileTitle")->text();
        // Nine tiles in a fixed order; the gallery test relies on Products being fifth.
        QCOMPARE(titles,
                 QStringList({"Categories", "Customers", "Employees", "Invoices", "Products",
                              "Stock History", "Store", "Suppliers", "Product Unit"}));
    }

    // Each tile's buttons say which data set they back up or restore: a
    // screen reader heard nine "Backup" and nine "Restore" buttons.
    void chipsNameTheirDataSet()
    {
        open();
        QStringList names;
        for (BackupTile *t : m_screen->tiles()) {
            const QString title = t->findChild<QLabel *>("tileTitle")->text();
            for (const char *chip : {"backupChip", "restoreChip"}) {
                auto *button = t->findChild<QPushButton *>(chip);
                // The accessible name is the chip's text, a space and the tile's title, for
                // example Backup Products.
                const QString name =
                    QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
                QCOMPARE(name, button->text() + ' ' + title);
                names << name;
            }
        }
        // Nine tiles with two chips each give 18 names.
        QCOMPARE(names.size(), 18);
        QVERIFY(names.contains("Backup Products"));
        QVERIFY(names.contains("Restore Stock History"));
    }

    void ownerExportsAndRestores()
    {
        // One unit row gives the unit backup something to export.
        await(DBHelper::insert("units", {{"unitID", "u1"}, {"storeID", kStore}, {"unit", "Box"}}));
        open();
        BackupTile *units = tile("unit");
        // Before any backup the history line reads No backup yet.
        QVERIFY(waitUntil(
            [&] { return units->findChild<QLabel *>("historyLine")->text() == "No backup yet"; }));

        QCOMPARE(clickChip("unit", "backupChip"), QStringLiteral("Unit backup successful"));
        // Exactly one progress dialog appears, named by the tile's title, Product Unit.
        QCOMPARE(m_dialogs.shown, QStringList{"Product Unit data backup in progress..."});
        // The expected line is built from the tile's own stored date, parsed as yyyy-MM-dd HH:mm
        // and printed in US English; 2023-07-05 15:04 becomes Last backup on 7/5/2023 3:04 PM.
        const QDateTime when = QDateTime::fromString(units->backupDate(), "yyyy-MM-dd HH:mm");
        const QString line =
            "Last backup on " +
            QLocale(QLocale::English, QLocale::UnitedStates).toString(when, "M/d/yyyy h:mm AP");
        QVERIFY(
            waitUntil([&] { return units->findChild<QLabel *>("historyLine")->text() == line; }));
        // A second backup succeeds but still leaves one history row for unit.
        QCOMPARE(clickChip("unit", "backupChip"), QStringLiteral("Unit backup successful"));
        QCOMPARE(historyRows("unit"), 1);
        // With no supplier rows the backup reports no data and records no history.
        QCOMPARE(clickChip("suppliers", "backupChip"),
                 QStringLiteral("No suppliers data available"));
        QCOMPARE(historyRows("suppliers"), 0);

        // The export goes to vantro_backup under the downloads folder, named by today's date, the
        // store name with underscores and the action.
        const QString file = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) +
                             "/vantro_backup/" + QDate::currentDate().toString("yyyy-MM-dd") +
                             "-Corner_Shop_unit.csv";
        QVERIFY(QFile::exists(file));
        // An extra unit row is added before the restore; afterward only one row is left, so the
        // restore replaces the table's rows with those in the file.
        await(DBHelper::insert("units", {{"unitID", "u2"}, {"storeID", kStore}}));
        m_pick = file;
        QCOMPARE(clickChip("unit", "restoreChip"), QStringLiteral("Unit restore successful"));
        QCOMPARE(await(DBHelper::rawQuery("SELECT unitID FROM units")).size(), 1);
        // A restore leaves the history line as it was.
        QCOMPARE(units->findChild<QLabel *>("historyLine")->text(), line);

        // No file chosen, and a file of another set: nothing changes.
        m_pick.reset();
        QCOMPARE(clickChip("unit", "restoreChip"), QStringLiteral("Wrong backup file"));
        m_pick = file;
        // A unit file given to the categories tile is rejected after its progress dialog has
        // shown, and the units table keeps its one row.
        QCOMPARE(clickChip("categories", "restoreChip"), QStringLiteral("Wrong backup file"));
        QCOMPARE(m_dialogs.shown, QStringList{"Category data restore in progress..."});
        QCOMPARE(await(DBHelper::rawQuery("SELECT unitID FROM units")).size(), 1);

        // A file with an amount that is no number says where it is.
        QFile customers(vantro_test::homePath() + "/customers.csv");
        QVERIFY(customers.open(QIODevice::WriteOnly));
        customers.write("\"{customerID: c1, employeeID: e, storeID: s-1, name: Ada, mobile: m, "
                        "gender: g, email: e, address: a, totalSpent: 0, debt: 1,500.00, "
                        "createdAt: c, updatedAt: u}\"");
        customers.close();
        m_pick = customers.fileName();
        QCOMPARE(clickChip("customers", "restoreChip"),
                 QStringLiteral("Customers file, record 1 (c1): debt is not a number"));
        QVERIFY(await(DBHelper::rawQuery("SELECT * FROM customers")).isEmpty());
    }

    // The restore's file chooser, opened by keyboard, has the keys: it is
    // the only dialog while the file is chosen (the progress shows only
    // while the restore runs), and the keys come back to the chip however
    // it ends.
    void restoreChoosesTheFileFirst_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("file typed") << true;
        QTest::newRow("escape") << false;
    }
    void restoreChoosesTheFileFirst()
    {
        QFETCH(bool, chosen);
        BackupTile::setFilePicker({}); // the desktop chooser
        await(DBHelper::insert("units", {{"unitID", "u1"}, {"storeID", kStore}, {"unit", "Box"}}));
        open();
        QCOMPARE(clickChip("unit", "backupChip"), QStringLiteral("Unit backup successful"));
        // The window must be active so the key presses reach the focused chip.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QPushButton *chip = tile("unit")->findChild<QPushButton *>("restoreChip");
        // Tab focus gives the chip keyboard focus as a user would.
        chip->setFocus(Qt::TabFocusReason);
        truthy_snackbar::clearMessages();
        m_dialogs.shown.clear();
        // Return on the focused chip starts the restore.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);

        // QPointer reads null if the chooser is deleted while the test still holds it.
        QPointer<QFileDialog> chooser;
        // The chooser named backupFileDialog has to be visible and active and has to hold the
        // focused widget.
        QVERIFY(waitUntil([&] {
            chooser = m_window->findChild<QFileDialog *>("backupFileDialog");
            return chooser && chooser->isVisible() && chooser->isActiveWindow() &&
                   chooser->isAncestorOf(QApplication::focusWidget());
        }));
        QVERIFY(!dialogOpen());
        QVERIFY(m_dialogs.shown.isEmpty());
        // The file name is typed into the chooser's own window, one character at a time, then
        // confirmed with Return.
        QWindow *keys = chooser->windowHandle();
        if (chosen) {
            const QString name = "vantro_backup/" + QDate::currentDate().toString("yyyy-MM-dd") +
                                 "-Corner_Shop_unit.csv";
            for (const QChar c : name)
                QTest::keyClick(keys, c.toLatin1());
            QTest::keyClick(keys, Qt::Key_Return);
        } else {
            QTest::keyClick(keys, Qt::Key_Escape);
        }
        // Either way a message follows: a typed name restores the file, and Escape counts as no
        // file chosen.
        QVERIFY(waitUntil([] { return !lastMessage().isEmpty(); }, 15000));
        QCOMPARE(lastMessage(), chosen ? QStringLiteral("Unit restore successful")
                                       : QStringLiteral("Wrong backup file"));
        QCOMPARE(m_dialogs.shown,
                 chosen ? QStringList{"Product Unit data restore in progress..."} : QStringList());
        // Focus has to return to the restore chip; on failure the message names the class of
        // whatever holds focus.
        QVERIFY2(waitUntil([&] { return QApplication::focusWidget() == chip; }),
                 QApplication::focusWidget()
                     ? QApplication::focusWidget()->metaObject()->className()
                     : "nothing");
        // Tab then moves focus to another widget inside the window, so keyboard navigation goes on
        // from the chip.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab);
        QVERIFY(waitUntil([&] {
            QWidget *now = QApplication::focusWidget();
            return now && now != chip && m_window->isAncestorOf(now);
        }));
    }

    // A products restore empties a cart begun before it (its lines hold the
    // products as they were) and says so; a categories restore leaves it.
    void aProductsRestoreEmptiesTheCart_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("products") << "products"
                                  << "Products restore successful. The cart was emptied: add its "
                                     "products again from the restored list"
                                  << true;
        QTest::newRow("categories") << "categories"
                                    << "Categories restore successful" << false;
    }
    void aProductsRestoreEmptiesTheCart()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        QFETCH(bool, emptied);
        await(DBHelper::insert("categories",
                               {{"categoryID", "c1"}, {"storeID", kStore}, {"category", "Fruit"}}));
        // One category c1 with one product in it, so both rows back up data.
        await(DBHelper::insert("products", {{"productID", "A"},
                                            {"storeID", kStore},
                                            {"categoryID", "c1"},
                                            {"productName", "Apples"},
                                            {"itemsLeft", "10"},
                                            {"sellingPrice", "2.5"}}));
        open();
        // The action under test is backed up first, so its file exists for the restore.
        const QString backedUp = clickChip(action, "backupChip");
        QVERIFY2(backedUp.endsWith("backup successful"), qPrintable(backedUp));
        ProductProvider &cart = m_providers->productProvider();
        const ProductList products = await(cart.fetchProductsByCategory(kStore, "c1"));
        QCOMPARE(products.size(), 1);
        // Two of the product go into the cart before the restore.
        cart.addToCart(2, products.first());
        // The restore file follows the backup naming, with the action as the last part.
        m_pick = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) +
                 "/vantro_backup/" + QDate::currentDate().toString("yyyy-MM-dd") + "-Corner_Shop_" +
                 action + ".csv";
        QCOMPARE(clickChip(action, "restoreChip"), message);
        QCOMPARE(cart.cart().isEmpty(), emptied);
    }

    void employeePermissions_data()
    {
        QTest::addColumn<int>("backupPerm");
        QTest::newRow("with the Backup flag") << 1;
        QTest::newRow("without it") << 0;
    }
    void employeePermissions()
    {
        QFETCH(int, backupPerm);
        // The employee is seeded with the row's flag and signed in before the screen opens.
        seedEmployee("e-1", backupPerm);
        signInAs("e-1");
        open();
        // Employees and Store stay with the owner whatever the flag.
        for (const QString action : {"employees", "stores", "unit"}) {
            const bool allowed = backupPerm && action == "unit";
            // No unit rows are seeded, so an allowed unit backup reports no data, yet its progress
            // dialog still shows once.
            QCOMPARE(clickChip(action, "backupChip"),
                     allowed ? QStringLiteral("No unit data available")
                             : QStringLiteral("You do not have permission to backup"));
            QCOMPARE(m_dialogs.shown.size(), allowed ? 1 : 0);
            m_pick.reset();
            // A refused restore reports the missing permission; an allowed one with no file chosen
            // is treated as a wrong file.
            QCOMPARE(clickChip(action, "restoreChip"),
                     allowed ? QStringLiteral("Wrong backup file")
                             : QStringLiteral("You do not have permission to restore"));
            // No file chosen: no progress either.
            QVERIFY(m_dialogs.shown.isEmpty());
        }
        // The seeded employee is the only row left after all the refused and empty actions.
        QCOMPARE(await(DBHelper::rawQuery("SELECT * FROM employees")).size(), 1);
    }

private:
    // Hands the path back as the task's result without waiting on anything.
    static QCoro::Task<std::optional<QString>> pick(std::optional<QString> path) { co_return path; }
};

VANTRO_TEST_MAIN(TestBackupScreen)
#include "test_backup_screen.moc"
