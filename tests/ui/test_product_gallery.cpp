/*
 * Drives the whole application through AppFixture at each gallery size and theme, and saves a
 * rendering of every product page into the gallery. The catalogue goes into the local tables
 * before the fixture is built, and the app then goes from its entry state into the shell for one
 * store. From there the test routes through the product list, the search, the add form, the edit
 * form and its description preview, the detail, and a low-stock detail. Before each picture it
 * waits for the page's own sign that it is ready. Each image is named after its page and the row's
 * data tag, and its size must match the window.
 */
#include "app_fixture.h"
#include "await.h"
#include "gallery.h"
#include "picture_host.h"
#include "product_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/start_screen.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "views/products/screen/product_detail_screen.h"
#include "views/products/screen/product_edit_screen.h"
#include "views/products/screen/product_screen.h"
#include "views/products/screen/product_search_screen.h"

#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace vantro_test;
using State = Home::State;

namespace {

// Gives the colour's PNG from pngBytes as Base64 Latin-1 text, which is the form the image columns
// of a product row take here.
QString pictureText(const QColor &color)
{
    return QString::fromLatin1(pngBytes(color, 160).toBase64());
}

// A small shop's catalogue in the local tables: two categories, a unit, and
// products with and without pictures, one low on stock.
void storeCatalogue()
{
    // The null first argument passes no service double, so these rows go only where seedCategory
    // puts local records.
    seedCategory(nullptr, "c1", "Drinks");
    seedCategory(nullptr, "c2", "Snacks");
    await(DBHelper::insert("units", {{"unitID", "u1"},
                                     {"storeID", kProductStore},
                                     {"unit", "Bottle"},
                                     {"employeeID", kProductStore},
                                     {"status", "Active"},
                                     {"createdAt", "January 1, 2024 9:00 AM"}}));
    // Each entry holds the name, the items left and the selling price, in the order productRow
    // takes them. The long name and the price of 1234.5 test how long text and big amounts fit.
    // "Orange juice" at 3 with the alert at 5 is the product the low-stock detail opens.
    const QList<QStringList> products{{"Sparkling water", "24", "1.5"},
                                      {"Orange juice", "3", "2.25"},
                                      {"Cola", "40", "1.99"},
                                      {"Iced tea with lemon and a long name", "12", "1234.5"},
                                      {"Ginger beer", "0", "2.8"}};
    // There are three colours for five products, so only p0, p1 and p2 get a first picture, while
    // p3 and p4 keep the placeholder.
    const QList<QColor> colours{Qt::darkCyan, Qt::darkYellow, Qt::darkRed};
    for (int i = 0; i < products.size(); ++i) {
        QVariantMap row =
            productRow(QString("p%1").arg(i), "c1", products[i][0], products[i][1], products[i][2]);
        row.insert("alertQuantity", "5");
        row.insert("unit", "Bottle");
        if (i < colours.size())
            row.insert("image", pictureText(colours[i]));
        // Only p0 also gets a second picture and a Markdown description, with bold text and a
        // list, so the form and detail have something to show in those places.
        if (i == 0) {
            row.insert("imageTwo", pictureText(Qt::darkGreen));
            row.insert("description", "**Chilled** and fizzy.\n\n- 500 ml\n- glass bottle");
        }
        seedProduct(nullptr, row);
    }
}

} // namespace

// The product list, the search, the form (add, edit with pictures, the
// description's preview) and the detail, light and dark, wide and narrow.
class TestProductGallery : public QObject
{
    Q_OBJECT

private slots:
    // Every data row starts from reset data, with the service URL variable set to an empty value.
    void init()
    {
        resetData();
        qputenv("VANTRO_SERVICE_URL", "");
    }

    // addGalleryRows supplies the size and dark columns that products() fetches, one row per
    // gallery case.
    void products_data() { addGalleryRows(true); }
    void products()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        // The data tag ends every image name, so the rows for different sizes and themes never
        // overwrite each other's files.
        const QString suffix = QString(QTest::currentDataTag());
        // Seeding comes before AppFixture is built, so the application starts with these tables
        // already filled.
        storeCatalogue();
        AppFixture f(size, dark);
        QVERIFY(f.waitForState(State::Entry));
        // Puts the cursor two pixels inside the window's bottom-right corner before the shell is
        // built.
        QCursor::setPos(f.window().mapToGlobal(QPoint(size.width() - 2, size.height() - 2)));
        f.setStore(kProductStore, "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        // The store's currency is set once the shell exists, so prices on every page render with
        // "$".
        f.providers().storeProvider().store->currency = "$";

        f.home()->changeRoute("/product", {});
        // Waits for all five seeded products in the first tab. A loaded tab that is still short of
        // rows would render a partial list.
        QVERIFY(waitUntil([&] {
            auto *screen = f.find<ProductScreen>("productScreen");
            return screen && !screen->isLoading() && screen->tab(0) && screen->tab(0)->isLoaded() &&
                   screen->tab(0)->model()->rowCount() == 5;
        }));
        // renderGallery saves the image, and its size must equal the window's, here and for every
        // page below.
        QCOMPARE(renderGallery(f, "product_list_" + suffix).size(), size);

        f.home()->changeRoute("/product_search", {});
        QVERIFY(waitUntil([&] { return f.find<ProductSearchScreen>("productSearchScreen"); }));
        auto *search = f.find<ProductSearchScreen>("productSearchScreen");
        // "ora" matches only "Orange juice" among the seeded names. The wait lasts until the
        // screen has an answer and no request is still running.
        search->searchField()->setText("ora");
        QVERIFY(waitUntil([&] { return search->hasAnswer() && Screen::runningRequests() == 0; }));
        QCOMPARE(renderGallery(f, "product_search_" + suffix).size(), size);

        // An empty product value opens the form for adding.
        f.home()->changeRoute("/product_edit_screen", {{"page", "product"}, {"product", {}}});
        QVERIFY(waitUntil([&] {
            auto *form = f.find<ProductEditScreen>("productEditScreen");
            return form && form->imagesLoaded();
        }));
        QCOMPARE(renderGallery(f, "product_form_add_" + suffix).size(), size);

        // Takes the first c1 product the provider holds, and uses the same pointer for both the
        // edit form and the detail.
        const ProductPtr product = f.providers().productProvider().productsByCategory()["c1"][0];
        f.home()->changeRoute("/product_edit_screen",
                              {{"page", "product"}, {"product", QVariant::fromValue(product)}});
        QVERIFY(waitUntil([&] {
            auto *form = f.find<ProductEditScreen>("productEditScreen");
            // Comparing form->product() with this pointer makes sure this is the edit form for it
            // and not the add form left from the previous route.
            return form && form->imagesLoaded() && form->product() == product;
        }));
        QCOMPARE(renderGallery(f, "product_form_edit_" + suffix).size(), size);
        // The preview tab button must exist. Clicking it switches the form's description to its
        // rendered view before the next picture is taken.
        auto *preview = f.find<QPushButton>("descriptionPreviewTab");
        QVERIFY(preview);
        preview->click();
        QCOMPARE(renderGallery(f, "product_form_preview_" + suffix).size(), size);

        f.home()->changeRoute("/product_detail", {{"product", QVariant::fromValue(product)}});
        QVERIFY(waitUntil([&] { return f.find<ProductDetailScreen>("productDetailScreen"); }));
        QCOMPARE(renderGallery(f, "product_detail_" + suffix).size(), size);

        // A product short of stock, with its link to add stock.
        ProductPtr low;
        // Looks the product up by name, since the order of the provider's list is not fixed by the
        // seeding.
        for (const ProductPtr &p : f.providers().productProvider().productsByCategory()["c1"])
            if (p->productName == QString("Orange juice"))
                low = p;
        QVERIFY(low);
        f.home()->changeRoute("/product_detail", {{"product", QVariant::fromValue(low)}});
        QVERIFY(waitUntil([&] {
            auto *detail = f.find<ProductDetailScreen>("productDetailScreen");
            return detail && detail->showsLowStock();
        }));
        // Lets pending layout settle so the low-stock warning is in place in the picture.
        finishLayout();
        QCOMPARE(renderGallery(f, "product_detail_low_" + suffix).size(), size);
    }
};

// Defines the test executable's entry point for this class. The moc include below supplies its Qt
// meta-object code.
VANTRO_TEST_MAIN(TestProductGallery)
#include "test_product_gallery.moc"
