// Money and quantities as the cashier and the owner type them: in the till
// (a part payment, a cell's price), on a purchase's lines and in a product's
// alert quantity. A number the store cannot keep (below 0, beyond what money
// or the column holds) is refused with a message and nothing is stored; one it
// can keep is stored as meant, and read back as typed.

#include "await.h"
#include "picture_host.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "screen_fixture.h"
#include "service_double.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/text_forms.h"
#include "views/components/form_field.h"
#include "views/components/record_grid_view.h"
#include "views/pos/item/customer_picker_item.h"
#include "views/pos/item/product_item.h"
#include "views/pos/item/product_sell_button.h"
#include "views/pos/screen/pos_screen.h"
#include "views/products/item/category_list.h"
#include "views/products/screen/product_edit_screen.h"
#include "views/purchases/item/purchase_line_card.h"
#include "views/purchases/screen/purchase_edit_screen.h"
#include "widget/form_drop_down.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using vantro_test::await;
using vantro_test::drainEvents;
using vantro_test::kProductStore;
using vantro_test::messages;
using vantro_test::waitUntil;

namespace {

QList<QVariantMap> rows(const QString &sql)
{
    return await(DBHelper::rawQuery(sql));
}

bool idle()
{
    return Screen::runningRequests() == 0;
}

// Replaces a field's text key by key, as a person types.
void typeOver(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

QString lastMessage()
{
    const QStringList shown = messages();
    return shown.isEmpty() ? QString() : shown.last();
}

// What a place shows after the typed number is confirmed, and what the store holds.
struct Outcome
{
    QString message;
    QString stored;
};

} // namespace

class TestTypedNumbers : public QObject
{
    Q_OBJECT
    vantro_test::ScreenFixture f{QStringLiteral("$")};

    // The point of sale of category "c1", with the product's cell once it shows.
    std::unique_ptr<POSScreen> openTill(const QString &productID, pos::ProductItem *&cell)
    {
        auto screen = std::make_unique<POSScreen>(*f.providers, f.recorder());
        screen->resize(1280, 800);
        screen->show();
        cell = nullptr;
        waitUntil([&] {
            pos::TabViewList *tab = screen->isLoading() ? nullptr : screen->tab(0);
            const QModelIndex index = tab ? tab->model()->indexOf(productID) : QModelIndex();
            cell = index.isValid() ? qobject_cast<pos::ProductItem *>(tab->grid()->cardFor(index))
                                   : nullptr;
            // A stepper that does not show yet steps nothing.
            return cell && cell->countInput()->plusButton()->isVisible();
        });
        return screen;
    }

    // The point of sale with Cola (stock 9, cost 9, price 10), one in the cart.
    std::unique_ptr<POSScreen> openTill(pos::ProductItem *&cola)
    {
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        vantro_test::seedProduct(f.service,
                                 vantro_test::productRow("cola", "c1", "Cola", "9", "10"));
        auto screen = openTill("cola", cola);
        if (cola)
            QTest::mouseClick(cola->countInput()->plusButton(), Qt::LeftButton);
        return screen;
    }

    // A 10.00 sale: the amount typed into "Part Payment", confirmed by Enter or "Add".
    Outcome partPayment(const QString &typed, bool byEnter)
    {
        pos::ProductItem *cola = nullptr;
        auto till = openTill(cola);
        if (!cola)
            return {"no till", {}};
        QTest::mouseClick(till->sellBar()->sellButton(), Qt::LeftButton);
        FinalSaleCheck *check = till->sellBar()->finalCheck();
        if (!check || !waitUntil([&] { return check->picker()->isLoaded(); }))
            return {"no payment dialog", {}};
        typeOver(check->partField(), typed);
        if (byEnter)
            QTest::keyClick(check->partField(), Qt::Key_Return);
        else
            check->findChild<QPushButton *>("addPaymentButton")->click();
        if (check->messageLabel()->isVisible()) {
            // Refused: the dialog stays open and nothing is recorded.
            const QString message = check->isVisible() ? check->messageLabel()->text() : "closed";
            // A sale, had one started, is stored before the rows are counted.
            drainEvents();
            waitUntil(
                [&] { return !pos::SaleState::of(f.providers->productProvider()).isRecording(); });
            return {message, QString::number(rows("SELECT * FROM invoices").size())};
        }
        QList<QVariantMap> sale;
        waitUntil([&] {
            sale = rows("SELECT totalPaid, balanceLeft FROM invoices");
            return !sale.isEmpty() &&
                   !pos::SaleState::of(f.providers->productProvider()).isRecording();
        });
        if (sale.isEmpty())
            return {lastMessage(), "0"};
        return {QString(), QString("paid %1, left %2")
                               .arg(sale.first().value("totalPaid").toString(),
                                    sale.first().value("balanceLeft").toString())};
    }

    // The price typed into Cola's cell (one in the cart), the edit ended, then
    // one more: the sell bar's total is what the cart sells.
    Outcome tillPrice(const QString &typed)
    {
        pos::ProductItem *cola = nullptr;
        auto till = openTill(cola);
        if (!cola)
            return {"no till", {}};
        QLineEdit *price = cola->priceInput()->field();
        typeOver(price, typed);
        price->clearFocus();
        emit price->editingFinished();
        drainEvents(); // the refusal is told once the focus has settled
        const QString shown = price->text();
        QTest::mouseClick(cola->countInput()->plusButton(), Qt::LeftButton);
        const QString total = till->sellBar()->totalLabel()->text();
        // What the cell shows is what it sells.
        if (Money::parse(plainPrice(shown)) !=
            Money::parse(cola->product()->sellingPrice.value_or(QString())))
            return {lastMessage(), "shows " + shown + " but sells at " +
                                       cola->product()->sellingPrice.value_or(QString())};
        return {lastMessage(), total};
    }
    static QString plainPrice(QString shown) { return shown.remove(','); }

    // A purchase of 3 Rice (stock 7, price 9) at a cost of 8 with 20 paid, the
    // typed fields of its line typed over, then "Add Stock": the refusal under
    // a field of the line, else what the save said (empty when it stored
    // without a word).
    // `rice` holds columns of Rice's row that differ from those.
    QString addStock(const QMap<QString, QString> &typed, const QVariantMap &rice = {})
    {
        vantro_test::seedSuppliers(f.service,
                                   {vantro_test::supplierRow("S1", "Bolt", kProductStore)});
        QVariantMap row = vantro_test::productRow("rice", "c1", "Rice", "7", "9");
        row.insert(rice);
        vantro_test::seedProduct(f.service, row);
        PurchaseEditScreen form(*f.providers, f.recorder(), {});
        form.resize(1280, 800);
        form.show();
        QComboBox *suppliers = nullptr;
        QComboBox *products = nullptr;
        waitUntil([&] {
            suppliers = form.findChild<QComboBox *>("supplierList");
            products = form.findChild<QComboBox *>("productList");
            return suppliers && products && suppliers->isVisible() && products->isVisible() &&
                   products->count() == 1 && idle();
        });
        if (!suppliers || !products || products->count() != 1)
            return "no form";
        emit suppliers->activated(0);
        emit products->activated(0);
        purchases::LineCard *card = form.cardOf("rice");
        if (!card)
            return "no line";
        QMap<QString, QString> line{{"quantity", "3"}, {"costPrice", "8"}, {"amountPaid", "20"}};
        line.insert(typed);
        for (auto it = line.cbegin(); it != line.cend(); ++it)
            typeOver(card->findChild<QLineEdit *>(it.key()), it.value());
        typeOver(form.findChild<QLineEdit *>("invoiceNumber"), "B-77");
        QTest::mouseClick(form.findChild<QPushButton *>("purchaseDateButton"), Qt::LeftButton);
        QDialog *dialog = nullptr;
        waitUntil([&] { return (dialog = form.findChild<QDialog *>("purchaseDateDialog")); });
        if (!dialog)
            return "no date dialog";
        dialog->findChild<QPushButton *>("ok")->click();
        waitUntil([&] { return !form.findChild<QDialog *>("purchaseDateDialog"); });

        const int before = int(messages().size());
        form.submitButton()->click();
        QString message;
        for (FormField *input : card->findChildren<FormField *>()) {
            if (!input->errorText().isEmpty())
                message = input->errorText();
        }
        if (message.isEmpty()) {
            // Not refused under a field: the save runs, and stores or says why not.
            waitUntil(
                [&] { return idle() && (f.switched.count > 0 || messages().size() > before); });
            message = messages().size() > before ? lastMessage() : QString();
        }
        return message;
    }

    // The purchase's header and Rice's stock after addStock().
    Outcome purchaseLine(const QString &field, const QString &typed)
    {
        const QString message = addStock({{field, typed}});
        const auto stored = rows("SELECT total, due FROM purchases");
        const QString stock = vantro_test::localProduct("rice").value("itemsLeft").toString();
        if (stored.isEmpty())
            return {message, "none, stock " + stock};
        return {message, QString("total %1, due %2, stock %3")
                             .arg(stored.first().value("total").toString(),
                                  stored.first().value("due").toString(), stock)};
    }

    // The typed field's text as the purchase's line stores it and, for the
    // prices and tax, as Rice then holds it.
    Outcome purchaseAmount(const QString &field, const QString &typed)
    {
        const QString message = addStock({{field, typed}});
        const auto line = rows("SELECT * FROM purchase_products");
        if (line.isEmpty())
            return {message, "none"};
        const QString kept = line.first().value(field).toString();
        if (field != "amountPaid" && field != "quantity") {
            const QString product = vantro_test::localProduct("rice").value(field).toString();
            if (product != kept)
                return {message, "line " + kept + ", product " + product};
        }
        return {message, kept};
    }

    // "Edit Stock" of a purchase (a 3,000 one with nothing paid unless told),
    // `typed` typed over its due, or with `note` over its note alone, and
    // saved: the refusal under the due, else what the save said, and the
    // stored due and amount paid.
    Outcome editStock(const QString &typed, const QString &field = "due",
                      const QString &total = "3000", const QString &due = "3000")
    {
        vantro_test::seedSuppliers(f.service,
                                   {vantro_test::supplierRow("S1", "Bolt", kProductStore)});
        const QVariantMap row = vantro_test::purchaseRow("A", "S1", total, "0", due);
        vantro_test::seedPurchases(f.service, {row});
        auto header = std::make_shared<PurchaseProductSchema>(PurchaseProductSchema::fromMap(row));
        PurchaseEditScreen form(
            *f.providers, f.recorder(),
            {{"purchaseFromDetail", QVariant::fromValue(header)}, {"purchaseID", "A"}});
        form.resize(1280, 800);
        form.show();
        waitUntil([&] {
            auto *list = form.findChild<QComboBox *>("supplierList");
            return list && list->isVisible() && idle();
        });
        auto *dueField = form.findChild<purchases::DueInput *>();
        if (!dueField)
            return {"no due", {}};
        typeOver(field == "due" ? dueField->edit() : form.findChild<QLineEdit *>(field), typed);
        const int before = int(messages().size());
        form.submitButton()->click();
        QString message = dueField->errorText();
        if (message.isEmpty()) {
            waitUntil(
                [&] { return idle() && (f.switched.count > 0 || messages().size() > before); });
            message = messages().size() > before ? lastMessage() : QString();
        }
        const auto stored = rows("SELECT due, amountPaid FROM purchases WHERE purchaseID = 'A'");
        return {message, QString("due %1, paid %2")
                             .arg(stored.first().value("due").toString(),
                                  stored.first().value("amountPaid").toString())};
    }

    // Cola's "Minimum Quantity for Alert" typed over and saved; the figure
    // as the catalogue reads it back.
    Outcome alertQuantity(const QString &typed)
    {
        vantro_test::seedUnit(f.service, "u1", "Box");
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        QVariantMap cola = vantro_test::productRow("cola", "c1", "Cola", "3", "10");
        cola["alertQuantity"] = "2";
        vantro_test::seedProduct(f.service, cola);
        ProductProvider &catalogue = f.providers->productProvider();
        const ProductPtr listed =
            await(catalogue.fetchProductsByCategory(kProductStore, "c1")).first();
        listed->image = vantro_test::PictureHost::address("red.png");
        listed->url = true;
        listed->unit = QString("Box");
        ProductEditScreen form(*f.providers, f.recorder(),
                               {{"product", QVariant::fromValue(listed)}, {"page", "product"}});
        form.resize(1000, 800);
        form.show();
        if (!waitUntil(
                [&] { return form.imagesLoaded() && form.categoryList()->faceText() == "Drinks"; }))
            return {"no form", {}};
        auto *field = form.findChild<FormField *>("alertQuantityField");
        typeOver(field->edit(), typed);
        QTest::mouseClick(form.findChild<QPushButton *>("saveProductButton"), Qt::LeftButton);
        waitUntil([&] { return !field->errorText().isEmpty() || f.switched.count > 0; }, 10000);
        const QString stored =
            textform::of(vantro_test::localProduct("cola").value("alertQuantity"));
        return {field->errorText(), stored};
    }

private slots:
    void init()
    {
        f.start(this);
        delay::setMode(delay::Mode::Immediate);
    }
    void cleanup()
    {
        QVERIFY(waitUntil(idle));
        QVERIFY(vantro_test::waitForLoadsToEnd());
        f.stop();
        delay::setMode(delay::Mode::Real);
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: taken without a word
        QTest::addColumn<QString>("stored");
        const QString amount = "Enter a valid amount";
        const QString tooLarge = "The amount is beyond what can be kept";
        const QString comma = "Use a dot for decimals and commas only between thousands, as in "
                              "1,234.50";

        // The payment dialog of a 10.00 sale.
        for (const QString way : {"Enter", "Add"}) {
            QTest::addRow("part payment -4, %s", qPrintable(way))
                << "part payment, " + way << "-4" << amount << "0";
            QTest::addRow("part payment -0.01, %s", qPrintable(way))
                << "part payment, " + way << "-0.01" << amount << "0";
        }
        // Above the total the customer is owed the difference; 0 is a sale with nothing paid.
        QTest::newRow("part payment above the total")
            << "part payment, Enter"
            << "15" << QString() << "paid 15.0, left -5.0";
        QTest::newRow("part payment 0") << "part payment, Add"
                                        << "0" << QString() << "paid 0.0, left 10.0";
        QTest::newRow("part payment grouped")
            << "part payment, Enter"
            << "$1,234.50" << QString() << "paid 1234.5, left -1224.5";

        // A cell's price, in the store's format.
        QTest::newRow("price grouped") << "till price"
                                       << "1,234" << QString() << "$2,468.00";
        // A refused price leaves the price as it was before the edit, though
        // keystrokes on the way ("1", "12.34") were prices of their own.
        QTest::newRow("price with a decimal comma") << "till price"
                                                    << "1,2" << comma << "$20.00";
        QTest::newRow("price with too many decimals") << "till price"
                                                      << "12.345"
                                                      << "Enter at most 2 decimals"
                                                      << "$20.00";
        QTest::newRow("price below 0") << "till price"
                                       << "-9" << amount << "$20.00";
        // Two at this price would be more than money holds: the cart keeps its one.
        QTest::newRow("price beyond money") << "till price"
                                            << "5000000000000" << tooLarge << "$10.00";

        // A purchase's line.
        QTest::newRow("purchase as typed") << "costPrice"
                                           << "8" << QString() << "total 24.0, due 4.0, stock 10";
        for (const char *field : {"costPrice", "sellingPrice", "tax", "amountPaid"}) {
            QTest::addRow("purchase %s below 0", field)
                << field << "-8" << amount << "none, stock 7";
        }
        QTest::newRow("purchase quantity below 0") << "quantity"
                                                   << "-3"
                                                   << "Enter a valid quantity"
                                                   << "none, stock 7";
        QTest::newRow("purchase cost beyond money")
            << "costPrice"
            << "5000000000000" << tooLarge << "none, stock 7";
        QTest::newRow("purchase quantity beyond money") << "quantity"
                                                        << "99999999999999"
                                                        << "Enter a smaller quantity"
                                                        << "none, stock 7";

        // A product's alert quantity: below 0 is the owner's choice; beyond
        // the column it would come back as another number.
        QTest::newRow("alert beyond the column") << "alert quantity"
                                                 << "99999999999999999999"
                                                 << "Enter a smaller quantity"
                                                 << "2";
        QTest::newRow("alert large") << "alert quantity"
                                     << "123456789012345678" << QString() << "123456789012345678";
        QTest::newRow("alert below 0") << "alert quantity"
                                       << "-5" << QString() << "-5";
    }
    void typedNumbers()
    {
        QFETCH(QString, place);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        Outcome outcome;
        if (place.startsWith("part payment"))
            outcome = partPayment(typed, place.endsWith("Enter"));
        else if (place == "till price")
            outcome = tillPrice(typed);
        else if (place == "alert quantity")
            outcome = alertQuantity(typed);
        else
            outcome = purchaseLine(place, typed);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.stored, stored);
    }

    // A cell's price to the decimals of the store's currency code, in
    // whatever case the code was typed.
    void tillPriceInTheStoresCurrency_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: taken without a word
        QTest::addColumn<QString>("total");   // of two, after one more
        QTest::newRow("kwd") << "kwd"
                             << "0.125" << QString() << "kwd0.250";
        QTest::newRow("KWD") << "KWD"
                             << "0.125" << QString() << "KWD0.250";
        QTest::newRow("Bhd") << "Bhd"
                             << "2.675" << QString() << "Bhd5.350";
        QTest::newRow("jpy") << "jpy"
                             << "12.5"
                             << "Enter a whole amount"
                             << "jpy20";
    }
    void tillPriceInTheStoresCurrency()
    {
        QFETCH(QString, currency);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, total);
        f.providers->storeProvider().store->currency = currency;
        const Outcome outcome = tillPrice(typed);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.stored, total);
    }

    // Every money field of the purchase form reads its text as the till does,
    // in the store's currency: refused under the field with why, or stored as
    // the amount's own text. A cost alone may keep fractions of a cent.
    void purchaseAmounts_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: stored without a word
        QTest::addColumn<QString>("stored");
        const QString amount = "Enter a valid amount";
        const QString cents = "Enter at most 2 decimals";
        const QString kept = "due 3000, paid 0"; // Edit Stock's purchase as it was
        const QString aboveTotal = "More than the purchase's total ($3,000.00)";
        const QString top = "Enter an amount up to $9,000,000,000,000.00";
        const auto row = [](const QString &name, const QString &field, const QString &typed,
                            const QString &message, const QString &stored,
                            const QString &currency = "$") {
            QTest::newRow(qPrintable(name)) << currency << field << typed << message << stored;
        };

        // Edit Stock: the due of a 3,000 purchase with nothing paid.
        row("due 1e4", "due", "1e4", amount, kept);
        row("due beyond money", "due", "9000000000000.01", top, kept);
        row("due 1,500", "due", "1,500", {}, "due 1500.0, paid 1500.0");
        row("due $1,500", "due", "$1,500", {}, "due 1500.0, paid 1500.0");
        row("due empty", "due", "", "Enter amount left to be paid", kept);
        row("due blanks only", "due", "   ", "Enter amount left to be paid", kept);
        row("due with blanks", "due", " 12 ", {}, "due 12.0, paid 2988.0");
        row("due -0", "due", "-0", {}, "due 0.0, paid 3000.0");
        row("due 1.005", "due", "1.005", cents, kept);
        row("due 1e3", "due", "1e3", amount, kept);
        // Above the total is a payment below 0; below 0, paid over the total,
        // as long as what is paid stays within what money holds.
        row("due above the total", "due", "3,000.01", aboveTotal, kept);
        row("due the total", "due", "3000.00", {}, "due 3000.0, paid 0.0");
        row("due below 0", "due", "-5", {}, "due -5.0, paid 3005.0");
        row("due paying beyond money", "due", "-8999999999999",
            "The amount paid would be beyond what can be kept", kept);

        // Add Stock: a line's cost and selling price, as the line and the product keep them.
        for (const QString field : {"costPrice", "sellingPrice"}) {
            const QString name = field == "costPrice" ? "cost" : "selling price";
            const QString empty =
                field == "costPrice" ? "Enter unit cost price" : "Enter unit selling price";
            row(name + " 1e4", field, "1e4", amount, "none");
            row(name + " beyond money", field, "9000000000000.01", top, "none");
            row(name + " 1,500", field, "1,500", {}, "1500.0");
            row(name + " $1,500", field, "$1,500", {}, "1500.0");
            row(name + " empty", field, "", empty, "none");
            row(name + " with blanks", field, " 12 ", {}, "12.0");
            row(name + " -0", field, "-0", {}, "0.0");
            row(name + " 1e3", field, "1e3", amount, "none");
        }
        // The till sells at whole cents; a cost may be finer, kept exactly.
        row("cost 1.005", "costPrice", "1.005", {}, "1.005");
        row("cost finer than money", "costPrice", "1.0000005", "Enter at most 6 decimals", "none");
        row("selling price 1.005", "sellingPrice", "1.005", cents, "none");
        // The line's tax and amount paid by the same rule.
        for (const QString field : {"tax", "amountPaid"}) {
            const QString empty =
                field == "tax" ? "Enter tax value for product unit" : "Enter amount paid";
            row(field + " 1,500", field, "1,500", {}, "1500.0");
            row(field + " 1e3", field, "1e3", amount, "none");
            row(field + " 1.005", field, "1.005", cents, "none");
            row(field + " empty", field, "", empty, "none");
            row(field + " blanks only", field, "  ", empty, "none");
        }
        for (const QString field : {"costPrice", "sellingPrice", "tax", "amountPaid"})
            row(field + " -0.01", field, "-0.01", amount, "none");

        // A store without decimals (yen) and one with three (dinars): the
        // same rule to the currency's own decimals; a cost still to the millionth.
        row("yen due", "due", "JPY1,500", {}, "due 1500.0, paid 1500.0", "JPY");
        row("yen due 1.5", "due", "1.5", "Enter a whole amount", kept, "JPY");
        row("yen due above the total", "due", "3001", "More than the purchase's total (JPY3,000)",
            kept, "JPY");
        row("yen selling price", "sellingPrice", "JPY1,500", {}, "1500.0", "JPY");
        row("yen selling price 12.5", "sellingPrice", "12.5", "Enter a whole amount", "none",
            "JPY");
        row("yen tax 0.5", "tax", "0.5", "Enter a whole amount", "none", "JPY");
        row("yen cost 12.5", "costPrice", "12.5", {}, "12.5", "JPY");
        row("dinar due", "due", "1.125", {}, "due 1.125, paid 2998.875", "KWD");
        row("dinar due 1.2345", "due", "1.2345", "Enter at most 3 decimals", kept, "KWD");
        row("dinar selling price", "sellingPrice", "1.005", {}, "1.005", "KWD");
        row("dinar selling price 1.0005", "sellingPrice", "1.0005", "Enter at most 3 decimals",
            "none", "KWD");
        row("dinar amount paid", "amountPaid", "KWD1,000.5", {}, "1000.5", "KWD");
        row("dinar cost 1.0005", "costPrice", "1.0005", {}, "1.0005", "KWD");
    }
    void purchaseAmounts()
    {
        QFETCH(QString, currency);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        f.providers->storeProvider().store->currency = currency;
        const Outcome outcome = field == "due" ? editStock(typed) : purchaseAmount(field, typed);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.stored, stored);
    }

    // Prices as the program stores them ("1500.0") go back into every field
    // that shows them and read as the same amount, in every currency: the
    // line "Add Stock" fills in on picking a product saves them unchanged,
    // and the till's cell shows them in the currency's own form, left as it
    // shows (or typed so) as no change.
    void storedPricesReadBack_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("cell");
        QTest::newRow("yen") << "JPY"
                             << "1500.0"
                             << "1.0"
                             << "1,500";
        QTest::newRow("won") << "KRW"
                             << "25000.0"
                             << "0.0"
                             << "25,000";
        QTest::newRow("dong") << "VND"
                              << "1500000.0"
                              << "100.0"
                              << "1,500,000";
        QTest::newRow("Chilean peso") << "CLP"
                                      << "990.0"
                                      << "19.0"
                                      << "990";
        QTest::newRow("krona") << "ISK"
                               << "1.0"
                               << "0.0"
                               << "1";
        QTest::newRow("dollars") << "$"
                                 << "2.5"
                                 << "0.1"
                                 << "2.50";
        QTest::newRow("dinars") << "KWD"
                                << "1234.25"
                                << "0.125"
                                << "1,234.250";
        QTest::newRow("dinars, the top") << "KWD"
                                         << "8999999999999.999"
                                         << "0.0"
                                         << "8,999,999,999,999.999";
        // Stored before the store changed its currency: finer than it, kept.
        QTest::newRow("dinar prices in dollars") << "$"
                                                 << "1.125"
                                                 << "0.125"
                                                 << "1.125";
        QTest::newRow("dollar prices in yen") << "JPY"
                                              << "2.5"
                                              << "0.5"
                                              << "2.5";
    }
    void storedPricesReadBack()
    {
        QFETCH(QString, currency);
        QFETCH(QString, price);
        QFETCH(QString, tax);
        QFETCH(QString, cell);
        f.providers->storeProvider().store->currency = currency;
        vantro_test::seedCategory(f.service, "c1", "Food");
        // Cost, selling price and tax as a purchase stored them.
        const QVariantMap rice{{"sellingPrice", price}, {"costPrice", price}, {"tax", tax}};
        QCOMPARE(addStock({{"costPrice", price}, {"quantity", "1"}}, rice), QString());
        const QVariantMap stored = vantro_test::localProduct("rice");
        QCOMPARE(stored.value("sellingPrice").toString(), price);
        QCOMPARE(stored.value("tax").toString(), tax);

        pos::ProductItem *item = nullptr;
        auto till = openTill("rice", item);
        QVERIFY(item);
        QLineEdit *field = item->priceInput()->field();
        QCOMPARE(field->text(), cell);
        // Finer than the currency, the cell shows it as stored; typed, it is
        // read by the currency's rule.
        const QStringList typings = cell == price ? QStringList() : QStringList{cell, price};
        for (const QString &typed : typings) {
            typeOver(field, typed);
            field->clearFocus();
            emit field->editingFinished();
            QCoreApplication::processEvents();
            QCOMPARE(item->product()->sellingPrice, price);
            QCOMPARE(field->text(), cell);
        }
        QVERIFY(messages().isEmpty());
    }

    // "Edit Stock" with only its note changed: the stored due is saved as
    // records keep it (its own text, or its amount's when stored as the store
    // types money), or refused under the due, saying why, when the save
    // would store what the owner never typed.
    void editStockNoteOnly_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("message"); // empty: stored without a word
        QTest::addColumn<QString>("stored");
        QTest::newRow("due grouped") << "3000"
                                     << "1,500" << QString() << "due 1500.0, paid 1500.0";
        QTest::newRow("due as shown") << "3000"
                                      << "$1,500.00" << QString() << "due 1500.0, paid 1500.0";
        QTest::newRow("due empty") << "3000"
                                   << ""
                                   << "Enter amount left to be paid"
                                   << "due , paid 0";
        QTest::newRow("due no amount") << "3000"
                                       << "n/a"
                                       << "Stored due \"n/a\" is not an amount; enter it"
                                       << "due n/a, paid 0";
        QTest::newRow("due finer than money")
            << "3000"
            << "12.3456789" << QString() << "due 12.3456789, paid 2987.654321";
        QTest::newRow("due above the total") << "3000"
                                             << "4000"
                                             << "More than the purchase's total ($3,000.00)"
                                             << "due 4000, paid 0";
        QTest::newRow("total grouped") << "3,000"
                                       << "1500" << QString() << "due 1500, paid 1500.0";
        QTest::newRow("total no amount") << "n/a"
                                         << "1500"
                                         << "The purchase's total \"n/a\" is not an amount"
                                         << "due 1500, paid 0";
    }
    void editStockNoteOnly()
    {
        QFETCH(QString, total);
        QFETCH(QString, due);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        const Outcome outcome = editStock("paid in cash", "note", total, due);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.stored, stored);
    }

    // A line's quantity is a whole count of items: refused under the field
    // when it is none, else stored and sent as its number.
    void purchaseQuantities_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: stored without a word
        QTest::addColumn<QString>("stored");
        const QString whole = "Enter a whole quantity";
        QTest::newRow("plus") << "+3" << QString() << "3";
        QTest::newRow("blanks around") << " 3 " << QString() << "3";
        QTest::newRow("blanks only") << "  "
                                     << "Enter quantity bought"
                                     << "none";
        QTest::newRow("fraction") << "1.5" << whole << "none";
        QTest::newRow("whole with a point") << "3.0" << whole << "none";
        QTest::newRow("hexadecimal") << "0x10" << whole << "none";
        QTest::newRow("grouped") << "1,000" << whole << "none";
    }
    void purchaseQuantities()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        const Outcome outcome = purchaseAmount("quantity", typed);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.stored, stored);
        if (stored != "none") {
            const auto sent = f.service->requestsTo("purchase/add");
            QCOMPARE(sent.size(), 1);
            QVERIFY(sent.first()
                        .form.value("products")
                        .toString()
                        .contains("\"quantity\":\"" + stored + "\""));
        }
    }

    // The prices a purchase gave a product are prices the till sells at.
    void purchasedProductSells()
    {
        vantro_test::seedCategory(f.service, "c1", "Grains");
        QCOMPARE(addStock({{"costPrice", "1.005"}, {"sellingPrice", "$1,500"}}), QString());
        QCOMPARE(vantro_test::localProduct("rice").value("sellingPrice").toString(), "1500.0");
        // The till reads the products this device holds.
        f.service->setMode(ServiceDouble::Mode::Busy503);
        pos::ProductItem *rice = nullptr;
        auto till = openTill("rice", rice);
        QVERIFY(rice);
        QTest::mouseClick(rice->countInput()->plusButton(), Qt::LeftButton);
        QTest::mouseClick(rice->countInput()->plusButton(), Qt::LeftButton);
        QCOMPARE(rice->countInput()->field()->text(), "2");
        QCOMPARE(till->sellBar()->totalLabel()->text(), "$3,000.00");
        QCOMPARE(lastMessage(), QString());
    }
};

VANTRO_TEST_MAIN(TestTypedNumbers)
#include "test_typed_numbers.moc"
