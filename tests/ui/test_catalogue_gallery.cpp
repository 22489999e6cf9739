/*
 * Seeds four categories and four units for store s1, then renders the category list, the category
 * add and edit forms and the unit screen for each gallery size and theme. Each picture is taken
 * only after its screen is found by object name and, where the screen loads, after loading has
 * ended. resetData in init keeps rows seeded for one gallery row from reaching the next.
 */
#include "app_fixture.h"
#include "await.h"
#include "gallery.h"
#include "picture_host.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/my_app.h"
#include "app/start_screen.h"
#include "controllers/category_provider.h"
#include "controllers/providers.h"
#include "controllers/unit_provider.h"
#include "helper/db_helper.h"
#include "views/category/screen/category_screen.h"
#include "views/product_unit/screen/unit_edit_screen.h"

#include <QCursor>

using namespace vantro_test;
using State = Home::State;

using vantro_test::waitUntil;

namespace {

void seedCatalogue()
{
    // Three colours for four names, so the first three categories get a picture and Household has
    // none.
    const QColor colours[] = {QColor(0xFFE57373), QColor(0xFF81C784), QColor(0xFF64B5F6)};
    // The second name is much longer than the others.
    const QStringList names{"Drinks", "Fresh fruit and vegetables from the market", "Snacks",
                            "Household"};
    for (int i = 0; i < names.size(); ++i) {
        QVariantMap row{
            {"categoryID", QString("c%1").arg(i)}, {"storeID", "s1"}, {"category", names[i]}};
        if (i < 3)
            row.insert("image", QString::fromLatin1(pngBytes(colours[i], 120).toBase64()));
        await(DBHelper::insert("categories", row));
    }
    const QStringList units{"Kg", "Box", "Litre", "Bag"};
    // Each unit is stored active, with a description built from its name.
    for (const QString &unit : units)
        await(DBHelper::insert("units", {{"unitID", "u-" + unit},
                                         {"storeID", "s1"},
                                         {"unit", unit},
                                         {"description", unit + " of goods"},
                                         {"status", "Active"}}));
}

} // namespace

// The category list, the category form (add and edit) and the unit screen,
// light and dark, wide and narrow.
class TestCatalogueGallery : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetData(); }

    void screens_data() { addGalleryRows(true); }
    void screens()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        const QString suffix = QString(QTest::currentDataTag());
        seedCatalogue();
        AppFixture f(size, dark);
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        // Parks the pointer two pixels in from the window's lower right corner before any screen
        // is drawn.
        QCursor::setPos(f.window().mapToGlobal(QPoint(size.width() - 2, size.height() - 2)));

        f.home()->changeRoute("/category", {});
        QVERIFY(waitUntil([&] {
            auto *screen = f.find<CategoryScreen>("categoryScreen");
            return screen && !screen->isLoading();
        }));
        // The list picture must have exactly the window's size.
        QCOMPARE(renderGallery(f, "category_list_" + suffix).size(), size);

        f.home()->changeRoute("/category_edit_screen", {{"page", "category"}});
        QVERIFY(waitUntil([&] { return f.find<QWidget>("categoryEditScreen") != nullptr; }));
        renderGallery(f, "category_form_add_" + suffix);

        // The provider's categories are fetched before the route opens the edit form for c0.
        await(f.providers().categoryProvider().fetchCategories("s1"));
        f.home()->changeRoute("/category_edit_screen",
                              {{"category_id", "c0"}, {"page", "category"}});
        QVERIFY(waitUntil([&] { return f.find<QWidget>("categoryEditScreen") != nullptr; }));
        renderGallery(f, "category_form_edit_" + suffix);

        f.home()->changeRoute("/unit_edit_screen", {});
        QVERIFY(waitUntil([&] {
            auto *screen = f.find<UnitEditScreen>("unitEditScreen");
            // The unit screen is ready only when its list has finished loading.
            return screen && !screen->unitList()->isLoading();
        }));
        renderGallery(f, "unit_screen_" + suffix);
    }
};

VANTRO_TEST_MAIN(TestCatalogueGallery)
#include "test_catalogue_gallery.moc"
