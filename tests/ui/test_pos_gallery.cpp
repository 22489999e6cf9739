/*
 * Pictures the point of sale for each size and theme row that addGalleryRows supplies. A small
 * catalogue and two customers go into the local database, the app fixture starts and is given a
 * store, and the till opens with three drinks in the cart and its sheet open. The same row then
 * pictures the final sale check and the search screen answering "sug". Between pictures it checks
 * the cart sheet's scroll bar against its track, and that picturing the check leaves the cart
 * scrolled to the top.
 */
#include "app_fixture.h"
#include "await.h"
#include "contrast_check.h"
#include "customer_fixture.h"
#include "gallery.h"
#include "product_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/start_screen.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "views/components/record_grid_view.h"
#include "views/pos/item/customer_picker_item.h"
#include "views/pos/item/product_item.h"
#include "views/pos/item/product_sell_button.h"
#include "views/pos/screen/pos_screen.h"
#include "views/pos/screen/pos_search_screen.h"

#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using namespace vantro_test;
using State = Home::State;

namespace {

// Writes three categories and eight products for store s1, then two customers. The running product
// number n also names each category after its first product: Drinks is c0, Groceries c4 and Snacks
// c7, which is why the till test reads Drinks as "c0".
void storeCatalogue()
{
    QList<QVariantMap> categories;
    QList<QVariantMap> products;
    const QList<QStringList> names{{"Drinks", "Green tea", "Cola", "Orange juice", "Sugarcane"},
                                   {"Groceries", "Basmati rice", "Sugar", "Flour"},
                                   {"Snacks", "Peanuts"}};
    int n = 0;
    for (const QStringList &group : names) {
        const QString categoryID = "c" + QString::number(n);
        categories.append({{"categoryID", categoryID}, {"storeID", "s1"}, {"category", group[0]}});
        // Starts at 1 because each group's first entry is the category name, and n advances once
        // per product across all groups.
        for (int i = 1; i < group.size(); ++i, ++n) {
            // Stock is 4 + 3n, price n + 2.5 and cost n + 2, so each product sells 0.5 above cost.
            // For n = 2 (Orange juice) that is stock 10, price "4.5" and cost "4".
            QVariantMap row = productRow("p" + QString::number(n), categoryID, group[i],
                                         QString::number(4 + n * 3), QString::number(2 + n) + ".5");
            row.insert("storeID", "s1");
            row.insert("costPrice", QString::number(2 + n));
            // Only n = 0, 3 and 6 (Green tea, Sugarcane, Flour) carry the unit "kg"; the rest have
            // none.
            if (n % 3 == 0)
                row.insert("unit", "kg");
            products.append(row);
        }
    }
    // Both inserts are awaited, so the rows are stored before the fixture starts.
    await(DBHelper::batchInsert("categories", categories));
    await(DBHelper::batchInsert("products", products));
    // These customers fill the final check's picker.
    seedLocalCustomers(
        {customerRow("C1", "s1", "Ada Lovelace"), customerRow("C2", "s1", "Grace Hopper")});
}

} // namespace

// The point of sale with a filled cart, its final check and its search, light
// and dark, wide and narrow.
class TestPosGallery : public QObject
{
    Q_OBJECT

private slots:
    // Each data row starts from reset data, with VANTRO_SERVICE_URL set empty before the fixture
    // starts the app.
    void init()
    {
        resetData();
        qputenv("VANTRO_SERVICE_URL", "");
    }

    void pointOfSale_data() { addGalleryRows(true); }
    void pointOfSale()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        // The data tag ends every picture name, so each size and theme row keeps its own files.
        const QString suffix = QString(QTest::currentDataTag());
        storeCatalogue();
        AppFixture f(size, dark);
        QVERIFY(f.waitForState(State::Entry));
        // Puts the pointer 2 px inside the window's bottom-right corner, away from the controls
        // that are pictured.
        QCursor::setPos(f.window().mapToGlobal(QPoint(size.width() - 2, size.height() - 2)));
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        // The store's currency is set to "$" after the shell shows, before the till opens.
        f.providers().storeProvider().store->currency = "$";

        f.home()->changeRoute("/pos", {});
        POSScreen *screen = nullptr;
        // The till counts as ready only once it has stopped loading and its first tab exists and
        // has loaded its products.
        QVERIFY(waitUntil([&] {
            screen = f.find<POSScreen>("posScreen");
            return screen && !screen->isLoading() && screen->tab(0) && screen->tab(0)->isLoaded();
        }));
        ProductProvider &cart = f.providers().productProvider();
        // Drinks holds four products. Adding 2, 1 and 3 of three different ones gives three cart
        // lines.
        const ProductList drinks = cart.productsByCategory().value("c0");
        QCOMPARE(drinks.size(), 4);
        cart.addToCart(2, drinks.at(0));
        cart.addToCart(1, drinks.at(1));
        cart.addToCart(3, drinks.at(2));
        // Clicking the grip opens the sheet; the wait is for its model to list all three lines.
        QTest::mouseClick(screen->cartPanel()->handle(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return screen->cartPanel()->model()->rowCount() == 3; }));
        // The open sheet shows the lines it has room for (the gallery's
        // checks find an empty band over a hidden line).
        const QImage pos = renderGallery(f, "pos_" + suffix);
        QCOMPARE(pos.size(), size);
        // A line below shows by the scroll bar too, at 3:1 on the sheet: its
        // handle, at the top, against its track at its foot.
        RecordGridView *lines = screen->cartPanel()->grid();
        // A visible bar whose maximum is above 0 means some lines lie below the sheet's view;
        // value 0 means it still shows the first line.
        QScrollBar *bar = lines->verticalScrollBar();
        QVERIFY(bar->isVisible() && bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        // Scaled, the sheet is a page of the scene, not of the window: the
        // bar is read from its own picture there.
        const bool inWindow = bar->window() == &f.window();
        const QImage rgb =
            (inWindow ? pos : bar->grab().toImage()).convertToFormat(QImage::Format_RGB32);
        // Maps a point on the bar into window coordinates when the window's picture is read, and
        // leaves it unchanged for the bar's own grab.
        const auto at = [&](QPoint point) {
            return inWindow ? bar->mapTo(&f.window(), point) : point;
        };
        // At value 0 the handle sits at the top, so the middle 8 px down is handle and the middle
        // 3 px above the foot is track.
        const QColor handle = rgb.pixelColor(at(QPoint(bar->width() / 2, 8)));
        const QColor track = rgb.pixelColor(at(QPoint(bar->width() / 2, bar->height() - 3)));
        // On failure the message gives both colours and the ratio to two decimal places.
        QVERIFY2(contrastRatio(handle, track) >= 3,
                 qPrintable(QString("scroll bar %1 on %2: %3:1")
                                .arg(handle.name(), track.name())
                                .arg(contrastRatio(handle, track), 0, 'f', 2)));

        QTest::mouseClick(screen->sellBar()->sellButton(), Qt::LeftButton);
        FinalSaleCheck *check = screen->sellBar()->finalCheck();
        QVERIFY(check);
        QVERIFY(waitUntil([&] { return check->picker()->isLoaded(); }));
        // As saleIsRecorded shows, Add on an empty part field keeps the dialog up with its
        // message, and this picture is taken in that state.
        QTest::mouseClick(check->addButton(), Qt::LeftButton);
        QCOMPARE(renderGalleryWithDialog(f, check, "pos_final_check_" + suffix).size(), size);
        // The checks that moved the focus about left the cart as it was.
        QCOMPARE(bar->value(), 0);
        // The check is rejected and must be gone before the route changes, so no dialog remains
        // over the search screen.
        check->reject();
        QVERIFY(waitUntil([&] { return !screen->sellBar()->finalCheck(); }));

        f.home()->changeRoute("/pos_search", {});
        POSSearchScreen *search = nullptr;
        QVERIFY(waitUntil([&] { return (search = f.find<POSSearchScreen>("posSearchScreen")); }));
        // "sug" matches Sugar and Sugarcane, hence two rows.
        QTest::keyClicks(search->searchField(), "sug");
        QVERIFY(waitUntil([&] { return search->hasAnswer(); }));
        QCOMPARE(search->model()->rowCount(), 2);
        QCOMPARE(renderGallery(f, "pos_search_" + suffix).size(), size);
    }
};

VANTRO_TEST_MAIN(TestPosGallery)
#include "test_pos_gallery.moc"
