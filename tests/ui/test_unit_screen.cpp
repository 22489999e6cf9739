/*
 * UI tests for the unit add/edit screen. Each test starts from reset data, installs a
 * ServiceDouble and builds Providers holding a store. It then opens UnitEditScreen with a product,
 * and the screen's navigation callback records the route and data it would switch to. The tests
 * drive widgets with QTest and check several results: the requests the double received, rows in
 * the local units table, the sync queue and the recorded navigation. The delay mode chosen per
 * test decides whether the screen's pauses wait for firePending or run at once.
 */
#include "await.h"
#include "product_fixture.h"
#include "service_double.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/unit_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/khttp.h"
#include "models/login_model.h"
#include "views/components/form_field.h"
#include "views/components/record_grid_view.h"
#include "views/product_unit/item/unit_item.h"
#include "views/product_unit/screen/unit_edit_screen.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/form_drop_down.h"
#include "widget/swipe_to_delete_card.h"
#include "widget/truthy_snackbar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using vantro_test::await;
using vantro_test::kProductStore;

using vantro_test::waitUntil;

namespace {

// Returns the first visible ConfirmDeleteDialog among top-level windows, or null. Callers poll it
// through waitUntil because the dialog need not exist right after the swipe or click that asks for
// it.
ConfirmDeleteDialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<ConfirmDeleteDialog *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// Selecting all before typing makes the keystrokes replace the field's contents instead of
// appending, so "Box" becomes "Crate" rather than "BoxCrate".
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Presses at the card's centre, moves horizontally in four steps and releases at the full offset.
// With dx = -250 the moves land at -62, -125, -187 and -250, because integer division truncates
// toward zero.
void drag(QWidget *card, int dx)
{
    const QPoint start(card->width() / 2, card->height() / 2);
    QTest::mousePress(card, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(card, start + QPoint(dx * step / 4, 0));
    QTest::mouseRelease(card, Qt::LeftButton, {}, start + QPoint(dx, 0));
}

// Counts the rows the local database returns for this unitID, so 0 means the unit is gone locally.
int localUnits(const QString &id)
{
    return await(DBHelper::rawQuery("SELECT * FROM units WHERE unitID = ?", {id})).size();
}

} // namespace

// Each slot runs between init and cleanup. The fields hold per-test state that init rebuilds.
class TestUnitScreen : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    std::unique_ptr<Providers> m_providers;
    // m_route, m_data and m_switches record the last navigation the screen asked for and how many
    // it asked for.
    QString m_route;
    QVariantMap m_data;
    int m_switches = 0;
    // The product handed to the screen. Tests expect this same pointer to come back when the
    // screen navigates away.
    ProductPtr m_product;

    // Writes the same row to the local table and to the service double's records, so local and
    // remote views of the unit agree before the screen loads.
    void seedUnit(const QString &id, const QString &name, const QString &status = "Active")
    {
        const QVariantMap row{{"unitID", id},
                              {"storeID", kProductStore},
                              {"unit", name},
                              {"employeeID", kProductStore},
                              {"description", "d"},
                              {"status", status},
                              {"createdAt", "January 1, 2024 9:00 AM"}};
        await(DBHelper::insert("units", row));
        m_service->records["units"].insert(id, row);
    }

    // Builds the screen's input from the product plus any extra keys; a "unit_id" key opens it in
    // edit mode. The callback only records navigation and never switches screens.
    std::unique_ptr<UnitEditScreen> open(const QVariantMap &extra = {}, int width = 1000)
    {
        QVariantMap data{{"product", QVariant::fromValue(m_product)}};
        data.insert(extra);
        auto screen = std::make_unique<UnitEditScreen>(
            *m_providers,
            [this](const QString &route, const QVariantMap &d) {
                m_route = route;
                m_data = d;
                ++m_switches;
            },
            data);
        screen->resize(width, 900);
        screen->show();
        // QVERIFY returns from the enclosing function on failure, which cannot compile in a
        // function returning a pointer. Wrapping it in a void lambda lets the check run here.
        [&] { QVERIFY(waitUntil([&] { return !screen->unitList()->isLoading(); })); }();
        return screen;
    }

    // Polls for up to 5000 ms. If the id has no valid model index, it stops at once and returns
    // null. Otherwise it waits until the grid has built a UnitItem for that row.
    static UnitItem *card(UnitEditScreen &screen, const QString &id)
    {
        UnitItem *found = nullptr;
        waitUntil(
            [&] {
                const QModelIndex index = screen.unitList()->model()->indexOf(id);
                if (!index.isValid())
                    return true;
                found = qobject_cast<UnitItem *>(screen.unitList()->grid()->cardFor(index));
                return found != nullptr;
            },
            5000);
        return found;
    }

    // Saving a unit must return to the product edit screen carrying the unchanged product.
    void expectReturnWithTheProduct()
    {
        QCOMPARE(m_route, QString("/product_edit_screen"));
        QCOMPARE(m_data.value("product").value<ProductPtr>(), m_product);
    }

private slots:
    // A fresh login row holding a token the double issued is stored for the store. The store's
    // employeeID "emp-7" is what add_unit must later send.
    void init()
    {
        vantro_test::resetData();
        KHTTP::setTimeoutMs(5000);
        m_service = new ServiceDouble(this);
        m_service->install();
        await(LoginModel::insertDB("store", kProductStore, m_service->issueToken(kProductStore)));
        m_providers = std::make_unique<Providers>();
        auto store = std::make_shared<StoreSchema>();
        store->storeID = kProductStore;
        store->employeeID = "emp-7";
        m_providers->storeProvider().store = store;
        m_product = std::make_shared<ProductSchema>();
        m_product->productName = "Unsaved input";
        m_route.clear();
        m_data.clear();
        m_switches = 0;
    }
    // Deleting leftover dialogs keeps a dialog from one test from being found by openDialog in the
    // next. Providers are dropped before the service double they use.
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(w))
                delete w;
        }
        m_providers.reset();
        delete m_service;
        m_service = nullptr;
    }

    void addSavesAndReturnsWithTheProduct()
    {
        // Manual mode holds each pause until firePending, so the busy "Adding unit..." state can
        // be observed before the save completes.
        delay::ScopedMode pauses(delay::Mode::Manual);
        auto screen = open();
        QCOMPARE(screen->title(), QString("Add Unit"));
        QCOMPARE(screen->statusPicker()->faceText(), QString("Active"));

        // Both fields are required: both messages, nothing sent.
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QCOMPARE(screen->nameField()->errorText(), QString("Enter unit name"));
        QCOMPARE(screen->descriptionField()->errorText(), QString("Enter description number"));
        // No pending pause shows the failed validation scheduled nothing.
        QCOMPARE(delay::pendingCount(), 0);

        type(screen->nameField()->edit(), "Kg");
        type(screen->descriptionField()->edit(), "Kilogram");
        // Index 1 in the status picker is the one expected to be sent as "Inactive".
        screen->statusPicker()->setCurrentIndex(1);
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QCOMPARE(screen->saveButton()->text(), QString("Adding unit..."));
        QVERIFY(!screen->saveButton()->isEnabled());
        // Releasing the held pause lets the save proceed to the service and to navigation.
        delay::firePending();
        QVERIFY(waitUntil([&] { return m_switches == 1; }));
        expectReturnWithTheProduct();

        const auto sent = m_service->requestsTo("add_unit");
        QCOMPARE(sent.size(), 1);
        const QVariantMap form = sent.first().form;
        QCOMPARE(form.value("unit").toString(), QString("Kg"));
        QCOMPARE(form.value("description").toString(), QString("Kilogram"));
        QCOMPARE(form.value("status").toString(), QString("Inactive"));
        QCOMPARE(form.value("storeID").toString(), kProductStore);
        QCOMPARE(form.value("employeeID").toString(), QString("emp-7"));
        // The unitID is generated by the screen, so it is read back from the request and used to
        // find the local row.
        QCOMPARE(localUnits(form.value("unitID").toString()), 1);
    }

    // An inactive unit stays inactive when only its name changes.
    void editKeepsTheStoredStatus()
    {
        delay::ScopedMode pauses(delay::Mode::Immediate);
        seedUnit("u1", "Box", "Inactive");
        // Fetching first puts u1 in the unit provider, so the screen can fill its fields when
        // opened with that id.
        await(m_providers->unitProvider().fetchUnits(kProductStore));
        auto screen = open({{"unit_id", "u1"}});
        QCOMPARE(screen->title(), QString("Edit Unit"));
        QCOMPARE(screen->nameField()->text(), QString("Box"));
        QCOMPARE(screen->statusPicker()->faceText(), QString("Inactive"));
        type(screen->nameField()->edit(), "Crate");
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_switches == 1; }));
        expectReturnWithTheProduct();
        const QVariantMap form = m_service->requestsTo("update_unit").first().form;
        QCOMPARE(form.value("unit").toString(), QString("Crate"));
        QCOMPARE(form.value("status").toString(), QString("Inactive"));
        QCOMPARE(form.value("unitID").toString(), QString("u1"));
        const auto row = await(DBHelper::rawQuery("SELECT * FROM units WHERE unitID = 'u1'"));
        QCOMPARE(row.first().value("status").toString(), QString("Inactive"));
    }

    void editOnACardCarriesTheProduct()
    {
        seedUnit("u1", "Box");
        auto screen = open();
        QTest::mouseClick(card(*screen, "u1")->editButton(), Qt::LeftButton);
        QCOMPARE(m_route, QString("/unit_edit_screen"));
        QCOMPARE(m_data.value("unit_id").toString(), QString("u1"));
        QCOMPARE(m_data.value("product").value<ProductPtr>(), m_product);
    }

    // The units' rows reach as far as the form's fields and no further, and
    // each row has its Edit at its end, as the other lists do.
    void rowsLineUpWithTheForm_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("1000") << 1000;
        QTest::newRow("600") << 600;
    }
    // Each width from the data table is checked separately.
    void rowsLineUpWithTheForm()
    {
        QFETCH(int, width);
        seedUnit("u1", "Box");
        seedUnit("u2", "Kg");
        auto screen = open({}, width);
        UnitItem *first = card(*screen, "u1");
        UnitItem *second = card(*screen, "u2");
        QVERIFY(first && second);
        const auto span = [&](QWidget *w) {
            return QRect(w->mapTo(screen.get(), QPoint(0, 0)), w->size());
        };
        const auto field = [&] { return span(screen->nameField()); };
        const auto left = [&] { return first->x() < second->x() ? span(first) : span(second); };
        const auto right = [&] { return first->x() < second->x() ? span(second) : span(first); };
        // On a slow machine the page may still be settling (a scroll bar
        // coming or going): the settled layout is the one that counts.
        waitUntil(
            [&] { return left().left() == field().left() && right().right() == field().right(); });
        QCOMPARE(left().left(), field().left());
        QCOMPARE(right().right(), field().right());
        auto *name = first->findChild<QLabel *>("unitName");
        // The edit button must start after the name label and end in the right half of the card.
        QVERIFY(span(first->editButton()).left() > span(name).left());
        QVERIFY(span(first->editButton()).right() > span(first).center().x());
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Expected columns at each boundary: 800 gives one, 801 gives three, 1400 gives two, and
        // 1401 gives three again.
        for (const auto &[w, c] : {std::pair{800, 1}, {801, 3}, {1400, 2}, {1401, 3}})
            QTest::addRow("%d", w) << w << c;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        seedUnit("u1", "Box");
        auto screen = open({}, width);
        QCOMPARE(screen->unitList()->grid()->columnCount(), columns);
    }

    // A swipe towards the start asks; "YES" deletes at once (no pause), "NO"
    // keeps the unit; a swipe the other way does nothing.
    void swipes_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("online");
        QTest::newRow("start to end") << 250 << "" << true;
        QTest::newRow("end to start, NO") << -250 << "NO" << true;
        QTest::newRow("end to start, YES") << -250 << "YES" << true;
        QTest::newRow("end to start, YES, offline") << -250 << "YES" << false;
    }
    void swipes()
    {
        QFETCH(int, dx);
        QFETCH(QString, answer);
        QFETCH(bool, online);
        delay::ScopedMode pauses(delay::Mode::Manual); // a pause would never end
        seedUnit("u1", "Box");
        seedUnit("u2", "Bag");
        // Without the service URL the screen works offline, so a confirmed delete is expected to
        // be queued for sync instead of sent.
        if (!online)
            qunsetenv("VANTRO_SERVICE_URL");
        auto screen = open({}, 600);
        UnitItem *item = card(*screen, "u1");
        QVERIFY(item);
        // A zero slide duration lets the card settle without waiting for an animation.
        item->card()->setSlideDuration(0);
        drag(item->card(), dx);
        // An empty answer marks the start-to-end swipe, which must neither ask nor leave the card
        // displaced.
        if (answer.isEmpty()) {
            QVERIFY(!openDialog());
            QCOMPARE(item->card()->offset(), 0);
            return;
        }
        QVERIFY(waitUntil([] { return openDialog() != nullptr; }));
        QCOMPARE(openDialog()->title(), QString("Delete Box?"));
        QTest::mouseClick(answer == "YES" ? openDialog()->yesButton() : openDialog()->noButton(),
                          Qt::LeftButton);
        if (answer == "NO") {
            QVERIFY(waitUntil([&] { return !item->card()->isAsking(); }));
            QCOMPARE(item->card()->offset(), 0);
            QCOMPARE(localUnits("u1"), 1);
            return;
        }
        // After YES the row leaves the model. Zero pending pauses then shows the delete was not
        // delayed, and u2 shows only the swiped unit went.
        QVERIFY(waitUntil([&] { return screen->unitList()->model()->rowOf("u1") < 0; }));
        QCOMPARE(delay::pendingCount(), 0);
        QCOMPARE(localUnits("u1"), 0);
        QVERIFY(screen->unitList()->model()->rowOf("u2") >= 0);
        if (online) {
            QCOMPARE(m_service->requestsTo("delete_unit").size(), 1);
        } else {
            QCOMPARE(vantro_test::syncQueue(), QStringList({"units/u1/delete"}));
        }
    }

    // The grid below the form deletes the unit being edited: the form keeps
    // what it shows, and its save, the delete taken by the service meanwhile,
    // sends nothing, says so and keeps the user there.
    void editedUnitDeletedBelowTheForm()
    {
        delay::ScopedMode pauses(delay::Mode::Immediate);
        seedUnit("u1", "Box");
        await(m_providers->unitProvider().fetchUnits(kProductStore));
        auto screen = open({{"unit_id", "u1"}});
        // The delete is requested directly on the card instead of by dragging.
        card(*screen, "u1")->card()->requestDelete();
        QVERIFY(waitUntil([] { return openDialog() != nullptr; }));
        QTest::mouseClick(openDialog()->yesButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return screen->unitList()->model()->rowOf("u1") < 0; }));
        QCOMPARE(screen->title(), QString("Edit Unit"));
        QCOMPARE(screen->nameField()->text(), QString("Box"));
        QCOMPARE(m_service->requestsTo("delete_unit").size(), 1);
        // Online, the delete reaches the service and nothing is queued.
        QCOMPARE(vantro_test::syncQueue(), QStringList());
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([] {
            const auto shown = truthy_snackbar::lastMessages();
            return !shown.isEmpty() &&
                   shown.last().text == QString("This unit was deleted on this device");
        }));
        // After the refused save the button must be usable again. No update is sent or queued, and
        // no navigation happens.
        QVERIFY(waitUntil([&] { return screen->saveButton()->isEnabled(); }));
        QVERIFY(m_service->requestsTo("update_unit").isEmpty());
        QCOMPARE(vantro_test::syncQueue(), QStringList());
        QCOMPARE(m_switches, 0);
    }
};

// The test class is declared in this .cpp file, so its moc output is included right after this
// line.
VANTRO_TEST_MAIN(TestUnitScreen)
#include "test_unit_screen.moc"
