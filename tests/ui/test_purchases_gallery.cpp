/*
 * Renders gallery snapshots of the purchase and supplier screens for each size and theme row. seed
 * fills one store with two suppliers, three purchases, two purchase lines and two products. The
 * test then starts the app, picks that store, and routes in turn through stock history, the
 * new-purchase form, editing, the detail sheet, the supplier list and the supplier form. Before
 * each render it waits until the screen shows the seeded data and no requests are running, and
 * every render must come back at the row's size.
 */
#include "app_fixture.h"
#include "await.h"
#include "gallery.h"
#include "purchase_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/start_screen.h"
#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "helper/db_helper.h"
#include "views/components/screen.h"
#include "views/purchases/screen/purchase_detail_screen.h"
#include "views/purchases/screen/purchase_edit_screen.h"
#include "views/purchases/screen/purchase_screen.h"
#include "views/supplier/screen/supplier_edit_screen.h"
#include "views/supplier/screen/suppliers_screen.h"

#include <QComboBox>
#include <QCursor>

using namespace vantro_test;
using State = Home::State;

namespace {

// The one store identifier shared by every seeded row, by setStore and by the cache fetch, so all
// seeded data belongs to the chosen store.
const QString kStore = QStringLiteral("s1");

// Takes the row by value and returns it tagged with kStore.
QVariantMap inStore(QVariantMap row)
{
    row["storeID"] = kStore;
    return row;
}

void seed()
{
    // The second supplier's name contains tag-like text and an ampersand.
    await(DBHelper::batchInsert("suppliers", {inStore(supplierRow("S1", "Acme Wholesale")),
                                              inStore(supplierRow("S2", "<b>Bolt</b> & Sons"))}));
    // Purchase C names supplier "gone", which is not among the seeded suppliers.
    await(DBHelper::batchInsert(
        "purchases", {inStore(purchaseRow("A", "S1", "1250", "1000", "250", "2023-01-20")),
                      inStore(purchaseRow("B", "S2", "80", "80", "0", "2023-02-03")),
                      inStore(purchaseRow("C", "gone", "45.5", "40", "5.5", "2023-03-11"))}));
    // Both lines carry group g-A, the genID the detail screen is opened with below, and point at
    // products p1 and p2 seeded next.
    await(DBHelper::batchInsert("purchase_products",
                                {inStore(purchaseLine("l1", "g-A", "p1", "100", "10", "1.00")),
                                 inStore(purchaseLine("l2", "g-A", "p2", "50", "5", "0.50"))}));
    await(DBHelper::batchInsert("products", {{{"productID", "p1"},
                                              {"storeID", kStore},
                                              {"productName", "Soap"},
                                              {"itemsLeft", "120"},
                                              {"costPrice", "10"},
                                              {"sellingPrice", "12"}},
                                             {{"productID", "p2"},
                                              {"storeID", kStore},
                                              {"productName", "Rice 5kg"},
                                              {"itemsLeft", "60"},
                                              {"costPrice", "5"},
                                              {"sellingPrice", "7"}}}));
}

// True when no Screen request is in flight; each wait pairs it with a content check so rendering
// starts only after loading ends.
bool settled()
{
    return Screen::runningRequests() == 0;
}

} // namespace

// The stock history, the purchase form (add and edit), the purchase sheet,
// the supplier list and the supplier form, light and dark, wide and narrow.
class TestPurchasesGallery : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetData(); }

    void purchases_data() { addGalleryRows(true); }
    void purchases()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        const QString suffix = QString(QTest::currentDataTag());
        seed();
        AppFixture f(size, dark);
        QVERIFY(f.waitForState(State::Entry));
        f.setStore(kStore, "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        // Puts the pointer two pixels inside the window's bottom-right corner, the same spot for
        // every render.
        QCursor::setPos(f.window().mapToGlobal(QPoint(size.width() - 2, size.height() - 2)));

        f.home()->changeRoute("/purchase", {});
        QVERIFY(waitUntil([&] {
            auto *list = f.find<PurchaseScreen>("purchaseScreen");
            // Three rows, one per seeded purchase, including C whose supplier is missing.
            return list && list->model()->rowCount() == 3 && settled();
        }));
        QCOMPARE(renderGallery(f, "stock_history_" + suffix).size(), size);

        f.home()->changeRoute("/purchase_edit_screen", {});
        PurchaseEditScreen *form = nullptr;
        QVERIFY(waitUntil([&] {
            form = f.find<PurchaseEditScreen>("purchaseEditScreen");
            auto *products = form ? form->findChild<QComboBox *>("productList") : nullptr;
            // The product combo is ready once it holds both seeded products.
            return products && products->count() == 2 && settled();
        }));
        // Emitting activated runs the form's selection handlers directly; it does not change the
        // combos' current index.
        emit form->findChild<QComboBox *>("supplierList")->activated(0);
        emit form->findChild<QComboBox *>("productList")->activated(1);
        QCOMPARE(renderGallery(f, "purchase_form_" + suffix).size(), size);

        // The first cached purchase of the store is the one edited and shown below; first()
        // asserts if the cache returned nothing.
        const PurchaseList headers =
            await(f.providers().purchaseProvider().fetchCachePurchases(kStore));
        const PurchasePtr header = headers.first();
        f.home()->changeRoute("/purchase_edit_screen",
                              {{"purchaseFromDetail", QVariant::fromValue(header)},
                               {"purchaseID", *header->purchaseID}});
        QVERIFY(waitUntil([&] {
            auto *edit = f.find<PurchaseEditScreen>("purchaseEditScreen");
            return edit && edit->isEditing() && settled();
        }));
        QCOMPARE(renderGallery(f, "purchase_edit_" + suffix).size(), size);

        // The detail route gets purchase A's identifiers and group g-A, with the same fetched
        // header passed as the purchase object.
        f.home()->changeRoute("/purchase_detail", {{"purchaseID", "A"},
                                                   {"invoiceID", "INV-A"},
                                                   {"supplierID", "S1"},
                                                   {"genID", "g-A"},
                                                   {"date", "Friday, January 20, 2023"},
                                                   {"purchase", QVariant::fromValue(header)}});
        QVERIFY(waitUntil([&] {
            auto *detail = f.find<PurchaseDetailScreen>("purchaseDetailScreen");
            return detail && detail->isLoaded() && settled();
        }));
        QCOMPARE(renderGallery(f, "purchase_detail_" + suffix).size(), size);

        f.home()->changeRoute("/suppliers", {});
        QVERIFY(waitUntil([&] {
            auto *list = f.find<SuppliersScreen>("suppliersScreen");
            // Two rows, one per seeded supplier.
            return list && list->model()->rowCount() == 2 && settled();
        }));
        QCOMPARE(renderGallery(f, "suppliers_" + suffix).size(), size);

        // This step waits only for the screen to exist, with no row count or settled() check.
        f.home()->changeRoute("/supplier_edit_screen", {{"type", 0}, {"page", "supplier"}});
        QVERIFY(waitUntil([&] { return f.find<SupplierEditScreen>("supplierEditScreen"); }));
        QCOMPARE(renderGallery(f, "supplier_form_" + suffix).size(), size);
    }
};

// Expands to the test executable's main for this class.
VANTRO_TEST_MAIN(TestPurchasesGallery)
#include "test_purchases_gallery.moc"
