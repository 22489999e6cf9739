#include "app_fixture.h"
#include "customer_fixture.h"
#include "gallery.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/start_screen.h"
#include "views/components/screen.h"
#include "views/customers/screen/customer_edit_screen.h"
#include "views/customers/screen/customers_screen.h"

#include <QCursor>

using namespace vantro_test;
using State = Home::State;

// The customer list and the customer form, light and dark, wide and narrow.
class TestCustomersGallery : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetData(); }

    void customers_data() { addGalleryRows(true); }
    void customers()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        const QString suffix = QString(QTest::currentDataTag());
        QList<QVariantMap> rows = customerRows(5, "s1");
        rows[1]["name"] = "<b>Ann</b> Lee";
        rows[2]["debt"] = "1250.75";
        seedLocalCustomers(rows);
        AppFixture f(size, dark);
        QVERIFY(f.waitForState(State::Entry));
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        QCursor::setPos(f.window().mapToGlobal(QPoint(size.width() - 2, size.height() - 2)));

        f.home()->changeRoute("/customers", {});
        QVERIFY(waitUntil([&] {
            auto *list = f.find<CustomersScreen>("customersScreen");
            return list && list->model()->rowCount() == 5 && Screen::runningRequests() == 0;
        }));
        QCOMPARE(renderGallery(f, "customers_" + suffix).size(), size);

        f.home()->changeRoute("/customer_edit_screen", {{"type", 0}});
        QVERIFY(waitUntil([&] { return f.find<CustomerEditScreen>("customerEditScreen"); }));
        QCOMPARE(renderGallery(f, "customer_form_" + suffix).size(), size);
    }
};

VANTRO_TEST_MAIN(TestCustomersGallery)
#include "test_customers_gallery.moc"
