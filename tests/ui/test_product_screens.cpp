/*
 * Tests the product list, detail and search screens one at a time. Each screen is built directly
 * on a ScreenFixture whose service double holds the records and answers every read. init() starts
 * a fresh fixture before each test and cleanup() stops it, so no test sees another's records,
 * sign-in or theme. Route changes and their data are read back from f.switched, and messages and
 * confirm dialogs come from the helpers imported below. The service double's Refuse and Hold modes
 * stand for an offline service and a late answer, and its request log lets tests count reads of
 * "product/category", "product/name" and "product/delete".
 */
#include "app_fixture.h"
#include "await.h"
#include "picture_host.h"
#include "product_fixture.h"
#include "screen_fixture.h"
#include "service_double.h"
#include "test_env.h"
#include "ui_actions.h"

#include "constants/theme_style.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "views/components/record_grid_view.h"
#include "views/components/title_bar.h"
#include "views/products/item/product_item.h"
#include "views/products/screen/product_detail_screen.h"
#include "views/products/screen/product_screen.h"
#include "views/products/screen/product_search_screen.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/loading_dialog.h"
#include "widget/record_picture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

using vantro_test::await;
using vantro_test::drainEvents;
using vantro_test::kProductStore;
using vantro_test::messages;
using vantro_test::openConfirmDialog;
using vantro_test::PictureHost;
using vantro_test::pngBytes;
using vantro_test::productRow;
using vantro_test::progressShown;
using vantro_test::waitUntil;

// Each private slot below is one test case, and slots ending in _data supply its rows. The plain
// methods above them build screens and records for those cases.
class TestProductScreens : public QObject
{
    Q_OBJECT
    vantro_test::ScreenFixture f{QStringLiteral("$")};

    // Products straight into the double (the service answers every read).
    void seedProducts(const QString &categoryID, int count)
    {
        // Ids are zero-padded to three digits, so i = 7 in "c1" gives "c1-p007". Every product has
        // 9 left and a price of 2.5, and only its name and id differ.
        for (int i = 0; i < count; ++i) {
            const QString id = QString("%1-p%2").arg(categoryID).arg(i, 3, 10, QChar('0'));
            f.service->records["products"].insert(
                id, productRow(id, categoryID, QString("Product %1").arg(i), "9", "2.5"));
        }
    }

    // The list is always 800 high, and only its width changes. The wait goes inside an immediately
    // called lambda because QVERIFY returns void on failure, which a function that returns a
    // screen cannot do. A failed wait marks the test failed, and the screen is still returned.
    std::unique_ptr<ProductScreen> openList(int width = 1280)
    {
        auto screen = std::make_unique<ProductScreen>(*f.providers, f.recorder());
        screen->resize(width, 800);
        screen->show();
        [&] { QVERIFY(waitUntil([&] { return !screen->isLoading(); })); }();
        return screen;
    }

    // Waits until the model has a row for the id and the grid has made a ProductItem card for it.
    // If waitUntil gives up, found stays null and the caller's QVERIFY fails.
    static products::ProductItem *card(products::TabViewList *tab, const QString &id)
    {
        products::ProductItem *found = nullptr;
        waitUntil([&] {
            const QModelIndex index = tab->model()->indexOf(id);
            found = index.isValid()
                        ? qobject_cast<products::ProductItem *>(tab->grid()->cardFor(index))
                        : nullptr;
            return found != nullptr;
        });
        return found;
    }

    // Each read of a category page is one request to "product/category". The paging tests count
    // these to know how many pages were read.
    int categoryReads() const { return int(f.service->requestsTo("product/category").size()); }

    // Scrolls the tab's grid to its end until the model stops loading.
    static void scrollToEnd(products::TabViewList *tab)
    {
        // Jumping to the bar's maximum is what makes the grid ask for the next page.
        QScrollBar *bar = tab->grid()->verticalScrollBar();
        bar->setValue(bar->maximum());
        drainEvents(); // the page the scroll asks for starts
        // Waits until that page has arrived. Once the model is at its end, no request starts, and
        // this returns at once.
        waitUntil([&] { return !tab->model()->isLoading(); });
    }

private slots:
    // Starts a fresh fixture for each test, with this object given to the fixture.
    void init() { f.start(this); }
    void cleanup() { f.stop(); }

    // --- the product list ---

    void cardShowsPriceOrAddStock_data()
    {
        // left and alert are the raw itemsLeft and alertQuantity values, and low is whether the
        // card should show "Add Stock" in place of the price.
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<QVariant>("alert");
        QTest::addColumn<bool>("low");
        QTest::addColumn<bool>("dark");
        // The rows show that stock equal to the alert is low, and so are 0 against -1 and a
        // missing stock value. An alert written in letters is not low. The dark rows check only
        // the title's colour.
        QTest::newRow("5/5") << QVariant("5") << QVariant("5") << true << false;
        QTest::newRow("6/5") << QVariant("6") << QVariant("5") << false << false;
        QTest::newRow("6/5 dark") << QVariant("6") << QVariant("5") << false << true;
        QTest::newRow("0/-1") << QVariant("0") << QVariant("-1") << true << false;
        QTest::newRow("5/5 dark") << QVariant("5") << QVariant("5") << true << true;
        // An invalid QVariant converts to 0 in toInt, so this card's title must read "0 pieces".
        QTest::newRow("missing stock") << QVariant() << QVariant("-1") << true << false;
        QTest::newRow("letters in alert") << QVariant("3") << QVariant("abc") << false << false;
    }
    void cardShowsPriceOrAddStock()
    {
        QFETCH(QVariant, left);
        QFETCH(QVariant, alert);
        QFETCH(bool, low);
        QFETCH(bool, dark);
        // The theme is set before the screen is built, so the card starts in the chosen mode.
        f.providers->themeProvider().setMode(dark);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        QVariantMap row = productRow("p1", "c1", "Cola", left, "1234.5");
        if (alert.isValid())
            row.insert("alertQuantity", alert);
        f.service->records["products"].insert("p1", row);
        auto screen = openList();
        auto *item = card(screen->tab(0), "p1");
        QVERIFY(item);
        // (Once the list has its size: a card's part out of view is hidden.)
        QVERIFY(waitUntil([&] {
            return item->addStockButton()->isVisibleTo(item) == low &&
                   item->priceLabel()->isVisibleTo(item) == !low;
        }));
        if (!low)
            QCOMPARE(item->priceLabel()->text(), QString("$1,234.50"));
        QCOMPARE(item->titleRow()->text(), QString::number(left.toInt()) + " pieces");
        const ThemeData &theme = f.providers->themeProvider().getTheme();
        // In dark mode the title is white whether stock is low or not. In light mode it takes the
        // theme's error colour when low, and otherwise the fixed colour constant.
        const QColor expected = dark  ? QColor(Qt::white)
                                : low ? theme.errorColor
                                      : QColor(0xFF1B5E20);
        QCOMPARE(item->titleRow()->palette().color(QPalette::WindowText), expected);
        // The row has no image, so every card here shows the picture placeholder.
        QVERIFY(item->picture()->showsPlaceholder());
    }

    // "Add Stock" takes the price's place without moving the name: the names
    // of a row stand level, and a two-line name keeps both lines above it.
    void addStockKeepsTheCardsLevel_data()
    {
        // Runs at a wide width and a narrow one, where the cards in a row are narrower.
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("600") << 600;
    }
    void addStockKeepsTheCardsLevel()
    {
        QFETCH(int, width);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        // p1 is the priced card. p2 has 0 left with a short name, and p3 has 0 left with a name
        // long enough to wrap.
        f.service->records["products"].insert("p1", productRow("p1", "c1", "Cola", "3", "2"));
        QVariantMap low = productRow("p2", "c1", "Soda", "0", "2");
        f.service->records["products"].insert("p2", low);
        low = productRow("p3", "c1", "Iced tea with lemon and a long name", "0", "2");
        f.service->records["products"].insert("p3", low);
        auto screen = openList(width);
        products::ProductItem *priced = card(screen->tab(0), "p1");
        products::ProductItem *stockLow = card(screen->tab(0), "p2");
        products::ProductItem *twoLines = card(screen->tab(0), "p3");
        QVERIFY(priced && stockLow && twoLines);
        // The grid places its cards once it has its width.
        QVERIFY(waitUntil([&] {
            return priced->isVisible() && stockLow->isVisible() && twoLines->isVisible() &&
                   twoLines->width() > 1;
        }));
        QVERIFY(stockLow->addStockButton()->isVisibleTo(stockLow));
        QCOMPARE(stockLow->addStockButton()->property("control").toString(), QString("link"));
        // Measures where the name label starts inside its own card, so cards in different columns
        // can be compared.
        const auto top = [](products::ProductItem *item) {
            return item->nameLabel()->mapTo(item, QPoint(0, 0)).y();
        };
        // The low card's name stands at the same height as the priced card's name, so the link
        // does not push it.
        QCOMPARE(top(stockLow), top(priced));
        // A long name keeps its two lines (no more: its whole text is in its
        // tool tip), and the link below it shows whole.
        QLabel *name = twoLines->nameLabel();
        // A wrapped name needs two line spacings, not two font heights, to show both lines.
        const int twoLineHeight = 2 * name->fontMetrics().lineSpacing();
        // First checks that the text really needs two lines at this width, then that the label was
        // given that height.
        QVERIFY(name->heightForWidth(name->width()) >= twoLineHeight);
        QVERIFY2(name->height() >= twoLineHeight,
                 qPrintable(QString("%1 < %2").arg(name->height()).arg(twoLineHeight)));
        QPushButton *link = twoLines->addStockButton();
        // The link gets at least the height it asks for, and the whole of its rectangle lies
        // inside the card.
        QVERIFY(link->height() >= link->sizeHint().height());
        QVERIFY(
            twoLines->rect().contains(QRect(link->mapTo(twoLines, QPoint(0, 0)), link->size())));
    }

    void gridFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("spacing");
        // Each tuple holds a width, the columns expected and the spacing expected. Up to 450 there
        // are 2 columns, up to 800 there are 3, up to 1500 there are 4, and from 1501 there are 5.
        // Spacing is 12 up to 1200 and 24 from 1201 on.
        for (const auto &[w, c, s] : {std::tuple{450, 2, 12},
                                      {451, 3, 12},
                                      {800, 3, 12},
                                      {801, 4, 12},
                                      {1200, 4, 12},
                                      {1201, 4, 24},
                                      {1500, 4, 24},
                                      {1501, 5, 24}})
            QTest::addRow("%d", w) << w << c << s;
    }
    void gridFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, spacing);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        // Three products are enough to get a first card, and card() waits for it so the grid has
        // laid out at this width.
        seedProducts("c1", 3);
        auto screen = openList(width);
        QVERIFY(card(screen->tab(0), "c1-p000"));
        QCOMPARE(screen->tab(0)->grid()->columnCount(), columns);
        QCOMPARE(screen->tab(0)->grid()->spacing(), spacing);
        // The cell height is 281 at every width, and only the columns and spacing change.
        QCOMPARE(screen->tab(0)->grid()->cellHeight(), 281);
        // The title bar's back button shows only on windows narrower than 801.
        QCOMPARE(screen->findChild<QToolButton *>("backButton")->isVisible(), width < 801);
    }

    void pagingStopsAtTheLastProduct_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("reads");
        // The counts imply pages of 100 rows. 37 rows come in one read. 250 rows take 100, 100 and
        // 50 in three reads. 200 rows take 100 and 100, and a third read returns the empty page
        // that marks the end.
        QTest::newRow("37") << 37 << 1;
        // A whole number of pages ends with one empty page.
        QTest::newRow("200") << 200 << 3;
        QTest::newRow("250") << 250 << 3;
    }
    void pagingStopsAtTheLastProduct()
    {
        QFETCH(int, count);
        QFETCH(int, reads);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        seedProducts("c1", count);
        // A tall-cell window 1600 wide gives 5 columns, and the wait below makes sure the first
        // page is in.
        auto screen = openList(1600);
        products::TabViewList *tab = screen->tab(0);
        QVERIFY(waitUntil([&] { return tab->isLoaded(); }));
        // At most six scrolls are tried, so a model that never reaches its end fails the test
        // instead of hanging it.
        for (int i = 0; i < 6 && !tab->model()->atEnd(); ++i)
            scrollToEnd(tab);
        QVERIFY(tab->model()->atEnd());
        QCOMPARE(tab->model()->rowCount(), count);
        QCOMPARE(categoryReads(), reads);
        // At the end nothing more is asked, and the indicator has gone.
        scrollToEnd(tab);
        QCOMPARE(categoryReads(), reads);
        QVERIFY(!tab->grid()->endCell() || !tab->grid()->endCell()->isVisible());
    }

    void pagingOutlivesALocalDelete_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("reads");
        // 150 rows take two reads and end at 149. 100 rows also take two reads, the second coming
        // back empty, and end at 99. 37 rows fit in one read and end at 36.
        QTest::newRow("150") << 150 << 2;
        QTest::newRow("100") << 100 << 2;
        QTest::newRow("37") << 37 << 1;
    }
    void pagingOutlivesALocalDelete()
    {
        QFETCH(int, count);
        QFETCH(int, reads);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        vantro_test::seedCategory(f.service, "c2", "Food");
        seedProducts("c1", count);
        auto screen = openList(1600);
        products::TabViewList *tab = screen->tab(0);
        QVERIFY(waitUntil([&] { return tab->isLoaded(); }));
        // The tab not shown has read nothing.
        QVERIFY(!screen->tab(1)->isStarted());
        ProductProvider &holder = f.providers->productProvider();
        QVERIFY(!holder.productsByCategory().contains("c2"));

        // One product of the loaded first page goes: the list is one short of
        // a whole page, and the rest of the category is still read.
        const ProductPtr first = tab->model()->record(0);
        // Deletes through the provider, which the open tab's model follows. With 150 rows the
        // first page drops from 100 to 99, and 37 drops to 36.
        await(holder.delete_(*first, holder));
        // shown is the first page's rows less the deleted one. It is 99 for counts of 100 or more,
        // and count - 1 below that.
        const int shown = std::min(count, 100) - 1;
        QVERIFY(waitUntil([&] { return tab->model()->rowCount() == shown; }));
        for (int i = 0; i < 6 && !tab->model()->atEnd(); ++i)
            scrollToEnd(tab);
        QVERIFY(tab->model()->atEnd());
        QCOMPARE(tab->model()->rowCount(), count - 1);
        QCOMPARE(categoryReads(), reads);

        // Showing the second tab starts its read. An empty category gives the empty-list text.
        screen->tabs()->setCurrentIndex(1);
        QVERIFY(waitUntil([&] { return screen->tab(1)->isLoaded(); }));
        QCOMPARE(screen->tab(1)->emptyText(), QString("Empty product list"));
    }

    void emptyCategoriesAndNoCategories()
    {
        {
            auto screen = openList();
            // With no category seeded the screen has no tabs at all.
            QCOMPARE(screen->tabs()->count(), 0);
        }
        // Fresh providers and a new sign-in come before the category is seeded, so the second
        // screen starts from the one category.
        f.providers = std::make_unique<Providers>();
        f.signIn();
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        auto screen = openList();
        QCOMPARE(screen->tabs()->count(), 1);
        QCOMPARE(screen->tabs()->tabText(0), QString("Drinks"));
        QVERIFY(waitUntil([&] { return screen->tab(0)->isLoaded(); }));
        QCOMPARE(screen->tab(0)->emptyText(), QString("Empty product list"));
    }

    void addAsksThePermission_data()
    {
        // owner chooses between an employee and an owner sign-in.
        QTest::addColumn<bool>("owner");
        QTest::newRow("employee") << false;
        QTest::newRow("owner") << true;
    }
    void addAsksThePermission()
    {
        QFETCH(bool, owner);
        // signIn's flag says whether the user signing in is the owner.
        f.signIn(owner);
        auto screen = openList();
        QTest::mouseClick(screen->findChild<QPushButton *>("addProductButton"), Qt::LeftButton);
        if (owner) {
            QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
            QCOMPARE(f.switched.route, QString("/product_edit_screen"));
            QCOMPARE(f.switched.data.value("page").toString(), QString("product"));
            // An owner goes to the product form with no product, which is the form for adding.
            QVERIFY(!f.switched.data.value("product").value<ProductPtr>());
        } else {
            // An employee gets only the permission message, and no route switch is recorded.
            QVERIFY(waitUntil(
                [&] { return messages().contains("You do not have permission to add product"); }));
            QCOMPARE(f.switched.count, 0);
        }
    }

    void cardTapsCarryTheListedRecord()
    {
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        f.service->records["products"].insert("p1", productRow("p1", "c1", "Cola", "0", "1"));
        // The image field holds a PictureHost address, with "url" set true, so the card loads its
        // picture from the host and not from Base64 text.
        f.service->records["products"]["p1"].insert("image", PictureHost::address("red.png"));
        f.service->records["products"]["p1"].insert("url", true);
        auto screen = openList();
        auto *item = card(screen->tab(0), "p1");
        QVERIFY(item);
        // Waits for the loaded picture. The placeholder must be gone before the picture is tapped.
        QVERIFY(waitUntil(
            [&] { return item->picture()->hasPicture() && !item->picture()->showsPlaceholder(); }));
        // listed is the provider's own shared pointer, and each tap must carry this same pointer,
        // not a copy.
        const ProductPtr listed =
            f.providers->productProvider().productsByCategory().value("c1").first();
        // Tapping the picture opens the detail, with "product" as the page to come back to.
        QTest::mouseClick(item->picture(), Qt::LeftButton);
        QCOMPARE(f.switched.route, QString("/product_detail"));
        QCOMPARE(f.switched.data.value("product").value<ProductPtr>(), listed);
        QCOMPARE(f.switched.data.value("page").toString(), QString("product"));
        // With 0 left the card shows "Add Stock", and tapping it opens the purchase form for the
        // same product.
        QTest::mouseClick(item->addStockButton(), Qt::LeftButton);
        QCOMPARE(f.switched.route, QString("/purchase_edit_screen"));
        QCOMPARE(f.switched.data.value("product").value<ProductPtr>(), listed);
        // The search button leads to the search route.
        QTest::mouseClick(screen->findChild<QToolButton *>("searchButton"), Qt::LeftButton);
        QCOMPARE(f.switched.route, QString("/product_search"));
    }
    // --- the product detail ---

    ProductPtr detailRecord(const QString &left, const QString &alert)
    {
        // Builds a record by hand for the detail screen, with no service involved. sellingPrice
        // "1500" shows as "$1,500.00", and costPrice "999.999" rounds to "$1,000.00".
        auto p = std::make_shared<ProductSchema>();
        p->productID = QString("p1");
        p->storeID = kProductStore;
        p->categoryID = QString("c1");
        p->categoryName = QString("Drinks");
        p->productName = QString("Cola");
        p->itemsLeft = left;
        p->alertQuantity = alert;
        p->unit = QString("bottles");
        p->sellingPrice = QString("1500");
        p->costPrice = QString("999.999");
        p->expiryDate = QString("2030-05-01");
        p->views = 7;
        return p;
    }

    // The detail takes its product and return page from the data map at construction. page
    // defaults to "product".
    std::unique_ptr<ProductDetailScreen> openDetail(ProductPtr product,
                                                    const QString &page = "product")
    {
        auto screen = std::make_unique<ProductDetailScreen>(
            *f.providers, f.recorder(),
            QVariantMap{{"product", QVariant::fromValue(product)}, {"page", page}});
        screen->resize(1000, 800);
        screen->show();
        return screen;
    }

    void detailWarnsOfLowStock_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<bool>("low");
        // 0 left against an alert of -3 counts as low, and so does 5 against 5. 6 against 5 does
        // not. A stock value written in letters, "abc", counts as low.
        QTest::newRow("0 with alert -3") << "0"
                                         << "-3" << true;
        QTest::newRow("5/5") << "5"
                             << "5" << true;
        QTest::newRow("6/5") << "6"
                             << "5" << false;
        QTest::newRow("letters") << "abc"
                                 << "5" << true;
    }
    void detailWarnsOfLowStock()
    {
        QFETCH(QString, left);
        QFETCH(QString, alert);
        QFETCH(bool, low);
        auto product = detailRecord(left, alert);
        auto screen = openDetail(product);
        QCOMPARE(screen->showsLowStock(), low);
        if (low) {
            // The warning's link opens the purchase form with the very product the detail shows.
            QTest::mouseClick(screen->findChild<QPushButton *>("lowStockLink"), Qt::LeftButton);
            QCOMPARE(f.switched.route, QString("/purchase_edit_screen"));
            QCOMPARE(f.switched.data.value("product").value<ProductPtr>(), product);
        }
    }

    // A focused card is ringed all round: its picture, as wide as the card,
    // once covered the ring's sides along its height.
    void focusRingRunsRoundTheCard_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void focusRingRunsRoundTheCard()
    {
        QFETCH(bool, dark);
        f.providers->themeProvider().setMode(dark);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        f.service->records["products"].insert("p1", productRow("p1", "c1", "Soda", "9", "2"));
        auto list = openList();
        products::ProductItem *item = card(list->tab(0), "p1");
        QVERIFY(item);
        QVERIFY(waitUntil([&] { return item->isVisible() && item->width() > 1; }));
        // The window must be active before setFocus can give the card real focus and draw its
        // ring.
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list.get()));
        item->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return item->hasFocus(); }));
        drainEvents();
        const QImage shown = item->grab().toImage();
        // Samples the ring one pixel below the card's top edge at mid-width. It must reach 3:1
        // contrast against the ground behind the card.
        const QColor ring = shown.pixelColor(shown.width() / 2, 1);
        const QColor ground = theme_style::groundOf(item);
        QVERIFY2(theme_style::contrast(ring, ground) >= 3.0,
                 qPrintable(ring.name() + " on " + ground.name()));
        // Down both sides, beside the picture too.
        const int pictureMiddle =
            item->picture()->mapTo(item, QPoint(0, 0)).y() + item->picture()->height() / 2;
        // Checks three heights, one of them beside the picture's middle, at x = 1 and at width -
        // 2. Every one of these six pixels must match the top ring's colour exactly.
        for (const int y : {shown.height() / 8, pictureMiddle, shown.height() - 8}) {
            for (const int x : {1, shown.width() - 2}) {
                QVERIFY2(shown.pixelColor(x, y) == ring,
                         qPrintable(QString("(%1, %2): %3, not %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(shown.pixelColor(x, y).name(), ring.name())));
            }
        }
    }

    // The card's "Add Stock" and the detail's low-stock link are one action in
    // one look: an underlined link in the warning red, weight 600, that reads
    // at 4.5:1 on the card and on the page in both themes.
    void lowStockLinksShareOneReadableLook_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void lowStockLinksShareOneReadableLook()
    {
        QFETCH(bool, dark);
        f.providers->themeProvider().setMode(dark);
        // The theme is read after setMode, so check() compares against the chosen mode's colours.
        const ThemeData &theme = f.providers->themeProvider().getTheme();
        // Both links must be visible controls of kind "link" with the "alert" tone. That is what
        // gives them their look from the sheet.
        const auto check = [&](QPushButton *link) {
            QVERIFY(link && link->isVisible());
            QCOMPARE(link->property("control").toString(), QString("link"));
            QCOMPARE(link->property("tone").toString(), QString("alert"));
            // The theme's sheet, as the application gives it to every control.
            link->setStyleSheet(theme_style::styleSheet(theme));
            // Waits until the sheet's font has taken effect and the link is laid out at no less
            // than its hint width.
            QVERIFY(waitUntil([&] { return link->width() >= link->sizeHint().width(); }));
            QVERIFY(link->font().underline());
            QCOMPARE(link->font().weight(), QFont::DemiBold);
            const QColor ink = link->palette().color(QPalette::ButtonText);
            // The link's ink is the theme's Warning role. Its contrast is measured against the
            // parent's ground, not its own.
            QCOMPARE(ink, theme_style::color(theme, theme_style::Role::Warning));
            const QColor under = theme_style::groundOf(link->parentWidget());
            QVERIFY2(theme_style::contrast(ink, under) >= theme_style::kMinContrast,
                     qPrintable(QString("%1: %2 on %3: %4")
                                    .arg(link->objectName(), ink.name(), under.name())
                                    .arg(theme_style::contrast(ink, under))));
        };
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        f.service->records["products"].insert("p1", productRow("p1", "c1", "Soda", "0", "2"));
        auto list = openList(600);
        products::ProductItem *item = card(list->tab(0), "p1");
        QVERIFY(item);
        QVERIFY(waitUntil([&] { return item->isVisible() && item->width() > 1; }));
        check(item->addStockButton());
        // A QVERIFY that fails inside the lambda returns only from the lambda. This check stops
        // the test before the detail is opened.
        if (QTest::currentTestFailed())
            return;
        // 0 left against an alert of 5 gives the detail its low-stock link.
        auto detail = openDetail(detailRecord("0", "5"));
        QVERIFY(detail->showsLowStock());
        check(detail->findChild<QPushButton *>("lowStockLink"));
    }

    // The blocks stand one below the other on every width, and a fact's name
    // never runs into its value.
    void detailBlocksDoNotOverlap_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("600") << 600;
        QTest::newRow("1000") << 1000;
    }
    void detailBlocksDoNotOverlap()
    {
        QFETCH(int, width);
        auto product = detailRecord("6", "5");
        // An image is set so the large picture and the first thumbnail take up space in the
        // layout.
        product->image = QString::fromLatin1(pngBytes(Qt::red).toBase64());
        product->categoryName = QString("Drinks");
        auto screen = openDetail(product);
        screen->resize(width, 900);
        // Waits until the facts block has a non-zero height, then lets the layout finish before
        // measuring.
        QVERIFY(waitUntil([&] { return screen->findChild<QWidget *>("productFacts")->height(); }));
        vantro_test::finishLayout();
        // Maps a named child's rectangle into the screen's coordinates, so blocks in different
        // parents can be compared.
        const auto box = [&](const char *name) {
            auto *w = screen->findChild<QWidget *>(name);
            return QRect(w->mapTo(screen.get(), QPoint()), w->size());
        };
        const QRect picture = box("productLargePicture");
        // The large picture is 350 high at both widths.
        QVERIFY(picture.height() == 350);
        const QRect thumb = box("productThumbnail1");
        const QRect category = box("productCategory");
        const QRect facts = box("productFacts");
        // The comparisons are strict because a QRect's bottom is its last pixel row. A block that
        // started on that row would overlap.
        QVERIFY2(picture.bottom() < thumb.top(), qPrintable(QString::number(thumb.top())));
        QVERIFY(thumb.bottom() < category.top());
        QVERIFY(category.bottom() < facts.top());
        auto *factsBox = screen->findChild<QWidget *>("productFacts");
        // Only the "Items Left Alert" name is checked, against the value label "fact3".
        for (QLabel *name : factsBox->findChildren<QLabel *>()) {
            if (name->text() != "Items Left Alert")
                continue;
            auto *value = factsBox->findChild<QLabel *>("fact3");
            // Where the texts are drawn: inside the label's margin.
            const int nameEnds = name->x() + name->contentsRect().left() + name->margin() +
                                 name->fontMetrics().horizontalAdvance(name->text());
            const int valueStarts = value->x() + value->contentsRect().left() + value->margin();
            // The value's text must start at least 8 pixels after the name's text ends.
            QVERIFY2(valueStarts - nameEnds >= 8,
                     qPrintable(QString::number(valueStarts - nameEnds)));
        }
    }

    void detailShowsFactsPicturesAndDescription()
    {
        auto product = detailRecord("6", "5");
        product->image = QString::fromLatin1(pngBytes(Qt::red).toBase64());
        // URL-safe alphabet in the third slot; an empty second slot has no thumbnail.
        product->imageTwo = QString();
        product->imageThree =
            QString::fromLatin1(pngBytes(Qt::blue).toBase64(QByteArray::Base64UrlEncoding));
        auto screen = openDetail(product);
        // facts() maps each fact's name to the text shown for it.
        const auto facts = screen->facts();
        QCOMPARE(facts.value("Selling Price"), QString("$1,500.00"));
        QCOMPARE(facts.value("Cost Price"), QString("$1,000.00"));
        // Items left are joined with the record's unit, so "6" and "bottles" show as "6 bottles".
        QCOMPARE(facts.value("Items Left"), QString("6 bottles"));
        QCOMPARE(facts.value("Expiry Date"), QString("2030-05-01"));
        QCOMPARE(facts.value("Views"), QString("7"));
        // The facts' frame is grey, not in the page's ink.
        const QImage table = screen->findChild<QFrame *>("productFacts")->grab().toImage();
        QCOMPARE(table.pixelColor(0, table.height() / 2).rgb(),
                 theme_style::color(f.providers->themeProvider().getTheme(),
                                    theme_style::Role::DialogBorder)
                     .rgb());
        // The record has no description, so the description part is hidden.
        QVERIFY(!screen->showsDescription());
        // Thumbnails 1 and 3 show, and thumbnail 2 is hidden for its empty slot. The first one
        // starts selected, with a line width of 3.
        QVERIFY(screen->thumbnails().at(0)->isVisible());
        QVERIFY(!screen->thumbnails().at(1)->isVisible());
        QVERIFY(screen->thumbnails().at(2)->isVisible());
        QCOMPARE(screen->thumbnails().at(0)->lineWidth(), 3);
        // Clicking the third thumbnail selects image 3, counted from one. The selection frame
        // moves to it, and the first one's line width drops to 0.
        QTest::mouseClick(screen->thumbnails().at(2), Qt::LeftButton);
        QCOMPARE(screen->selectedImage(), 3);
        QCOMPARE(screen->thumbnails().at(2)->lineWidth(), 3);
        QCOMPARE(screen->thumbnails().at(0)->lineWidth(), 0);
        // The large picture's centre pixel is blue, so the third image, written in URL-safe
        // Base64, decoded and is shown.
        QCOMPARE(screen->largePicture()->image().pixelColor(
                     screen->largePicture()->image().rect().center()),
                 QColor(Qt::blue));

        // Markdown is rendered, HTML written in it is not.
        product->description =
            QString("**bold** <b>raw</b> <img src=\"http://127.0.0.1:1/x.png\">");
        // A second detail screen is opened on the same product, now with a description.
        auto described = openDetail(product);
        QVERIFY(described->showsDescription());
        const QString shown = described->descriptionView()->toPlainText();
        QVERIFY(shown.contains("bold"));
        // The raw tags come out as literal text, and the rendered HTML contains no image.
        QVERIFY2(shown.contains("<b>raw</b>"), qPrintable(shown));
        QVERIFY(!described->descriptionView()->toHtml().contains("<img"));
    }

    // Below the title bar's buttons the page holds no stop (its facts, a
    // description too short to scroll): the page itself is a named stop while
    // it runs past the window, and its keys bring the facts and the
    // description into view.
    void detailPageIsReadByTheKeys()
    {
        auto product = detailRecord("6", "5");
        product->description = QString("Fizzy.");
        auto screen = openDetail(product);
        // At 1280 by 800 the page runs past the window, which the wait below confirms by a scroll
        // bar range above 0.
        screen->resize(1280, 800);
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        auto *page = screen->findChild<QScrollArea *>("productDetailScroll");
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->verticalScrollBar()->maximum() > 0; }));
        // Round the Tab chain from the Back button, as the keyboard goes.
        screen->findChild<QToolButton *>("backButton")->setFocus(Qt::TabFocusReason);
        bool reached = false;
        // Presses Tab at most ten times from Back, and stops as soon as focus lands on the scroll
        // area.
        for (int press = 0; press < 10 && !reached; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached = QApplication::focusWidget() == page;
        }
        QVERIFY2(reached, "the page is no Tab stop");
        // The page's stop has the accessible name "Product details".
        QCOMPARE(page->accessibleName(), QString("Product details"));
        QScrollBar *bar = page->verticalScrollBar();
        // Presses Page Down at most twenty times, and stops once the bar reaches its maximum.
        for (int press = 0; press < 20 && bar->value() < bar->maximum(); ++press)
            QTest::keyClick(page, Qt::Key_PageDown);
        const QRect shown = page->viewport()->rect();
        // After scrolling to the bottom, the fact label "fact5" and the description view must each
        // lie wholly inside the viewport.
        for (QWidget *w : {static_cast<QWidget *>(screen->findChild<QLabel *>("fact5")),
                           static_cast<QWidget *>(screen->descriptionView())}) {
            const QRect at(w->mapTo(page->viewport(), QPoint(0, 0)), w->size());
            QVERIFY2(shown.contains(at), qPrintable(w->objectName()));
        }
    }

    void backTargets()
    {
        // Opened with "notification" as its page, Back still leads to the product list.
        auto screen = openDetail(detailRecord("6", "5"), "notification");
        QTest::mouseClick(screen->findChild<QToolButton *>("backButton"), Qt::LeftButton);
        QCOMPARE(f.switched.route, QString("/product"));
    }

    void editAndDeleteAskThePermission()
    {
        // Signed in as an employee, both buttons give only permission messages. No confirm dialog
        // opens and no route is switched.
        f.signIn(false);
        auto screen = openDetail(detailRecord("6", "5"));
        QTest::mouseClick(screen->findChild<QToolButton *>("editProductButton"), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QToolButton *>("deleteProductButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] {
            return messages().contains("You do not have permission to edit product") &&
                   messages().contains("You do not have permission to delete product");
        }));
        QVERIFY(!openConfirmDialog());
        QCOMPARE(f.switched.count, 0);

        // After an owner sign-in the same screen lets Edit through, carrying the screen's own
        // product and "product" as the page.
        f.signIn(true);
        QTest::mouseClick(screen->findChild<QToolButton *>("editProductButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
        QCOMPARE(f.switched.route, QString("/product_edit_screen"));
        QCOMPARE(f.switched.data.value("product").value<ProductPtr>(), screen->product());
        QCOMPARE(f.switched.data.value("page").toString(), QString("product"));
    }

    void deleteConfirmedOrNot_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void deleteConfirmedOrNot()
    {
        QFETCH(bool, online);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        // Two products are seeded so the test can show that only the deleted one leaves the list.
        vantro_test::seedProduct(f.service, productRow("p1", "c1", "Cola", "6", "2"));
        vantro_test::seedProduct(f.service, productRow("p2", "c1", "Tea", "6", "2"));
        ProductProvider &holder = f.providers->productProvider();
        // The detail opens on the provider's own record, so the delete has to update the list the
        // provider holds.
        const ProductList listed = await(holder.fetchProductsByCategory(kProductStore, "c1"));
        QCOMPARE(listed.size(), 2);
        auto screen = openDetail(listed.first());

        // "NO" keeps everything.
        QTest::mouseClick(screen->findChild<QToolButton *>("deleteProductButton"), Qt::LeftButton);
        QVERIFY(waitUntil([] { return openConfirmDialog() != nullptr; }));
        // The dialog's title names the product, here "Delete Cola?".
        QCOMPARE(openConfirmDialog()->title(), QString("Delete Cola?"));
        QTest::mouseClick(openConfirmDialog()->noButton(), Qt::LeftButton);
        QVERIFY(waitUntil([] { return !openConfirmDialog(); }));
        QVERIFY(!vantro_test::localProduct("p1").isEmpty());
        QCOMPARE(f.switched.count, 0);

        // For the offline row the service refuses every request from here on.
        if (!online)
            f.service->setMode(ServiceDouble::Mode::Refuse);
        QTest::mouseClick(screen->findChild<QToolButton *>("deleteProductButton"), Qt::LeftButton);
        QVERIFY(waitUntil([] { return openConfirmDialog() != nullptr; }));
        QTest::mouseClick(openConfirmDialog()->yesButton(), Qt::LeftButton);
        // Allows up to 10000 ms for the confirmed delete to finish and switch back to the list.
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }, 10000));
        // The progress display is gone, the local row for p1 is deleted, and the provider's c1
        // list keeps only p2.
        QVERIFY(!progressShown());
        QCOMPARE(f.switched.route, QString("/product"));
        QVERIFY(vantro_test::localProduct("p1").isEmpty());
        const ProductList left = holder.productsByCategory().value("c1");
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first()->productID.value(), QString("p2"));
        // Online, one delete request reaches the service. Offline, the delete waits in the sync
        // queue as "products/p1/delete".
        if (online)
            QCOMPARE(f.service->requestsTo("product/delete").size(), 1);
        else
            QVERIFY(vantro_test::syncQueue().contains("products/p1/delete"));
    }

    void failingDeleteStaysOnTheScreen()
    {
        // A product row the database cannot delete: the table is gone.
        auto screen = openDetail(detailRecord("6", "5"));
        // The service refuses, and the local delete then fails on the missing table.
        f.service->setMode(ServiceDouble::Mode::Refuse);
        await(DBHelper::rawQuery("DROP TABLE products"));
        QTest::mouseClick(screen->findChild<QToolButton *>("deleteProductButton"), Qt::LeftButton);
        QVERIFY(waitUntil([] { return openConfirmDialog() != nullptr; }));
        QTest::mouseClick(openConfirmDialog()->yesButton(), Qt::LeftButton);
        // Allows up to 10000 ms for the error message. The progress must then go away, and the
        // screen stays with no route switch.
        QVERIFY(waitUntil([] { return messages().contains("An error occurred"); }, 10000));
        QVERIFY(waitUntil([] { return !progressShown(); }));
        QCOMPARE(f.switched.count, 0);
    }
    // --- the search ---

    void searchAsksFromThreeCharacters_data()
    {
        // The offline row checks that the search also answers when the service refuses.
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void searchAsksFromThreeCharacters()
    {
        QFETCH(bool, online);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        vantro_test::seedProduct(f.service, productRow("p1", "c1", "abcd cola", "9", "1"));
        vantro_test::seedProduct(f.service, productRow("p2", "c1", "abc tea", "9", "1"));
        if (!online)
            f.service->setMode(ServiceDouble::Mode::Refuse);
        ProductSearchScreen screen(*f.providers, f.recorder());
        screen.resize(1000, 800);
        screen.show();
        // A search has settled once no Screen request is still running.
        const auto searches = [&] { return Screen::runningRequests() == 0; };
        // Two characters start no search, so there is no answer and, online, no request to
        // "product/name".
        QTest::keyClicks(screen.searchField(), "ab");
        QVERIFY(waitUntil(searches));
        QVERIFY(!screen.hasAnswer());
        if (online)
            QCOMPARE(f.service->requestsTo("product/name").size(), 0);
        // "abc" matches both seeded names, giving 2 rows. "abcd" matches only "abcd cola", giving
        // 1 row, and online that makes 2 requests in all.
        QTest::keyClicks(screen.searchField(), "c");
        QVERIFY(waitUntil([&] { return screen.hasAnswer() && searches(); }));
        QCOMPARE(screen.model()->rowCount(), 2);
        QTest::keyClicks(screen.searchField(), "d");
        QVERIFY(waitUntil([&] { return screen.model()->rowCount() == 1 && searches(); }));
        if (online)
            QCOMPARE(f.service->requestsTo("product/name").size(), 2);
        // Back to two characters: the last answer stays.
        QTest::keyClick(screen.searchField(), Qt::Key_Backspace);
        QTest::keyClick(screen.searchField(), Qt::Key_Backspace);
        QVERIFY(waitUntil([&] { return searches(); }));
        QCOMPARE(screen.model()->rowCount(), 2);
        // A single "a" also keeps the 2 rows. Typing "zzz" after it searches "azzz", which matches
        // nothing.
        QTest::keyClick(screen.searchField(), Qt::Key_Backspace);
        QVERIFY(waitUntil(searches));
        QCOMPARE(screen.model()->rowCount(), 2);
        QTest::keyClicks(screen.searchField(), "zzz");
        QVERIFY(waitUntil([&] { return screen.model()->rowCount() == 0 && searches(); }));

        // The page names itself and leads back to the products, on a wide window too.
        QCOMPARE(screen.titleBar()->titleLabel()->text(), QString("Search Products"));
        // The back button shows on this 1000-wide window too, even though the list hides it at
        // that width.
        QVERIFY(screen.titleBar()->backButton()->isVisible());
        QTest::mouseClick(screen.titleBar()->backButton(), Qt::LeftButton);
        QCOMPARE(f.switched.route, QString("/product"));
    }

    void lateSearchAnswerNeverReplacesANewerOne()
    {
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        vantro_test::seedProduct(f.service, productRow("p1", "c1", "abcd cola", "9", "1"));
        vantro_test::seedProduct(f.service, productRow("p2", "c1", "abc tea", "9", "1"));
        ProductSearchScreen screen(*f.providers, f.recorder());
        screen.resize(1000, 800);
        screen.show();
        // "abc" waits at the service; "abcd" is answered at once.
        f.service->setMode(ServiceDouble::Mode::Hold, "product/name");
        QTest::keyClicks(screen.searchField(), "abc");
        QVERIFY(waitUntil([&] { return f.service->heldCount() == 1; }));
        // Once the mode is reset, the "abcd" search is answered at once, with its 1 row.
        f.service->resetMode();
        QTest::keyClicks(screen.searchField(), "d");
        QVERIFY(waitUntil([&] { return screen.hasAnswer(); }));
        QCOMPARE(screen.model()->rowCount(), 1);
        // The earlier search's answer (two products) arrives last.
        QCOMPARE(f.service->releaseHeld(), 1);
        QVERIFY(waitUntil([] { return Screen::runningRequests() == 0; }, 10000));
        QCOMPARE(screen.model()->rowCount(), 1);
        QCOMPARE(screen.model()->record(0)->productID.value(), QString("p1"));
    }
};

// Defines the test executable's entry point for this class. The moc include below supplies its Qt
// meta-object code.
VANTRO_TEST_MAIN(TestProductScreens)
#include "test_product_screens.moc"
