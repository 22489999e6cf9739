/*
 * Drives the till's screens against a service double. Each test seeds categories and products into
 * the double's records, signs a store in, opens a POSScreen or POSSearchScreen on fresh Providers,
 * and works it with clicks, keys and screen-reader actions. The checks cover the product cell's
 * stepper, prices and pictures, tab paging and column counts, the cart sheet's heights and which
 * of its controls take keys, the final sale check with its invoice, customer totals, sync queue
 * and stock write-back, and the search. init builds the double, a stored login and the providers
 * before each test. cleanup deletes open dialogs, then the providers, then the double.
 */
#include "await.h"
#include "customer_fixture.h"
#include "picture_host.h"
#include "product_fixture.h"
#include "service_double.h"
#include "tab_chain_check.h"
#include "test_env.h"
#include "ui_actions.h"

#include "constants/theme_style.h"
#include "controllers/backup_sets.h"
#include "controllers/customer_provider.h"
#include "controllers/invoice_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "helper/settings.h"
#include "models/customer_model.h"
#include "models/login_model.h"
#include "views/components/record_grid_view.h"
#include "views/pos/item/customer_picker_item.h"
#include "views/pos/item/product_item.h"
#include "views/pos/item/product_sell_button.h"
#include "views/pos/screen/pos_screen.h"
#include "views/pos/screen/pos_search_screen.h"
#include "widget/loading_dialog.h"
#include "widget/record_picture.h"
#include "widget/truthy_snackbar.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

using vantro_test::await;
using vantro_test::drainEvents;
using vantro_test::kProductStore;
using vantro_test::productRow;
using vantro_test::waitUntil;

namespace {

// Returns the texts of the snackbar's recorded messages in order, so tests can compare the whole
// list. init clears the record.
QStringList messages()
{
    QStringList texts;
    for (const auto &m : truthy_snackbar::lastMessages())
        texts.append(m.text);
    return texts;
}

// True while any top-level LoadingDialog is visible; waitForSale uses it to tell when a sale's
// progress has ended.
bool progressShown()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<loading_dialog::LoadingDialog *>(w) && w->isVisible())
            return true;
    }
    return false;
}

// Selects the field's text and types over it, one key at a time.
void typeOver(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    // With empty text, one Backspace deletes the selection, so the field ends empty rather than
    // unchanged.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// Gives the cart line's itemsSelected as a number, or 0 when the line holds none. It returns -1
// when no line has that ID, which matches the "-1: no line" value in cellSteps_data.
qint64 cartQuantity(ProductProvider &cart, const QString &id)
{
    for (const ProductPtr &line : cart.cart()) {
        if (line->productID == id)
            return line->itemsSelected.value_or("0").toLongLong();
    }
    return -1;
}

} // namespace

// Each test gets a new ServiceDouble, stored login and Providers from init. m_routes collects
// every route that the screens ask for through recorder().
class TestPosScreens : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    // Reset in cleanup before the double is deleted.
    std::unique_ptr<Providers> m_providers;
    QStringList m_routes;

    // The screens' ChangeRoute callback: it appends the route and ignores its arguments, so a test
    // checks navigation with m_routes.value(0).
    ChangeRoute recorder()
    {
        return [this](const QString &route, const QVariantMap &) { m_routes.append(route); };
    }

    // Stores the ID in the "id" setting and gives the store provider a store whose store and
    // employee IDs are both storeID, with currency "$". Totals then read as "$10.00".
    void signIn(const QString &storeID = kProductStore)
    {
        settings::setValue("id", storeID);
        auto store = std::make_shared<StoreSchema>();
        store->storeID = storeID;
        store->employeeID = storeID;
        store->currency = QString("$");
        m_providers->storeProvider().store = store;
    }

    // Puts count products straight into the double's product records. IDs are zero-padded to three
    // digits, so i = 7 in c1 gives "c1-p007". Each product has stock 9 and price 2.5.
    void seedProducts(const QString &categoryID, int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString id = QString("%1-p%2").arg(categoryID).arg(i, 3, 10, QChar('0'));
            m_service->records["products"].insert(
                id, productRow(id, categoryID, QString("Product %1").arg(i), "9", "2.5"));
        }
    }

    // Shows a POSScreen at 1280x800 unless told otherwise, and returns once its categories have
    // loaded.
    std::unique_ptr<POSScreen> openPos(int width = 1280, int height = 800)
    {
        auto screen = std::make_unique<POSScreen>(*m_providers, recorder());
        screen->resize(width, height);
        screen->show();
        // QVERIFY returns from the function it sits in. Wrapping it in a lambda lets it fail the
        // test while openPos still returns the screen.
        [&] { QVERIFY(waitUntil([&] { return !screen->isLoading(); })); }();
        return screen;
    }

    // The product's cell once it shows its stepper (a stepper that does not
    // show steps nothing).
    static pos::ProductItem *cell(pos::TabViewList *tab, const QString &id)
    {
        // The wait's result is not checked. On a timeout the cell last found is returned, or null,
        // so callers such as cellSteps verify it.
        pos::ProductItem *found = nullptr;
        waitUntil([&] {
            // indexOf finds the row by product ID. cardFor gives a widget only for rows that have
            // a card, which is why the lookup is repeated inside the wait.
            const QModelIndex index = tab->model()->indexOf(id);
            found = index.isValid() ? qobject_cast<pos::ProductItem *>(tab->grid()->cardFor(index))
                                    : nullptr;
            return found && found->countInput()->plusButton()->isVisible();
        });
        return found;
    }

    int categoryReads() const { return int(m_service->requestsTo("product/category").size()); }

    // Moves the bar to its end and waits for the page this asks for. One call loads at most one
    // more page, so tabsPagesAndWidths calls it six times.
    static void scrollToEnd(pos::TabViewList *tab)
    {
        QScrollBar *bar = tab->grid()->verticalScrollBar();
        bar->setValue(bar->maximum());
        // Without this, the wait below could find the model idle before the new request has
        // started.
        drainEvents(); // the page the scroll asks for starts
        waitUntil([&] { return !tab->model()->isLoading(); });
    }

    // One category "Drinks" with Cola (stock 10, price 10) and Tea (stock 10, price 2).
    std::unique_ptr<POSScreen> openShop()
    {
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        vantro_test::seedProduct(m_service, productRow("cola", "c1", "Cola", "10", "10"));
        vantro_test::seedProduct(m_service, productRow("tea", "c1", "Tea", "10", "2"));
        auto screen = openPos();
        // Only Cola's cell is awaited. Tea's is looked up again through cell() wherever a test
        // needs it.
        [&] { QVERIFY(cell(screen->tab(0), "cola")); }();
        return screen;
    }

    // The till at 600x900, active, with 14 products in one tab: more rows
    // than show above the cart.
    std::unique_ptr<POSScreen> openNarrowTill()
    {
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        seedProducts("c1", 14);
        auto screen = openPos(600, 900);
        // Tab and focus tests need an active window; the wait below sits in a lambda for the same
        // QVERIFY reason as in openPos.
        screen->activateWindow();
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(screen.get()));
            pos::TabViewList *tab = screen->tab(0);
            QVERIFY(waitUntil([&] { return tab->isLoaded() && tab->model()->rowCount() == 14; }));
        }();
        return screen;
    }

    // Presses Sell and returns the check it opened, or null when Sell opens none (empty cart, a
    // bad price, a sale still recording). It waits for the customer picker only when a dialog
    // exists.
    FinalSaleCheck *openCheck(POSScreen &screen)
    {
        QTest::mouseClick(screen.sellBar()->sellButton(), Qt::LeftButton);
        FinalSaleCheck *check = screen.sellBar()->finalCheck();
        if (check)
            waitUntil([&] { return check->picker()->isLoaded(); });
        return check;
    }

    // A sale has finished once SaleState no longer records it and no progress dialog is visible.
    // Tests call this before reading the database.
    void waitForSale()
    {
        QVERIFY(waitUntil([&] {
            return !pos::SaleState::of(m_providers->productProvider()).isRecording() &&
                   !progressShown();
        }));
    }

private slots:
    // The order matters: data and messages are reset first, then the double is installed, a login
    // for kProductStore is stored with a token the double issued, and only then are the Providers
    // built and the store signed in.
    void init()
    {
        vantro_test::resetData();
        truthy_snackbar::clearMessages();
        // Every HTTP request made in a test gives up after 5 seconds.
        KHTTP::setTimeoutMs(5000);
        m_service = new ServiceDouble(this);
        m_service->install();
        await(LoginModel::insertDB("store", kProductStore, m_service->issueToken(kProductStore)));
        m_providers = std::make_unique<Providers>();
        m_routes.clear();
        signIn();
    }
    void cleanup()
    {
        // Dialogs such as a FinalSaleCheck still open at the end of a test are deleted before the
        // providers they use.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(w))
                delete w;
        }
        m_providers.reset();
        delete m_service;
        m_service = nullptr;
    }

    // --- the cell ---

    void cellSteps_data()
    {
        // Each row seeds one product with a stock (and maybe a unit), puts inCart of it in the
        // cart, does one action, then expects the cart quantity, the field's text and at most one
        // message.
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("inCart");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cartAfter"); // -1: no line
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        const QString none;
        // 4 of stock 5 in the cart; plus reaches 5 with no message.
        QTest::newRow("plus to the stock")
            << "5" << none << 4 << "plus" << none << 5 << "5" << none;
        // At 5 of 5, plus is refused; the message names the stock and "pieces".
        QTest::newRow("plus past the stock") << "5" << none << 5 << "plus" << none << 5 << "5"
                                             << "You have exceeded the 5 pieces in your store";
        // With a unit, the message uses the unit in place of "pieces".
        QTest::newRow("plus past the stock, unit") << "5"
                                                   << "kg" << 5 << "plus" << none << 5 << "5"
                                                   << "You have exceeded the 5 kg in your store";
        // With stock 0, plus adds no line and the message uses the singular "piece".
        QTest::newRow("plus without stock") << "0" << none << 0 << "plus" << none << -1 << "0"
                                            << "You have 0 piece in your store";
        QTest::newRow("minus") << "10" << none << 3 << "minus" << none << 2 << "2" << none;
        // Minus at 1 removes the line, and the field shows 0.
        QTest::newRow("minus at 1") << "10" << none << 1 << "minus" << none << -1 << "0" << none;
        QTest::newRow("minus at 0") << "10" << none << 0 << "minus" << none << -1 << "0" << none;
        // A typed 8 within stock 10 sets the line to 8.
        QTest::newRow("typed 8") << "10" << none << 3 << "type"
                                 << "8" << 8 << "8" << none;
        // "1" is a step of its own, "12" is refused and the field shows the
        // cart's quantity again, so that a minus step starts from it.
        QTest::newRow("typed 12") << "10" << none << 3 << "type"
                                  << "12" << 1 << "1"
                                  << "You have exceeded the 10 pieces in your store";
        // After the refused "12" the field shows 1 again, so minus takes it to 0 and removes the
        // line.
        QTest::newRow("typed 12, then minus") << "10" << none << 3 << "type, minus"
                                              << "12" << -1 << "0"
                                              << "You have exceeded the 10 pieces in your store";
        // Typing 0 removes the line.
        QTest::newRow("typed 0") << "10" << none << 3 << "type"
                                 << "0" << -1 << "0" << none;
        // The rows "-1", "abc" and empty change nothing in the cart, keep the typed text in the
        // field and show no message.
        QTest::newRow("typed -1") << "10" << none << 3 << "type"
                                  << "-1" << 3 << "-1" << none;
        QTest::newRow("typed abc") << "10" << none << 3 << "type"
                                   << "abc" << 3 << "abc" << none;
        QTest::newRow("typed empty") << "10" << none << 3 << "type"
                                     << "" << 3 << "" << none;
    }
    void cellSteps()
    {
        QFETCH(QString, stock);
        QFETCH(QString, unit);
        QFETCH(int, inCart);
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(int, cartAfter);
        QFETCH(QString, field);
        QFETCH(QString, message);
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        // The stock column becomes the product's stock; its price is 2.5 in every row.
        QVariantMap row = productRow("p1", "c1", "Cola", stock, "2.5");
        if (!unit.isEmpty())
            row.insert("unit", unit);
        vantro_test::seedProduct(m_service, row);
        auto screen = openPos();
        pos::ProductItem *item = cell(screen->tab(0), "p1");
        QVERIFY(item);
        ProductProvider &cart = m_providers->productProvider();
        // No line is added for inCart = 0. The wait still checks the field reads "0" before the
        // action.
        if (inCart > 0)
            cart.addToCart(inCart, item->product());
        QVERIFY(waitUntil(
            [&] { return item->countInput()->field()->text() == QString::number(inCart); }));

        // "type, minus" is neither "plus" nor "minus", so it first reaches the typing branch and
        // then the extra minus below.
        if (action == "plus")
            QTest::mouseClick(item->countInput()->plusButton(), Qt::LeftButton);
        else if (action == "minus")
            QTest::mouseClick(item->countInput()->minusButton(), Qt::LeftButton);
        else
            typeOver(item->countInput()->field(), typed);
        if (action == "type, minus")
            QTest::mouseClick(item->countInput()->minusButton(), Qt::LeftButton);

        // -1 here means that no line exists for p1.
        QCOMPARE(cartQuantity(cart, "p1"), qint64(cartAfter));
        QCOMPARE(item->countInput()->field()->text(), field);
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // The cart never holds a line of 0 or less.
        for (const ProductPtr &line : cart.cart())
            QVERIFY(line->itemsSelected.value_or("0").toLongLong() > 0);
    }

    // Each row sets a cost against a price of 100 and a stock, then expects the margin text and
    // colour and the stock text and colour.
    void cellLooks_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<bool>("gain");
        QTest::addColumn<QString>("stockText");
        QTest::addColumn<bool>("low");
        // Cost 80: margin +$20.00 in the gain colour; 10 left counts as low.
        QTest::newRow("80/100, 10 left") << "80"
                                         << "10"
                                         << ""
                                         << "+$20.00" << true << "10 pieces" << true;
        // Equal cost and price give $0.00, which is not shown as a gain; 11 left is not low.
        QTest::newRow("100/100, 11 left") << "100"
                                          << "11"
                                          << ""
                                          << "$0.00" << false << "11 pieces" << false;
        // Cost above price gives a negative margin, and the unit replaces "pieces" in the stock
        // text.
        QTest::newRow("120/100, 10 kg") << "120"
                                        << "10"
                                        << "kg"
                                        << "-$20.00" << false << "10 kg" << true;
        // A restored cost beyond what money holds leaves no margin, never one
        // against a cost of 0.
        QTest::newRow("1e13/100") << "1e13"
                                  << "10"
                                  << ""
                                  << "-" << false << "10 pieces" << true;
    }
    void cellLooks()
    {
        QFETCH(QString, cost);
        QFETCH(QString, left);
        QFETCH(QString, unit);
        QFETCH(QString, margin);
        QFETCH(bool, gain);
        QFETCH(QString, stockText);
        QFETCH(bool, low);
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        // The name carries markup so that the check below can prove it shows as plain text.
        QVariantMap row = productRow("p1", "c1", "<b>Cola</b>", left, "100");
        row.insert("costPrice", cost);
        if (!unit.isEmpty())
            row.insert("unit", unit);
        vantro_test::seedProduct(m_service, row);
        auto screen = openPos();
        pos::ProductItem *item = cell(screen->tab(0), "p1");
        QVERIFY(item);
        const ThemeData &theme = m_providers->themeProvider().getTheme();
        const QColor green = theme_style::color(theme, theme_style::Role::Gain);
        QCOMPARE(item->marginLabel()->text(), margin);
        // Any margin that is not a gain, zero included, takes the theme's error colour.
        QCOMPARE(item->marginLabel()->palette().color(QPalette::WindowText),
                 gain ? green : theme.errorColor);
        QCOMPARE(item->title()->stockLabel()->text(), stockText);
        QCOMPARE(item->title()->stockLabel()->palette().color(QPalette::WindowText),
                 low ? theme.errorColor : green);
        // Names are plain text.
        QCOMPARE(item->title()->name(), QString("<b>Cola</b>"));
        QCOMPARE(item->title()->findChild<QLabel *>("productName")->textFormat(), Qt::PlainText);
        // The price in the currency's own form.
        QCOMPARE(item->priceInput()->field()->text(), QString("100.00"));
    }

    // Three cells: one without a picture shows the placeholder, one whose image is an address on
    // the PictureHost is fetched, and one whose image is base64 PNG data is decoded.
    void cellPictures()
    {
        vantro_test::PictureHost host;
        // The host answers requests for the names in its pictures map; address() gives the
        // location of one of them.
        host.install();
        host.pictures.insert("red.png", vantro_test::pngBytes(Qt::red));
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        vantro_test::seedProduct(m_service, productRow("none", "c1", "A", "5", "1"));
        // The pictures as the service answers them.
        m_service->records["products"].insert("url", productRow("url", "c1", "B", "5", "1"));
        m_service->records["products"]["url"].insert("image",
                                                     vantro_test::PictureHost::address("red.png"));
        // This product is given the "url" flag as true alongside its image address.
        m_service->records["products"]["url"].insert("url", true);
        m_service->records["products"].insert("b64", productRow("b64", "c1", "C", "5", "1"));
        m_service->records["products"]["b64"].insert(
            "image", QString::fromLatin1(vantro_test::pngBytes(Qt::blue).toBase64()));
        auto screen = openPos();
        QVERIFY(cell(screen->tab(0), "none")->picture()->showsPlaceholder());
        RecordPicture *fromHost = cell(screen->tab(0), "url")->picture();
        // The fetched picture arrives later, so it is awaited; the decoded one below is checked at
        // once.
        QVERIFY(waitUntil([&] { return fromHost->hasPicture() && !fromHost->showsPlaceholder(); }));
        QCOMPARE(fromHost->image().pixelColor(1, 1), QColor(Qt::red));
        RecordPicture *decoded = cell(screen->tab(0), "b64")->picture();
        QVERIFY(decoded->hasPicture() && !decoded->showsPlaceholder());
        QCOMPARE(decoded->image().pixelColor(1, 1), QColor(Qt::blue));
    }

    // Cola's price is 10. One plus gives a total of 1 × 10 = $10.00. The typed price of 12 reaches
    // the product at once, but the total only changes at the next plus: 2 × 12 = $24.00.
    void typedPriceReachesTheTotalAtTheNextPlus()
    {
        auto screen = openShop();
        pos::ProductItem *item = cell(screen->tab(0), "cola");
        QTest::mouseClick(item->countInput()->plusButton(), Qt::LeftButton);
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$10.00"));

        QLineEdit *price = item->priceInput()->field();
        typeOver(price, "12");
        // Typing goes on undisturbed; the price in the currency's own form
        // shows once the edit ends.
        QCOMPARE(price->text(), QString("12"));
        QCOMPARE(item->product()->sellingPrice, QString("12.0"));
        price->clearFocus();
        // The signal is emitted by hand after clearFocus; this is the point where the cell writes
        // the price in the currency's form.
        emit price->editingFinished();
        QCOMPARE(price->text(), QString("12.00"));
        // The line keeps its price until its next step.
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$10.00"));
        QTest::mouseClick(item->countInput()->plusButton(), Qt::LeftButton);
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$24.00"));

        // Negative, non-numeric, infinite and NaN entries are each ignored in silence; the product
        // keeps "12.0".
        for (const QString text : {"-5", "abc", "inf", "nan"}) {
            typeOver(price, text);
            QCOMPARE(item->product()->sellingPrice, QString("12.0"));
        }
        QVERIFY(messages().isEmpty());
    }

    // --- the screen ---

    void tabsPagesAndWidths_data()
    {
        // reads counts the category requests made for the first tab while it is scrolled to the
        // end.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("reads");
        QTest::newRow("37") << 37 << 1;
        // A whole number of pages ends with one empty page, asked once.
        QTest::newRow("100") << 100 << 2;
        QTest::newRow("250") << 250 << 3;
    }
    // Two categories, with all the products in the first; the screen is 1600 px wide.
    void tabsPagesAndWidths()
    {
        QFETCH(int, count);
        QFETCH(int, reads);
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        vantro_test::seedCategory(m_service, "c2", "Food");
        seedProducts("c1", count);
        auto screen = openPos(1600);
        QCOMPARE(screen->tabs()->count(), 2);
        QCOMPARE(screen->tabs()->tabText(1), QString("Food"));
        pos::TabViewList *tab = screen->tab(0);
        QVERIFY(waitUntil([&] { return tab->isLoaded(); }));
        // A tab not shown yet has read nothing and asks for nothing.
        QVERIFY(!screen->tab(1)->isStarted());
        QVERIFY(!screen->tab(1)->model()->isLoading());
        QVERIFY(!m_providers->productProvider().productsByCategory().contains("c2"));
        // Six calls are more than the three reads that the largest row needs; extra calls at the
        // end ask for nothing.
        for (int i = 0; i < 6; ++i)
            scrollToEnd(tab);
        QVERIFY(tab->model()->atEnd());
        QCOMPARE(tab->model()->rowCount(), count);
        // Requests for c2 are taken out of the count, so only the first tab's reads are compared.
        QCOMPARE(m_service->requestsTo("product/category").size() -
                     m_service->requestsTo("product/category/c2").size(),
                 reads);
        // At the end, the grid shows no end cell, or keeps it hidden.
        QVERIFY(!tab->grid()->endCell() || !tab->grid()->endCell()->isVisible());
        // The second category has no products.
        screen->tabs()->setCurrentIndex(1);
        QVERIFY(screen->tab(1)->isStarted());
        QVERIFY(waitUntil([&] { return screen->tab(1)->isLoaded(); }));
        QCOMPARE(screen->tab(1)->emptyText(), QString("Empty product list"));
    }

    // The columns follow the width; the back arrow stands at every width
    // (the side bar does not list the sale).
    void columnsAndBackButtonFollowTheWidth_data()
    {
        // The rows sit on each side of 800 and 1400. At 801 the cart has three columns, and one
        // pixel wider it has two.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tabColumns");
        QTest::addColumn<int>("cartColumns");
        // Each tuple is a width, then the product grid's columns, then the cart's.
        for (const auto &[w, t, c] :
             {std::tuple{800, 1, 1}, {801, 2, 3}, {802, 2, 2}, {1400, 2, 2}, {1401, 3, 3}})
            QTest::addRow("%d", w) << w << t << c;
    }
    void columnsAndBackButtonFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, tabColumns);
        QFETCH(int, cartColumns);
        auto screen = openShop();
        // The screen is resized after opening, and the events are drained so that the layout
        // follows before columns are read.
        screen->resize(width, 800);
        drainEvents();
        // A line in the cart and an open sheet are needed for the cart grid to be visible and have
        // columns.
        QTest::mouseClick(cell(screen->tab(0), "cola")->countInput()->plusButton(), Qt::LeftButton);
        QTest::mouseClick(screen->cartPanel()->handle(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return screen->cartPanel()->grid()->isVisible(); }));
        QCOMPARE(screen->tab(0)->grid()->columnCount(), tabColumns);
        QCOMPARE(screen->cartPanel()->grid()->columnCount(), cartColumns);
        QVERIFY(screen->backButton()->isVisible());
        // The search button asks for "/pos_search" through the recorder.
        QTest::mouseClick(screen->findChild<QToolButton *>("searchButton"), Qt::LeftButton);
        QCOMPARE(m_routes.value(0), QString("/pos_search"));
    }

    void noCategoriesLeavesPanelAndSellBar()
    {
        // With nothing seeded there are no tabs, but the sheet and sell bar still show, with a
        // total of $0.00.
        auto screen = openPos();
        QCOMPARE(screen->tabs()->count(), 0);
        QVERIFY(screen->cartPanel()->isVisible());
        QVERIFY(screen->sellBar()->isVisible());
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$0.00"));
    }

    void loadingScreenWhileCategoriesLoad()
    {
        // In Hold mode the double keeps each request unanswered, so the screen stays loading.
        m_service->setMode(ServiceDouble::Mode::Hold);
        POSScreen screen(*m_providers, recorder());
        screen.resize(700, 800);
        screen.show();
        QVERIFY(waitUntil([&] { return m_service->heldCount() > 0; }));
        QVERIFY(screen.isLoading());
        QVERIFY(screen.loadingScreen()->isVisible());
        QVERIFY(screen.loadingScreen()->backButton()->isVisible());
        // Back on the loading screen asks for "/". The recorder only records the route, so the
        // screen stays open.
        QTest::mouseClick(screen.loadingScreen()->backButton(), Qt::LeftButton);
        QCOMPARE(m_routes.value(0), QString("/"));
        // The held answer is released so that the screen leaves loading before it is destroyed.
        m_service->resetMode();
        m_service->releaseHeld();
        QVERIFY(waitUntil([&] { return !screen.isLoading(); }));
    }

    void cartPanelShowsTheLines()
    {
        auto screen = openShop();
        pos::SlidingPanel *panel = screen->cartPanel();
        QVERIFY(!panel->grid()->isVisible());
        // The closed sheet is 150 px high.
        QCOMPARE(panel->height(), 150);
        QTest::mouseClick(cell(screen->tab(0), "cola")->countInput()->plusButton(), Qt::LeftButton);
        QTest::mouseClick(cell(screen->tab(0), "tea")->countInput()->plusButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return panel->model()->rowCount() == 2; }));
        // Closed, the sheet has no room for a line: it shows the grip alone.
        QVERIFY(!panel->grid()->isVisible());
        QTest::mouseClick(panel->handle(), Qt::LeftButton);
        // Open, the cart leaves half the body to the products, whose grid ends
        // above it and still shows two whole rows.
        const int body = panel->parentWidget()->height();
        // On this screen the open sheet takes exactly half the body.
        QCOMPARE(panel->openHeight(body), body / 2);
        QVERIFY(waitUntil([&] { return panel->height() == body / 2; }));
        // The cart shows its lines whole.
        QVERIFY(waitUntil([&] { return panel->grid()->isVisible(); }));
        QVERIFY(waitUntil(
            [&] { return panel->grid()->viewport()->height() >= pos::ProductItem::kHeight; }));
        for (int row = 0; row < 2; ++row)
            QVERIFY(panel->grid()->visualRect(panel->model()->index(row, 0)).bottom() <
                    panel->grid()->viewport()->height());
        RecordGridView *grid = screen->tab(0)->grid();
        QVERIFY2(waitUntil([&] {
                     return grid->viewport()->height() >= 2 * pos::ProductItem::kHeight + 16;
                 }),
                 qPrintable(QStringLiteral("%1 of %2").arg(grid->viewport()->height()).arg(body)));
        const int gridBottom = grid->viewport()->mapTo(panel->parentWidget(), QPoint()).y() +
                               grid->viewport()->height();
        QVERIFY(gridBottom <= panel->y());
        // For a 1200 px body the desktop sheet opens to 500 px, not to half.
        QCOMPARE(pos::DesktopSlidingPanel(*m_providers).openHeight(1200), 500);
        // A cart cell steps the same line: its quantity and stock left follow.
        auto *line = qobject_cast<pos::ProductItem *>(
            panel->grid()->cardFor(panel->model()->indexOf("tea")));
        QVERIFY(line);
        QCOMPARE(line->radius(), 8.0);
        QTest::mouseClick(line->countInput()->plusButton(), Qt::LeftButton);
        // Plus on the cart line steps Tea to 2; its stock shown falls from 10 to 8, and the
        // product tab's cell also reads 2.
        QCOMPARE(cartQuantity(m_providers->productProvider(), "tea"), 2);
        QVERIFY(waitUntil([&] {
            auto *now = qobject_cast<pos::ProductItem *>(
                panel->grid()->cardFor(panel->model()->indexOf("tea")));
            return now && now->title()->stockLabel()->text() == "8 pieces";
        }));
        QCOMPARE(cell(screen->tab(0), "tea")->countInput()->field()->text(), QString("2"));
        // The grip closes the sheet back to 150 px and hides its lines.
        QTest::mouseClick(panel->handle(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return panel->height() == 150; }));
        QVERIFY(!panel->grid()->isVisible());
    }

    void mobilePanelHeights()
    {
        // The panel is built on a bare body widget, so its heights are read without a till around
        // it.
        QWidget body;
        body.resize(400, 800);
        pos::MobileSlidingPanel panel(*m_providers, &body);
        // For an 800 px body the mobile sheet is 200 px closed and 760 px open.
        QCOMPARE(panel.closedHeight(800), 200);
        QCOMPARE(panel.openHeight(800), 760);
        // isVisibleTo is used because the body is never shown; it still tells that the grid is
        // hidden inside the panel.
        QVERIFY(!panel.grid()->isVisibleTo(&panel));
        QTest::mouseClick(panel.handle(), Qt::LeftButton);
        QVERIFY(panel.isOpen());
        QCOMPARE(panel.currentHeight(800), 760);
    }

    // Tab walks the cards by row. Only the rows in view have cards and a
    // row cut by the list's edge hides its controls, so rows below the fold
    // were reached by the mouse wheel alone: from the first card, Tab must
    // reach the last product's "Add one" and the last cart line's, every
    // stop on the way shown whole, and Shift+Tab walks back to the first.
    // The cards are made while the till runs; Tab still goes round the
    // whole screen from them: past the last card and on to Back, never in a
    // loop of the controls after the grid.
    void tabFromTheCardsComesRound()
    {
        // The walk starts in the first card's price field with a Tab focus reason, as if reached
        // by Tab.
        auto screen = openNarrowTill();
        RecordGridView *grid = screen->tab(0)->grid();
        auto *first = qobject_cast<pos::ProductItem *>(grid->cardFor(grid->model()->index(0, 0)));
        QVERIFY(first);
        first->priceInput()->field()->setFocus(Qt::TabFocusReason);
        QToolButton *back = nullptr;
        // More than one child can be named backButton (the loading screen has its own), so the
        // visible one is the goal.
        for (QToolButton *button : screen->findChildren<QToolButton *>("backButton")) {
            if (button->isVisible())
                back = button;
        }
        QVERIFY(back);
        bool cameRound = false;
        // Up to 300 presses, each sent to whatever widget has the focus at that moment.
        for (int press = 0; press < 300 && !cameRound; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            cameRound = QApplication::focusWidget() == back;
        }
        QVERIFY2(cameRound, "Tab never came round to Back");
    }

    void tabReachesEveryCard()
    {
        auto screen = openNarrowTill();
        pos::TabViewList *tab = screen->tab(0);
        // Gives the card for a row, or null where the row has no card at the moment.
        const auto card = [](RecordGridView *grid, int row) {
            return qobject_cast<pos::ProductItem *>(grid->cardFor(grid->model()->index(row, 0)));
        };
        // Presses Tab (or Shift+Tab) from the focus until `goal` has it;
        // every stop in the grid is shown whole, nothing over its centre.
        const auto walk = [&](RecordGridView *grid, bool forward,
                              const std::function<QWidget *()> &goal) {
            for (int press = 0; press < 200; ++press) {
                QTest::keyClick(QApplication::focusWidget(),
                                forward ? Qt::Key_Tab : Qt::Key_Backtab);
                QWidget *at = QApplication::focusWidget();
                // Every stop must stay inside this grid.
                QVERIFY2(at && grid->isAncestorOf(at),
                         qPrintable(QString("left the grid after %1 presses").arg(press)));
                const QRect shown(at->mapTo(grid->viewport(), QPoint()), at->size());
                QVERIFY2(at->isVisible() && grid->viewport()->rect().contains(shown),
                         qPrintable(QString("%1 at %2,%3 %4x%5 in a view of %6")
                                        .arg(at->accessibleName())
                                        .arg(shown.x())
                                        .arg(shown.y())
                                        .arg(shown.width())
                                        .arg(shown.height())
                                        .arg(grid->viewport()->height())));
                // Hit-testing the stop's centre proves that nothing, such as the cart sheet, lies
                // over it.
                const QPoint centre = at->mapTo(screen.get(), at->rect().center());
                QWidget *hit = screen->childAt(centre);
                QVERIFY2(hit == at || at->isAncestorOf(hit), qPrintable(at->accessibleName()));
                if (at == goal())
                    return;
            }
            // Reached only when 200 presses never landed on the goal.
            QFAIL("Tab never reached the goal");
        };

        RecordGridView *grid = tab->grid();
        // Row 13 starts below the fold, so the forward walk has to bring it into view.
        QVERIFY(grid->lastVisibleRow() < 13);
        card(grid, 0)->priceInput()->field()->setFocus(Qt::TabFocusReason);
        // The goal is looked up again on each press, since the last card exists only once its row
        // has come into view.
        walk(grid, true, [&]() -> QWidget * {
            auto *last = card(grid, 13);
            return last ? last->countInput()->plusButton() : nullptr;
        });
        if (QTest::currentTestFailed())
            return;
        walk(grid, false, [&]() -> QWidget * {
            auto *first = card(grid, 0);
            return first ? first->priceInput()->field() : nullptr;
        });
        if (QTest::currentTestFailed())
            return;

        // Four lines in the open cart, which shows fewer.
        for (int row = 0; row < 4; ++row) {
            // Each row is scrolled into view first, so that its card exists before one is added.
            grid->scrollTo(tab->model()->index(row, 0));
            QVERIFY(card(grid, row));
            card(grid, row)->addProductCount(1);
        }
        pos::SlidingPanel *panel = screen->cartPanel();
        QVERIFY(waitUntil([&] { return panel->model()->rowCount() == 4; }));
        QTest::mouseClick(panel->handle(), Qt::LeftButton);
        RecordGridView *cart = panel->grid();
        QVERIFY(waitUntil([&] { return panel->isOpen() && cart->isVisible() && card(cart, 0); }));
        // The open cart shows fewer than four whole lines: either row 3 is not yet visible, or it
        // runs past the viewport.
        QVERIFY(cart->lastVisibleRow() < 3 ||
                cart->visualRect(cart->model()->index(3, 0)).bottom() >=
                    cart->viewport()->height());
        card(cart, 0)->priceInput()->field()->setFocus(Qt::TabFocusReason);
        walk(cart, true, [&]() -> QWidget * {
            auto *last = card(cart, 3);
            return last ? last->countInput()->plusButton() : nullptr;
        });
        if (QTest::currentTestFailed())
            return;
        // The hidden-stop guarantee holds wherever the walk left the lists.
        const QStringList hidden = vantro_test::tabChainFindings(screen.get());
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join('\n')));
    }

    // At the narrow layout the cart sheet's grip opens and closes the sheet
    // from the keyboard and by a screen reader's press, as a click does.
    void cartGripOpensByKeyboardAndPress()
    {
        // A 600x900 screen has the narrow layout, whose grip takes the focus.
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        vantro_test::seedProduct(m_service, productRow("cola", "c1", "Cola", "10", "10"));
        auto screen = openPos(600, 900);
        pos::SlidingPanel *panel = screen->cartPanel();
        QToolButton *grip = panel->handle();
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        grip->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return grip->hasFocus(); }));
        const int body = panel->parentWidget()->height();
        // Queries the grip's accessible interface and fires its press action, as a screen reader
        // would.
        const auto pressGrip = [&] {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(grip);
            QVERIFY(iface && iface->actionInterface());
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        struct Step
        {
            const char *how;
            std::function<void()> act;
        };
        // The steps alternate: Space opens, Return closes, keypad Enter opens and the press action
        // closes, so the sheet ends closed.
        const QList<Step> steps{
            {"Space", [&] { QTest::keyClick(grip, Qt::Key_Space); }},
            {"Return", [&] { QTest::keyClick(grip, Qt::Key_Return); }},
            {"keypad Enter", [&] { QTest::keyClick(grip, Qt::Key_Enter, Qt::KeypadModifier); }},
            {"press action", pressGrip},
        };
        // A screen reader hears whether the sheet is open.
        const auto heard = [&] {
            return QAccessible::queryAccessibleInterface(grip)->text(QAccessible::Description);
        };
        QCOMPARE(heard(), QString("closed"));
        bool open = false;
        for (const Step &step : steps) {
            step.act();
            open = !open;
            QVERIFY2(waitUntil([&] { return panel->isOpen() == open; }), step.how);
            // Each state has its own expected height: open or closed for this body.
            const int height = open ? panel->openHeight(body) : panel->closedHeight(body);
            QVERIFY2(waitUntil([&] { return panel->height() == height; }), step.how);
            // The focus stays on the grip through every toggle.
            QVERIFY(grip->hasFocus());
            QCOMPARE(heard(), QString(open ? "open" : "closed"));
        }
        // A click toggles once and leaves the grip up.
        QTest::mouseClick(grip, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return panel->isOpen(); }));
        // After the click the grip is not left pressed.
        QVERIFY(!grip->isDown());
        QCOMPARE(heard(), QString("open"));
    }

    // The products use the room above the closed cart: every whole row ends
    // above it, the band left under the last one is too thin to show a part
    // of a card, and where more room was left the next row shows in part, so
    // that there are more (at 600x900 two cards once stood over an empty
    // band of 105 px). Scrolled to the end the last product shows whole.
    void productRowsEndAboveTheCart_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("600x900") << QSize(600, 900);
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1000x700") << QSize(1000, 700);
    }
    void productRowsEndAboveTheCart()
    {
        QFETCH(QSize, size);
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        seedProducts("c1", 14);
        auto screen = openPos(size.width(), size.height());
        pos::TabViewList *tab = screen->tab(0);
        // 14 products are more than the rows that fit above the closed cart.
        QVERIFY(waitUntil([&] { return tab->isLoaded() && tab->model()->rowCount() == 14; }));
        pos::SlidingPanel *panel = screen->cartPanel();
        QVERIFY(waitUntil([&] { return panel->height() == 150; }));
        RecordGridView *grid = tab->grid();
        QWidget *body = panel->parentWidget();
        const int port = grid->viewport()->height();
        const auto inBody = [&](int y) { return grid->viewport()->mapTo(body, QPoint(0, y)).y(); };
        // For a row cut by the viewport's foot, at least kPeekHeight must show and its price field
        // and stepper must be wholly below the cut. A whole row must end above the cart.
        const auto check = [&](int row) {
            const QRect cell = grid->visualRect(tab->model()->index(row, 0));
            if (cell.bottom() >= port) {
                QVERIFY2(port - cell.top() >= RecordGridView::kPeekHeight,
                         qPrintable(QString("row %1 shows %2 px").arg(row).arg(port - cell.top())));
                // The cut stays above the price and the stepper: half of a
                // "+" once took taps.
                QWidget *card = grid->cardFor(tab->model()->index(row, 0));
                QVERIFY(card);
                for (const char *name : {"productPriceInput", "productCountInput"}) {
                    const auto *control = card->findChild<QWidget *>(name);
                    QVERIFY(control);
                    // A control's top at or below the viewport's foot means that none of it shows.
                    const int top = control->mapTo(grid->viewport(), QPoint(0, 0)).y();
                    QVERIFY2(top >= port, qPrintable(QString("row %1 cut at %2 through %3 at %4")
                                                         .arg(row)
                                                         .arg(port)
                                                         .arg(name)
                                                         .arg(top)));
                }
                return;
            }
            // For a whole row, its bottom in body coordinates must lie above the sheet's top.
            QVERIFY2(inBody(cell.bottom()) < panel->y(),
                     qPrintable(QString("row %1 ends at %2, the cart begins at %3")
                                    .arg(row)
                                    .arg(inBody(cell.bottom()))
                                    .arg(panel->y())));
        };
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QVERIFY(grid->lastVisibleRow() < 13);
        // Only the last visible row is checked: the one that may be cut.
        check(grid->lastVisibleRow());
        // The band runs from the foot of the grid's viewport to the sheet's top, in body
        // coordinates.
        const int band = panel->y() - inBody(port);
        QVERIFY2(band >= 0 && band < 16 + RecordGridView::kPeekHeight,
                 qPrintable(QString("%1 px left empty above the cart").arg(band)));
        // After scrolling to the end, row 13 must be visible and end inside the viewport and above
        // the cart.
        scrollToEnd(tab);
        QCOMPARE(grid->lastVisibleRow(), 13);
        const QRect last = grid->visualRect(tab->model()->index(13, 0));
        QVERIFY(last.bottom() < port);
        QVERIFY(inBody(last.bottom()) < panel->y());
    }

    // The open sheet shows the lines it has room for, then at least a part
    // of the next one: at 600x900 an empty band of 45 px once stood over the
    // third line, too thin for a part of it and hiding it all the same.
    void openCartEndsInsideALine_data() { productRowsEndAboveTheCart_data(); }
    void openCartEndsInsideALine()
    {
        QFETCH(QSize, size);
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        seedProducts("c1", 8);
        auto screen = openPos(size.width(), size.height());
        pos::TabViewList *tab = screen->tab(0);
        QVERIFY(waitUntil([&] { return tab->isLoaded() && tab->model()->rowCount() == 8; }));
        ProductProvider &cart = m_providers->productProvider();
        // All eight products go into the cart, more than the open sheet can show.
        for (const auto &product : cart.productsByCategory().value("c1"))
            cart.addToCart(1, product);
        pos::SlidingPanel *panel = screen->cartPanel();
        QVERIFY(waitUntil([&] { return panel->model()->rowCount() == 8; }));
        QTest::mouseClick(panel->handle(), Qt::LeftButton);
        const int body = panel->parentWidget()->height();
        RecordGridView *lines = panel->grid();
        QVERIFY(waitUntil(
            [&] { return panel->height() == panel->openHeight(body) && lines->isVisible(); }));
        const int port = lines->viewport()->height();
        int cut = 0;
        // cut is the first line whose bottom reaches the viewport's foot.
        while (cut < 8 && lines->visualRect(panel->model()->index(cut, 0)).bottom() < port)
            ++cut;
        // At least one line must show whole and at least one must be cut.
        QVERIFY2(cut > 0 && cut < 8, qPrintable(QString("line %1 is the first cut").arg(cut)));
        const int shown = port - lines->visualRect(panel->model()->index(cut, 0)).top();
        QVERIFY2(shown >= RecordGridView::kPeekHeight,
                 qPrintable(QString("%1 px of line %2 show, %3 px left empty under the list")
                                .arg(shown)
                                .arg(cut)
                                .arg(lines->height() - port)));
        // The products keep about half the body.
        QVERIFY(panel->height() - body / 2 <= lines->rowSpacing() + RecordGridView::kPeekHeight);
    }

    // No key and no screen reader's press works on a control that does not
    // show. At 600x900 the product grid shows its next row in part (its
    // name, above the closed cart): Tab once walked into its price field
    // and stepper under the cart, and Space on that "Add one" sold the
    // product with nothing moving on screen.
    void peekRowTakesNoKey()
    {
        auto screen = openNarrowTill();
        pos::TabViewList *tab = screen->tab(0);
        RecordGridView *grid = tab->grid();
        // The last visible row on this layout is the cut one, as the next check requires.
        const int row = grid->lastVisibleRow();
        QVERIFY(grid->visualRect(tab->model()->index(row, 0)).bottom() >=
                grid->viewport()->height());
        auto *peek = qobject_cast<pos::ProductItem *>(grid->cardFor(tab->model()->index(row, 0)));
        QVERIFY(peek);
        QToolButton *plus = peek->countInput()->plusButton();

        // Every stop of the Tab chain shows where it stands.
        const QStringList hidden = vantro_test::tabChainFindings(screen.get());
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join('\n')));
        // Space and a screen reader's press on the hidden "Add one" sell nothing.
        QTest::keyClick(plus, Qt::Key_Space);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(plus);
        QVERIFY(iface && iface->actionInterface());
        // The press is a click 100 ms later (Qt's animated click): the check
        // waits for that click itself.
        QSignalSpy pressed(plus, &QToolButton::clicked);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(waitUntil([&] { return pressed.count() == 1 && !plus->isDown(); }));
        QVERIFY(m_providers->productProvider().cart().isEmpty());
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$0.00"));
        // A screen reader does not hear it as shown.
        QVERIFY(iface->state().invisible);

        // Scrolled into view, the row's "Add one" shows and sells.
        QScrollBar *bar = grid->verticalScrollBar();
        // Scrolls by the amount the row's bottom overhangs the viewport, plus one pixel. If its
        // bottom is at 700 in a 650 px viewport, the value rises by 51 and the bottom lands at
        // 649, inside.
        bar->setValue(bar->value() + grid->visualRect(tab->model()->index(row, 0)).bottom() -
                      grid->viewport()->height() + 1);
        // The card is fetched again after the scroll instead of reusing the old pointer.
        auto *whole = qobject_cast<pos::ProductItem *>(grid->cardFor(tab->model()->index(row, 0)));
        QVERIFY(whole);
        QVERIFY(whole->countInput()->plusButton()->isVisible());
        QTest::mouseClick(whole->countInput()->plusButton(), Qt::LeftButton);
        QCOMPARE(m_providers->productProvider().cart().size(), 1);
    }

    // At 1280x800 with an item in the closed cart, Tab once reached the cart
    // line's price field and "Remove one" under the sell bar; Space removed
    // the item. The closed sheet's lines take no key and are not heard as
    // shown; opened, the line shows whole and its "Remove one" works.
    void closedCartTakesNoKey()
    {
        auto screen = openShop();
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        QTest::mouseClick(cell(screen->tab(0), "cola")->countInput()->plusButton(), Qt::LeftButton);
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$10.00"));
        pos::SlidingPanel *panel = screen->cartPanel();
        QVERIFY(!panel->isOpen());
        // Pending events are drained so that the closed sheet's layout has settled before the Tab
        // chain is checked.
        drainEvents();
        const QStringList hidden = vantro_test::tabChainFindings(screen.get());
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join('\n')));
        // Space and a screen reader's press on a closed line's "Remove one"
        // remove nothing; it is not heard as shown.
        for (QWidget *card : panel->grid()->cards()) {
            QToolButton *minus = static_cast<pos::ProductItem *>(card)->countInput()->minusButton();
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(minus);
            QVERIFY(iface->state().invisible);
            QTest::keyClick(minus, Qt::Key_Space);
            // Its late click (100 ms on) is waited for here, not left to land
            // once the sheet is open.
            QSignalSpy pressed(minus, &QToolButton::clicked);
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QVERIFY(waitUntil([&] { return pressed.count() == 1 && !minus->isDown(); }));
        }
        // After the loop, Cola is still 1 in the cart and the total is unchanged.
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$10.00"));
        QCOMPARE(cartQuantity(m_providers->productProvider(), "cola"), 1);

        QTest::mouseClick(panel->handle(), Qt::LeftButton);
        const auto line = [&] {
            return qobject_cast<pos::ProductItem *>(
                panel->grid()->cardFor(panel->model()->indexOf("cola")));
        };
        // The open sheet's line shows whole only once its minus button is visible.
        QVERIFY(
            waitUntil([&] { return line() && line()->countInput()->minusButton()->isVisible(); }));
        const QStringList open = vantro_test::tabChainFindings(screen.get());
        QVERIFY2(open.isEmpty(), qPrintable(open.join('\n')));
        QToolButton *minus = line()->countInput()->minusButton();
        minus->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return minus->hasFocus(); }));
        // Space on the focused, visible minus removes the only item, emptying the cart.
        QTest::keyClick(minus, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return m_providers->productProvider().cart().isEmpty(); }));
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$0.00"));
    }

    // --- the sale ---

    void emptyCartSelectsAnItem()
    {
        auto screen = openShop();
        // With an empty cart, Sell opens no dialog and asks for an item.
        QVERIFY(!openCheck(*screen));
        QCOMPARE(messages(), QStringList{"Select an item"});
        // A line of price 0 counts as empty.
        ProductProvider &cart = m_providers->productProvider();
        // Tea's price is set to 0 before it is added, so its line is worth nothing.
        cart.changePrice(QString("0"), "tea", "c1");
        QTest::mouseClick(cell(screen->tab(0), "tea")->countInput()->plusButton(), Qt::LeftButton);
        QVERIFY(!openCheck(*screen));
        // The second refusal adds another message, making two.
        QCOMPARE(messages().size(), 2);
    }

    // A price below 0 held from elsewhere (the service, an older file) is
    // not sold, even where the cart's total is above 0.
    void priceBelowZeroIsNotSold()
    {
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        vantro_test::seedProduct(m_service, productRow("cola", "c1", "Cola", "10", "10"));
        vantro_test::seedProduct(m_service, productRow("tea", "c1", "Tea", "10", "-9"));
        auto screen = openPos();
        for (const char *id : {"cola", "tea"})
            QTest::mouseClick(cell(screen->tab(0), id)->countInput()->plusButton(), Qt::LeftButton);
        // Cola's 10 plus Tea's -9 gives a total of $1.00, which is above 0, yet the sale is
        // refused by name.
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$1.00"));
        QVERIFY(!openCheck(*screen));
        QCOMPARE(messages(), QStringList{"The price of Tea is below 0: correct it first"});
        QVERIFY(await(DBHelper::rawQuery("SELECT * FROM invoices")).isEmpty());
    }

    // An amount is charged, stored, owed and restored to its last digit in
    // every currency, up to the top of what money holds: the sell bar shows
    // it, the invoice, its service request and the customer's debt keep it,
    // and a backup of the sales gives it back.
    void amountsToTheLastDigit_data()
    {
        // A Gold bar at price is sold quantity times, part is paid, and the sell bar's text, the
        // stored amount and the balance are expected.
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("balance");
        // KWD amounts keep three decimals: 72057602039.481 paid 5 leaves 72057602034.481.
        QTest::newRow("dinars") << "KWD"
                                << "72057602039.481"
                                << "1"
                                << "5"
                                << "KWD72,057,602,039.481"
                                << "72057602039.481"
                                << "72057602034.481";
        // $ keeps two decimals: 144124033975.29 paid 0.29 leaves 144124033975.0.
        QTest::newRow("dollars") << "$"
                                 << "144124033975.29"
                                 << "1"
                                 << "0.29"
                                 << "$144,124,033,975.29"
                                 << "144124033975.29"
                                 << "144124033975.0";
        // JPY shows no decimals on the bar but is stored with ".0".
        QTest::newRow("yen") << "JPY"
                             << "576469158665"
                             << "1"
                             << "5"
                             << "JPY576,469,158,665"
                             << "576469158665.0"
                             << "576469158660.0";
        // 8999999999999.999 paid 0.998 leaves 8999999999999.001, at the highest amount these rows
        // use.
        QTest::newRow("dinars at the top") << "KWD"
                                           << "8999999999999.999"
                                           << "1"
                                           << "0.998"
                                           << "KWD8,999,999,999,999.999"
                                           << "8999999999999.999"
                                           << "8999999999999.001";
        // 3 × 2999999999999.999 = 8999999999999.997; paying 1 leaves 8999999999998.997.
        QTest::newRow("three to the top") << "KWD"
                                          << "2999999999999.999"
                                          << "3"
                                          << "1"
                                          << "KWD8,999,999,999,999.997"
                                          << "8999999999999.997"
                                          << "8999999999998.997";
    }
    void amountsToTheLastDigit()
    {
        QFETCH(QString, currency);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, part);
        QFETCH(QString, bar);
        QFETCH(QString, amount);
        QFETCH(QString, balance);
        // Delays run at once for this test.
        delay::ScopedMode immediate(delay::Mode::Immediate);
        m_providers->storeProvider().store->currency = currency;
        QVariantMap ada = vantro_test::customerRow("C1", kProductStore, "Ada");
        // Ada owes nothing and has spent nothing, both locally and in the double, so her totals
        // after the sale equal the balance and the amount.
        ada.insert("debt", "0");
        ada.insert("totalSpent", "0");
        vantro_test::seedServiceCustomers(*m_service, {ada});
        vantro_test::seedLocalCustomers({ada});
        vantro_test::seedCategory(m_service, "c1", "Gold");
        vantro_test::seedProduct(m_service, productRow("bar", "c1", "Gold bar", "10", price));
        auto screen = openPos();
        pos::ProductItem *gold = cell(screen->tab(0), "bar");
        QVERIFY(gold);
        typeOver(gold->countInput()->field(), quantity);
        QCOMPARE(screen->sellBar()->totalLabel()->text(), bar);

        FinalSaleCheck *check = openCheck(*screen);
        QVERIFY(check);
        QComboBox *drop = check->picker()->dropDown();
        // Activating the entry whose data is "C1" picks Ada as a user's choice would.
        emit drop->activated(drop->findData("C1"));
        typeOver(check->partField(), part);
        QTest::mouseClick(check->addButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return messages().contains("Sales successful! Check Invoice"); }));
        waitForSale();

        // The paid value is the part as Money writes it back.
        const QString paid = Money::parse(part).text();
        // Returns the amount, paid and balance of the only invoice, or "rows" and the row count,
        // so that a wrong count shows in the failure.
        const auto invoice = [] {
            const auto rows = await(DBHelper::rawQuery("SELECT * FROM invoices"));
            return rows.size() == 1 ? QStringList{rows.first().value("amount").toString(),
                                                  rows.first().value("totalPaid").toString(),
                                                  rows.first().value("balanceLeft").toString()}
                                    : QStringList{"rows", QString::number(rows.size())};
        };
        QCOMPARE(invoice(), (QStringList{amount, paid, balance}));
        const auto adds = m_service->requestsTo("add");
        QCOMPARE(adds.size(), 1);
        QCOMPARE(adds.first().form.value("amount").toString(), amount);
        QCOMPARE(adds.first().form.value("balanceLeft").toString(), balance);
        const QVariantMap owed = await(DBHelper::rawQuery("SELECT * FROM customers")).first();
        QCOMPARE(owed.value("debt").toString(), balance);
        QCOMPARE(owed.value("totalSpent").toString(), amount);

        // The sales are exported, the stored amount is overwritten with "1.0", and the backup is
        // restored; the invoice must read as before.
        const std::optional<QString> file = await(backup::exportSet(
            *m_providers, backup::DataSet::Invoices, kProductStore, "Shop", QDate(2024, 1, 2)));
        QVERIFY(file);
        await(DBHelper::update("invoices", {{"amount", "1.0"}}, "storeID = ?", {kProductStore}));
        QVERIFY(await(
            backup::restoreSet(*m_providers, backup::DataSet::Invoices, kProductStore, *file)));
        QCOMPARE(invoice(), (QStringList{amount, paid, balance}));
    }

    // A customer whose stored totals are beyond what money holds (a restored
    // 1e13), or would pass it with this sale, is refused at the till with
    // the total named: nothing is recorded or sent, the totals stay, the
    // cart waits for another try.
    void customerTotalsBeyondMoney_data()
    {
        // Each row gives Ada's stored total spent and debt and the refusal expected when a Gold
        // bar of 5 is sold with nothing paid.
        QTest::addColumn<QString>("spent");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("refusal");
        const QString spentRefusal = "The customer's total spent would be beyond what can be kept";
        QTest::newRow("stored beyond") << "10000000000000.0"
                                       << "10000000000000.0" << spentRefusal;
        // 8999999999996 + 5 = 9000000000001, above the 8999999999999.999 that the amounts test
        // still keeps.
        QTest::newRow("the total spent passing the top") << "8999999999996"
                                                         << "0" << spentRefusal;
        // Nothing is paid, so the debt also grows by 5 and passes the same top.
        QTest::newRow("the debt passing the top")
            << "0"
            << "8999999999996"
            << "The customer's debt would be beyond what can be kept";
    }
    void customerTotalsBeyondMoney()
    {
        QFETCH(QString, spent);
        QFETCH(QString, debt);
        QFETCH(QString, refusal);
        delay::ScopedMode immediate(delay::Mode::Immediate);
        QVariantMap ada = vantro_test::customerRow("C1", kProductStore, "Ada");
        ada.insert("debt", debt);
        ada.insert("totalSpent", spent);
        vantro_test::seedServiceCustomers(*m_service, {ada});
        vantro_test::seedLocalCustomers({ada});
        vantro_test::seedCategory(m_service, "c1", "Gold");
        vantro_test::seedProduct(m_service, productRow("bar", "c1", "Gold bar", "10", "5"));
        auto screen = openPos();
        pos::ProductItem *gold = cell(screen->tab(0), "bar");
        QVERIFY(gold);
        typeOver(gold->countInput()->field(), "1");
        FinalSaleCheck *check = openCheck(*screen);
        QVERIFY(check);
        QComboBox *drop = check->picker()->dropDown();
        emit drop->activated(drop->findData("C1"));
        typeOver(check->partField(), "0");
        QTest::mouseClick(check->addButton(), Qt::LeftButton);
        // After the refusal there is no invoice and no add request, Ada's totals are unchanged,
        // and the cart still totals $5.00.
        QVERIFY(waitUntil([&] { return messages().contains(refusal); }));
        QVERIFY(await(DBHelper::rawQuery("SELECT * FROM invoices")).isEmpty());
        QVERIFY(m_service->requestsTo("add").isEmpty());
        const QVariantMap kept = await(DBHelper::rawQuery("SELECT * FROM customers")).first();
        QCOMPARE(kept.value("totalSpent").toString() + "/" + kept.value("debt").toString(),
                 spent + "/" + debt);
        QCOMPARE(screen->sellBar()->totalLabel()->text(), "$5.00");
    }

    void saleIsRecorded_data()
    {
        QTest::addColumn<QString>("service");  // online, offline, refused
        QTest::addColumn<QString>("customer"); // "" for a walk-in sale
        QTest::addColumn<QString>("payment");  // paid, due, or a part
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("spent");
        // The seeded customers owe 5 and have spent 1500.0. Three Colas make 30.0; paying 10
        // leaves 20.0, so debt is 25.0 and total spent 1530.0.
        QTest::newRow("online, part") << "online"
                                      << "C001"
                                      << "10"
                                      << "10.0"
                                      << "20.0"
                                      << "25.0"
                                      << "1530.0";
        // A walk-in sale pays all 30.0 and touches no customer.
        QTest::newRow("online, walk-in") << "online"
                                         << ""
                                         << "paid"
                                         << "30.0"
                                         << "0.0"
                                         << ""
                                         << "";
        // Fully due pays 0.0, so the whole 30.0 is added to a debt of 5: 35.0.
        QTest::newRow("offline, due") << "offline"
                                      << "C001"
                                      << "due"
                                      << "0.0"
                                      << "30.0"
                                      << "35.0"
                                      << "1530.0";
        // A refused service still records the sale locally; paid in full, the debt stays 5.0.
        QTest::newRow("refused, paid") << "refused"
                                       << "C001"
                                       << "paid"
                                       << "30.0"
                                       << "0.0"
                                       << "5.0"
                                       << "1530.0";
    }
    void saleIsRecorded()
    {
        QFETCH(QString, service);
        QFETCH(QString, customer);
        QFETCH(QString, payment);
        QFETCH(QString, paid);
        QFETCH(QString, balance);
        QFETCH(QString, debt);
        QFETCH(QString, spent);
        delay::ScopedMode immediate(delay::Mode::Immediate);
        // Two namesakes: the one picked is charged.
        QList<QVariantMap> people{vantro_test::customerRow("C000", kProductStore, "Ada"),
                                  vantro_test::customerRow("C001", kProductStore, "Ada")};
        vantro_test::seedServiceCustomers(*m_service, people);
        vantro_test::seedLocalCustomers(people);
        auto screen = openShop();
        pos::ProductItem *cola = cell(screen->tab(0), "cola");
        // Typing 3 sets Cola's line to 3, making $30.00 at a price of 10.
        typeOver(cola->countInput()->field(), "3");
        // A line of 0 in the cart (as removeFromCart(0) leaves one) is no invoice line.
        m_providers->productProvider().removeFromCart(0, cell(screen->tab(0), "tea")->product());
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$30.00"));
        // The service's mode is changed only after the screen has loaded, so that only the sale's
        // requests meet it.
        if (service == "offline")
            m_service->setMode(ServiceDouble::Mode::NotJson);
        else if (service == "refused")
            m_service->setMode(ServiceDouble::Mode::Refuse);

        FinalSaleCheck *check = openCheck(*screen);
        QVERIFY(check);
        // The check starts with no customer picked.
        QCOMPARE(check->picker()->label(), QString("Walking Customer"));
        CustomerPtr cached;
        if (!customer.isEmpty()) {
            QComboBox *drop = check->picker()->dropDown();
            const int index = drop->findData(customer);
            QVERIFY(index >= 0);
            emit drop->activated(index);
            QCOMPARE(check->picker()->label(), QString("Ada"));
            // The picked customer object is kept, so the test can later check that its debt and
            // total spent were updated as well.
            cached = check->chosenCustomer();
            QCOMPARE(cached->customerID, customer);
        }
        if (payment == "paid") {
            QTest::mouseClick(check->paidButton(), Qt::LeftButton);
        } else if (payment == "due") {
            // A failed "abc" changes nothing; "FULLY DUE" pays 0.
            typeOver(check->partField(), "abc");
            QTest::mouseClick(check->addButton(), Qt::LeftButton);
            QVERIFY(check->isVisible());
            QTest::mouseClick(check->dueButton(), Qt::LeftButton);
        } else {
            // "Add" twice on an empty field: one message line, the dialog stays.
            QTest::mouseClick(check->addButton(), Qt::LeftButton);
            QTest::mouseClick(check->addButton(), Qt::LeftButton);
            QCOMPARE(check->messageLabel()->text(), QString("Enter amount the customer paid"));
            QVERIFY(check->isVisible());
            typeOver(check->partField(), payment);
            QTest::mouseClick(check->addButton(), Qt::LeftButton);
        }
        QVERIFY(waitUntil([&] { return messages().contains("Sales successful! Check Invoice"); }));
        waitForSale();

        // The invoice row, its line and the stock.
        const auto invoices = await(DBHelper::rawQuery("SELECT * FROM invoices"));
        QCOMPARE(invoices.size(), 1);
        const QVariantMap invoice = invoices.first();
        QCOMPARE(invoice.value("amount").toString(), QString("30.0"));
        QCOMPARE(invoice.value("totalPaid").toString(), paid);
        QCOMPARE(invoice.value("balanceLeft").toString(), balance);
        QCOMPARE(invoice.value("customerName").toString(),
                 customer.isEmpty() ? QString("Walking Customer") : QString("Ada"));
        if (!customer.isEmpty())
            QCOMPARE(invoice.value("customerID").toString(), customer);
        const auto lines = await(DBHelper::rawQuery("SELECT * FROM invoice_products"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value("productID").toString(), QString("cola"));
        QCOMPARE(lines.first().value("itemsSelected").toString(), QString("3"));
        // Cola's stock falls from 10 to 7; Tea, sold none, stays at 10.
        QCOMPARE(vantro_test::localProduct("cola").value("itemsLeft").toString(), QString("7"));
        QCOMPARE(vantro_test::localProduct("tea").value("itemsLeft").toString(), QString("10"));

        // What the service received, or the queue.
        const auto adds = m_service->requestsTo("add");
        // Online, the one add request carries the invoice and nothing is queued; offline or
        // refused, the insert waits in the sync queue under the invoice's ID.
        if (service == "online") {
            QCOMPARE(adds.size(), 1);
            QCOMPARE(adds.first().form.value("amount").toString(), QString("30.0"));
            QCOMPARE(adds.first().form.value("totalPaid").toString(), paid);
            QCOMPARE(adds.first().form.value("balanceLeft").toString(), balance);
            QCOMPARE(adds.first().form.value("invoiceID").toString(),
                     invoice.value("invoiceID").toString());
            QVERIFY(!vantro_test::syncQueue().contains(
                "invoices/" + invoice.value("invoiceID").toString() + "/insert"));
        } else {
            QVERIFY(vantro_test::syncQueue().contains(
                "invoices/" + invoice.value("invoiceID").toString() + "/insert"));
        }

        // The customer in the file and in the cache; the namesake untouched.
        const auto rows = await(DBHelper::rawQuery(
            "SELECT customerID, debt, totalSpent FROM customers ORDER BY customerID"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value("debt").toString(), QString("5"));
        if (customer.isEmpty()) {
            QCOMPARE(rows.at(1).value("debt").toString(), QString("5"));
            QCOMPARE(rows.at(1).value("totalSpent").toString(), QString("1500.0"));
        } else {
            QCOMPARE(rows.at(1).value("debt").toString(), debt);
            QCOMPARE(rows.at(1).value("totalSpent").toString(), spent);
            QCOMPARE(cached->debt, debt);
            QCOMPARE(cached->totalSpent, spent);
            QCOMPARE(m_providers->customerProvider().customers().at(0)->debt, QString("5"));
        }

        // The cart is empty, every cell reads 0, and the invoice is held.
        ProductProvider &cart = m_providers->productProvider();
        QVERIFY(cart.cart().isEmpty());
        // The cart must be both empty and marked cleared, with every cell back to 0 and one new
        // invoice held.
        QVERIFY(cart.isCleared());
        QCOMPARE(cola->countInput()->field()->text(), QString("0"));
        QCOMPARE(cell(screen->tab(0), "tea")->countInput()->field()->text(), QString("0"));
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$0.00"));
        QCOMPARE(m_providers->invoiceProvider().newInvoices().size(), 1);
        // The finished sale's pending customer is dropped.
        QVERIFY(!screen->sellBar()->pendingSale()->customer);

        // The next sale starts afresh: a walk-in until someone is picked.
        m_service->resetMode();
        QTest::mouseClick(cell(screen->tab(0), "tea")->countInput()->plusButton(), Qt::LeftButton);
        // A new line ends the cleared state, and the next check again starts as a walk-in.
        QVERIFY(!cart.isCleared());
        QCOMPARE(cartQuantity(cart, "tea"), 1);
        QCOMPARE(cart.cart().size(), 1);
        FinalSaleCheck *next = openCheck(*screen);
        QVERIFY(next);
        QCOMPARE(next->picker()->label(), QString("Walking Customer"));
    }

    void reopenedCheckKeepsTheCustomer()
    {
        delay::ScopedMode immediate(delay::Mode::Immediate);
        const QList<QVariantMap> people{vantro_test::customerRow("C001", kProductStore, "Ada")};
        vantro_test::seedServiceCustomers(*m_service, people);
        vantro_test::seedLocalCustomers(people);
        auto screen = openShop();
        QTest::mouseClick(cell(screen->tab(0), "cola")->countInput()->plusButton(), Qt::LeftButton);
        FinalSaleCheck *check = openCheck(*screen);
        // With one customer, entry 0 is Ada.
        emit check->picker()->dropDown()->activated(0);
        check->reject(); // tapped beside the dialog
        // Rejecting the check keeps the pick, so the reopened check still shows Ada.
        QVERIFY(waitUntil([&] { return !screen->sellBar()->finalCheck(); }));
        FinalSaleCheck *again = openCheck(*screen);
        QVERIFY(again);
        QCOMPARE(again->picker()->label(), QString("Ada"));
        QTest::mouseClick(again->paidButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return messages().contains("Sales successful! Check Invoice"); }));
        waitForSale();
        const auto rows = await(DBHelper::rawQuery("SELECT totalSpent FROM customers"));
        // Ada had spent 1500.0; Cola's 10 makes 1510.0.
        QCOMPARE(rows.first().value("totalSpent").toString(), QString("1510.0"));
    }

    void closingTheCheckRecordsNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("Escape") << true;
    }
    void closingTheCheckRecordsNothing()
    {
        QFETCH(bool, escape);
        auto screen = openShop();
        QTest::mouseClick(cell(screen->tab(0), "cola")->countInput()->plusButton(), Qt::LeftButton);
        FinalSaleCheck *check = openCheck(*screen);
        QVERIFY(check);
        auto *close = check->findChild<QPushButton *>("dialogClose");
        QVERIFY(close && close->isVisible());
        QCOMPARE(close->accessibleName(), QString("Close"));
        // Since Close is neither default nor auto-default, Enter in the dialog does not press it.
        QVERIFY(!close->isDefault() && !close->autoDefault());
        // Escape is sent to whichever widget has the focus in the dialog.
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !screen->sellBar()->finalCheck(); }));
        // A sale starts recording the moment it is paid: none started.
        ProductProvider &cart = m_providers->productProvider();
        QVERIFY(!pos::SaleState::of(cart).isRecording());
        QVERIFY(await(DBHelper::rawQuery("SELECT invoiceID FROM invoices")).isEmpty());
        QCOMPARE(cartQuantity(cart, "cola"), 1);
        QVERIFY(messages().isEmpty());
        // The next "Sell" asks again.
        QVERIFY(openCheck(*screen));
    }

    void checkClosesWithTheScreen()
    {
        auto screen = openShop();
        QTest::mouseClick(cell(screen->tab(0), "cola")->countInput()->plusButton(), Qt::LeftButton);
        QPointer<FinalSaleCheck> check = openCheck(*screen);
        QVERIFY(check);
        screen.reset();
        // QPointer becomes null once the dialog is destroyed with the screen; the wait allows for
        // a deferred delete.
        QVERIFY(waitUntil([&] { return !check; }));
    }

    void failingInsertResetsNothing()
    {
        delay::ScopedMode immediate(delay::Mode::Immediate);
        auto screen = openShop();
        QTest::mouseClick(cell(screen->tab(0), "cola")->countInput()->plusButton(), Qt::LeftButton);
        // The local write fails: nothing is stored.
        await(DBHelper::rawQuery("DROP TABLE invoice_products"));
        FinalSaleCheck *check = openCheck(*screen);
        typeOver(check->partField(), "4");
        QTest::mouseClick(check->addButton(), Qt::LeftButton);
        // Only one message appears, and it is not the success message.
        QVERIFY(waitUntil([&] { return messages().size() == 1; }));
        waitForSale();
        QVERIFY(!messages().contains("Sales successful! Check Invoice"));
        ProductProvider &cart = m_providers->productProvider();
        QCOMPARE(cartQuantity(cart, "cola"), 1);
        // The failed attempt keeps the 4 that was paid, and the cart is not cleared.
        QCOMPARE(cart.amountPaid(), Money::parse("4"));
        QVERIFY(!cart.isCleared());
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$10.00"));
        // "FULLY DUE" pays 0 after the failed attempt had set 4.
        FinalSaleCheck *again = openCheck(*screen);
        QVERIFY(again);
        QTest::mouseClick(again->dueButton(), Qt::LeftButton);
        // Due sets the amount paid to zero, the Money default.
        QCOMPARE(cart.amountPaid(), Money());
        waitForSale();
    }

    // A customer picked before it was deleted on this device is sold
    // nothing: the till says why, the cart stays, and the sale goes to the
    // customer picked instead.
    void aCustomerDeletedHereIsSoldNothing()
    {
        delay::ScopedMode immediate(delay::Mode::Immediate);
        const QList<QVariantMap> people{vantro_test::customerRow("C001", kProductStore, "Ada"),
                                        vantro_test::customerRow("C002", kProductStore, "Bea")};
        vantro_test::seedServiceCustomers(*m_service, people);
        vantro_test::seedLocalCustomers(people);
        auto screen = openShop();
        QTest::mouseClick(cell(screen->tab(0), "cola")->countInput()->plusButton(), Qt::LeftButton);
        FinalSaleCheck *check = openCheck(*screen);
        QVERIFY(check);
        QComboBox *drop = check->picker()->dropDown();
        // Ada is picked while the dialog is open and then deleted locally before Paid is pressed.
        emit drop->activated(drop->findData("C001"));
        await(CustomerModel::deleteDB(kProductStore, "C001"));
        QTest::mouseClick(check->paidButton(), Qt::LeftButton);
        QVERIFY(waitUntil(
            [&] { return messages().contains("This customer was deleted on this device"); }));
        waitForSale();
        // Nothing is stored or sent, and the cart and its total stay for another try.
        QVERIFY(await(DBHelper::rawQuery("SELECT * FROM invoices")).isEmpty());
        QVERIFY(m_service->requestsTo("add").isEmpty());
        ProductProvider &cart = m_providers->productProvider();
        QCOMPARE(cartQuantity(cart, "cola"), 1);
        QCOMPARE(screen->sellBar()->totalLabel()->text(), QString("$10.00"));

        FinalSaleCheck *again = openCheck(*screen);
        QVERIFY(again);
        QComboBox *other = again->picker()->dropDown();
        // The second try picks Bea, whose sale goes through; Ada stays deleted.
        emit other->activated(other->findData("C002"));
        QTest::mouseClick(again->paidButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return messages().contains("Sales successful! Check Invoice"); }));
        waitForSale();
        const auto invoices = await(DBHelper::rawQuery("SELECT customerID FROM invoices"));
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices.first().value("customerID").toString(), QString("C002"));
        QVERIFY(await(DBHelper::rawQuery("SELECT 1 FROM customers WHERE customerID = 'C001'"))
                    .isEmpty());
    }

    void failedStockWriteBackIsRetriedBySell_data()
    {
        QTest::addColumn<bool>("added"); // the cart changed after the sale was recorded
        QTest::newRow("cart as sold") << false;
        QTest::newRow("items added since") << true;
    }
    // Three Colas are sold while a trigger refuses every product update that touches updatedAt, so
    // the invoice is stored but the stock is not written back.
    void failedStockWriteBackIsRetriedBySell()
    {
        QFETCH(bool, added);
        delay::ScopedMode immediate(delay::Mode::Immediate);
        auto screen = openShop();
        typeOver(cell(screen->tab(0), "cola")->countInput()->field(), "3");
        // The sale is stored; writing the product back fails.
        await(DBHelper::rawQuery("CREATE TRIGGER refuse BEFORE UPDATE OF updatedAt ON products "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        FinalSaleCheck *check = openCheck(*screen);
        QTest::mouseClick(check->paidButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return messages().size() == 1; }));
        waitForSale();
        QCOMPARE(messages().first(), QString("The sale is recorded, but the stock could not be "
                                             "updated. Press Sell to try again"));
        QCOMPARE(await(DBHelper::rawQuery("SELECT * FROM invoices")).size(), 1);
        ProductProvider &cart = m_providers->productProvider();
        // In the added row, two Teas and one more Cola make Cola 4 before Sell is pressed again.
        if (added) {
            // Two Tea and one more Cola join the cart before "Sell" is pressed again.
            typeOver(cell(screen->tab(0), "tea")->countInput()->field(), "2");
            QTest::mouseClick(cell(screen->tab(0), "cola")->countInput()->plusButton(),
                              Qt::LeftButton);
            QCOMPARE(cartQuantity(cart, "cola"), 4);
        }

        // "Sell" finishes that sale: no dialog, no second invoice, the stock lowered once.
        await(DBHelper::rawQuery("DROP TRIGGER refuse"));
        // Sell finishes the pending write-back without opening a dialog.
        QTest::mouseClick(screen->sellBar()->sellButton(), Qt::LeftButton);
        QVERIFY(!screen->sellBar()->finalCheck());
        QVERIFY(waitUntil([&] { return messages().size() == 2; }));
        waitForSale();
        QCOMPARE(await(DBHelper::rawQuery("SELECT * FROM invoices")).size(), 1);
        // Stock is lowered once by the three sold: 10 − 3 = 7; Tea stays at 10.
        QCOMPARE(vantro_test::localProduct("cola").value("itemsLeft").toString(), QString("7"));
        QCOMPARE(vantro_test::localProduct("tea").value("itemsLeft").toString(), QString("10"));
        if (!added) {
            QCOMPARE(messages().last(), QString("Sales successful! Check Invoice"));
            QVERIFY(cart.cart().isEmpty());
            QCOMPARE(cell(screen->tab(0), "cola")->countInput()->field()->text(), QString("0"));
            return;
        }
        // What was not recorded stays in the cart, and the cashier is told so.
        QCOMPARE(messages().last(),
                 QString("Sales successful! Check Invoice. The items added since were not sold "
                         "and are still in the cart: press Sell to sell them"));
        // The three sold leave the cart, and Cola's extra one stays: 2 × 2 + 1 × 10 = $14.00.
        QCOMPARE(cartQuantity(cart, "tea"), 2);
        QCOMPARE(cartQuantity(cart, "cola"), 1);
        QVERIFY(waitUntil([&] { return screen->sellBar()->totalLabel()->text() == "$14.00"; }));
        // Cola's cell shows 6 left, its stored 7 less the 1 still in the cart.
        QCOMPARE(cell(screen->tab(0), "cola")->product()->itemsLeft.value_or(""), QString("6"));
        // The next "Sell" is a sale of its own.
        FinalSaleCheck *next = openCheck(*screen);
        QVERIFY(next);
        QTest::mouseClick(next->paidButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return messages().size() == 3; }));
        waitForSale();
        QCOMPARE(messages().last(), QString("Sales successful! Check Invoice"));
        // The second sale makes a second invoice: Cola 7 − 1 = 6, Tea 10 − 2 = 8.
        QCOMPARE(await(DBHelper::rawQuery("SELECT * FROM invoices")).size(), 2);
        QCOMPARE(vantro_test::localProduct("cola").value("itemsLeft").toString(), QString("6"));
        QCOMPARE(vantro_test::localProduct("tea").value("itemsLeft").toString(), QString("8"));
        QVERIFY(cart.cart().isEmpty());
    }

    // Cola and Tea both hold a picture picked here; only Cola has a change
    // queued when the sale is recorded. Cola's write-back ends that change, so
    // it carries the picture; Tea's sends none (the service has it already).
    void writeBackSendsPicturesOnlyForAQueuedChange()
    {
        delay::ScopedMode immediate(delay::Mode::Immediate);
        auto screen = openShop();
        // Every product gets the same image value. Only Cola is then given a queued update.
        await(DBHelper::rawQuery("UPDATE products SET image = ?", {QString("b3duZXI=")}));
        await(func_helper::setSync("products", "cola", "update", kProductStore));
        typeOver(cell(screen->tab(0), "cola")->countInput()->field(), "1");
        typeOver(cell(screen->tab(0), "tea")->countInput()->field(), "1");
        // One Cola and one Tea are sold, paid in full.
        QTest::mouseClick(openCheck(*screen)->paidButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return messages().size() == 1; }));
        waitForSale();
        QCOMPARE(messages().first(), QString("Sales successful! Check Invoice"));
        QHash<QString, QByteArrayList> pictures; // product: the files its writes sent
        for (const ServiceDouble::Request &request : m_service->requestsTo("update_product")) {
            QByteArrayList &sent = pictures[request.form.value("productID").toString()];
            for (const ServiceDouble::Part &part : request.parts) {
                if (!part.fileName.isEmpty())
                    sent.append(part.data);
            }
        }
        // Cola's write-back carries one file part; Tea's request carries none, and the sync queue
        // ends empty.
        QCOMPARE(pictures.value("cola"), QByteArrayList{"owner"});
        QVERIFY(pictures.contains("tea"));
        QCOMPARE(pictures.value("tea"), QByteArrayList());
        QCOMPARE(vantro_test::syncQueue(), QStringList());
    }

    // A write-back left unfinished by one store's session is that store's:
    // the next store's first "Sell" sells its own cart, and the stock reaches
    // the service with the first store's next "Sell".
    void unfinishedWriteBackStaysWithItsStore()
    {
        delay::ScopedMode immediate(delay::Mode::Immediate);
        auto shopA = openShop();
        // Store A sells three Colas while the write-back is refused, leaving it pending.
        typeOver(cell(shopA->tab(0), "cola")->countInput()->field(), "3");
        await(DBHelper::rawQuery("CREATE TRIGGER refuse BEFORE UPDATE OF updatedAt ON products "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QTest::mouseClick(openCheck(*shopA)->paidButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return messages().size() == 1; }));
        waitForSale();
        QVERIFY(pos::SaleState::of(m_providers->productProvider()).isWriteBackPending());
        await(DBHelper::rawQuery("DROP TRIGGER refuse"));
        shopA.reset();
        // Collects the forms of the update_product requests for Cola in the double's log.
        const auto colaWrites = [&] {
            QList<QVariantMap> forms;
            for (const auto &request : m_service->requestsTo("update_product")) {
                if (request.form.value("productID") == "cola")
                    forms.append(request.form);
            }
            return forms;
        };
        // The log and messages are cleared so that only what follows is counted.
        m_service->clearLog();
        truthy_snackbar::clearMessages();

        // Store B signs in and sells two Juice.
        const QString storeB = "store-b";
        // The session is cleared and store B signs in with its own login, category and product.
        m_providers->clearSession();
        await(LoginModel::insertDB("store", storeB, m_service->issueToken(storeB)));
        signIn(storeB);
        const QVariantMap category{{"categoryID", "c2"}, {"storeID", storeB}, {"category", "Food"}};
        await(DBHelper::insert("categories", category));
        m_service->records["categories"].insert("c2", category);
        // Juice has stock 5 and price 4; selling 2 leaves 3.
        QVariantMap juice = productRow("juice", "c2", "Juice", "5", "4");
        juice.insert("storeID", storeB);
        vantro_test::seedProduct(m_service, juice);
        auto shopB = openPos();
        typeOver(cell(shopB->tab(0), "juice")->countInput()->field(), "2");
        FinalSaleCheck *check = openCheck(*shopB);
        QVERIFY(check);
        QTest::mouseClick(check->paidButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return messages().size() == 1; }));
        waitForSale();
        QCOMPARE(messages(), QStringList{"Sales successful! Check Invoice"});
        QCOMPARE(
            await(DBHelper::rawQuery("SELECT * FROM invoices WHERE storeID = ?", {storeB})).size(),
            1);
        QCOMPARE(vantro_test::localProduct("juice").value("itemsLeft").toString(), QString("3"));
        QVERIFY(m_providers->productProvider().cart().isEmpty());
        // Store A's pending Cola write is not sent during store B's sale.
        QVERIFY(colaWrites().isEmpty());
        shopB.reset();

        // Store A again: its first "Sell" writes Cola's stock as stored.
        m_providers->clearSession();
        await(LoginModel::insertDB("store", kProductStore, m_service->issueToken(kProductStore)));
        signIn();
        truthy_snackbar::clearMessages();
        auto again = openPos();
        // Store A's first Sell with an empty cart sends Cola's stored stock of 7 and leaves
        // nothing kept for the store.
        QTest::mouseClick(again->sellBar()->sellButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return colaWrites().size() == 1; }));
        waitForSale();
        QCOMPARE(colaWrites().first().value("itemsLeft").toString(), QString("7"));
        QCOMPARE(vantro_test::localProduct("cola").value("itemsLeft").toString(), QString("7"));
        QVERIFY(!pos::SaleState::of(m_providers->productProvider()).hasKept(kProductStore));
        // The cart was empty: that is all the press did.
        QCOMPARE(messages(), QStringList{"Select an item"});
    }

    void oneSaleAtATime()
    {
        auto screen = openShop();
        QTest::mouseClick(cell(screen->tab(0), "cola")->countInput()->plusButton(), Qt::LeftButton);
        // Manual mode set after the shop has loaded holds the sale's delayed step until
        // firePending.
        delay::ScopedMode manual(delay::Mode::Manual);
        FinalSaleCheck *check = openCheck(*screen);
        QTest::mouseClick(check->paidButton(), Qt::LeftButton);
        // The sale is recording from the moment Paid is pressed.
        QVERIFY(pos::SaleState::of(m_providers->productProvider()).isRecording());
        QVERIFY(waitUntil([&] { return !screen->sellBar()->finalCheck(); }));
        // While it is recorded, "Sell" opens nothing, and the screen may close.
        QTest::mouseClick(screen->sellBar()->sellButton(), Qt::LeftButton);
        QVERIFY(!screen->sellBar()->finalCheck());
        screen.reset();
        // Exactly one held step runs, after the screen is gone, and the sale still completes: one
        // invoice and an empty cart.
        QCOMPARE(delay::firePending(), 1);
        waitForSale();
        QCOMPARE(await(DBHelper::rawQuery("SELECT * FROM invoices")).size(), 1);
        QVERIFY(m_providers->productProvider().cart().isEmpty());
    }

    // --- the search ---

    void searchAsksFromThreeCharacters()
    {
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        vantro_test::seedProduct(m_service, productRow("p1", "c1", "sugar", "9", "1"));
        vantro_test::seedProduct(m_service, productRow("p2", "c1", "sugarcane", "0", "1"));
        POSSearchScreen screen(*m_providers, recorder());
        screen.resize(700, 800);
        screen.show();
        QVERIFY(screen.findChild<QToolButton *>("backButton")->isVisible());
        const auto idle = [&] { return Screen::runningRequests() == 0; };
        // Two characters send no name request.
        QTest::keyClicks(screen.searchField(), "su");
        QVERIFY(waitUntil(idle));
        QCOMPARE(m_service->requestsTo("product/name").size(), 0);
        // The third character sends the request; "sug" matches sugar and sugarcane.
        QTest::keyClicks(screen.searchField(), "g");
        QVERIFY(waitUntil([&] { return screen.hasAnswer() && idle(); }));
        QCOMPARE(screen.model()->rowCount(), 2);

        // A refused add stays; an accepted one returns to "/pos".
        auto *cane =
            qobject_cast<pos::ProductItem *>(screen.grid()->cardFor(screen.model()->indexOf("p2")));
        QVERIFY(cane);
        // Sugarcane has stock 0, so plus is refused with a message and no route.
        QTest::mouseClick(cane->countInput()->plusButton(), Qt::LeftButton);
        QVERIFY(m_routes.isEmpty());
        QCOMPARE(messages(), QStringList{"You have 0 piece in your store"});
        auto *sugar =
            qobject_cast<pos::ProductItem *>(screen.grid()->cardFor(screen.model()->indexOf("p1")));
        // An accepted add records "/pos" and puts one sugar in the cart.
        QTest::mouseClick(sugar->countInput()->plusButton(), Qt::LeftButton);
        QCOMPARE(m_routes, QStringList{"/pos"});
        QCOMPARE(cartQuantity(m_providers->productProvider(), "p1"), 1);
    }

    void lateSearchAnswerNeverWins()
    {
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        vantro_test::seedProduct(m_service, productRow("p1", "c1", "sugar", "9", "1"));
        vantro_test::seedProduct(m_service, productRow("p2", "c1", "sugarcane", "9", "1"));
        POSSearchScreen screen(*m_providers, recorder());
        screen.resize(1000, 800);
        screen.show();
        QVERIFY(screen.findChild<QToolButton *>("backButton")->isVisible());
        // The "sug" request is held, while the later "sugarc" request is answered at once with
        // only sugarcane.
        m_service->setMode(ServiceDouble::Mode::Hold);
        QTest::keyClicks(screen.searchField(), "sug");
        QVERIFY(waitUntil([&] { return m_service->heldCount() == 1; }));
        m_service->resetMode();
        QTest::keyClicks(screen.searchField(), "arc");
        QVERIFY(waitUntil([&] { return screen.hasAnswer(); }));
        QCOMPARE(screen.model()->rowCount(), 1);
        // The first search ("sug", two results) answers last and is not shown.
        QCOMPARE(m_service->releaseHeld(), 1);
        QVERIFY(waitUntil([&] { return Screen::runningRequests() == 0; }));
        QCOMPARE(screen.model()->rowCount(), 1);
        QCOMPARE(screen.model()->record(0)->productID, QString("p2"));
    }
};

VANTRO_TEST_MAIN(TestPosScreens)
#include "test_pos_screens.moc"
