#include "app_fixture.h"
#include "await.h"
#include "gallery.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/start_screen.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "schema/invoice_schema.h"
#include "views/components/sidebar_menu.h"
#include "views/invoice/screen/invoice_delete_dialog.h"
#include "views/statistics/screen/report_screen.h"
#include "widget/date_picker_dialog.h"
#include "widget/toggle_switch.h"
#include "widget/truthy_snackbar.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace vantro_test;
using State = Home::State;

namespace {

void storeEmployees()
{
    DbBatch batch;
    const QStringList names{"Bea Clerk", "Cy Boss", "Dee Stock-Keeper"};
    for (int i = 0; i < names.size(); ++i) {
        QVariantMap e{{"employeeID", QString("e%1").arg(i)},
                      {"storeID", "s1"},
                      {"employee", names[i]},
                      {"email", QString("e%1@shop.test").arg(i)},
                      {"mobile", "0800 555 01" + QString::number(i)},
                      {"address", "1 Lane"},
                      {"gender", i % 2 ? "Male" : "Female"},
                      {"password", "x"}};
        for (const char *flag :
             {"supplierPerm", "invoicePerm", "purchasePerm", "productPerm", "customerPerm",
              "categoryPerm", "employeePerm", "backupPerm", "storePerm"})
            e.insert(QString::fromLatin1(flag), int(qstrlen(flag) + i) % 2);
        batch.insert("employees", e);
    }
    await(DBHelper::transaction(batch));
}

bool shown(AppFixture &f, const QString &name)
{
    return waitUntil([&] {
        QWidget *w = f.find(name);
        return w && w->isVisible();
    });
}

} // namespace

// The screens and dialogs no other gallery shows: staff, the store, the
// date dialog, a deletion's confirmation, and the side bar's foot on a
// window 800 high.
class TestStaffGallery : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        resetData();
        qputenv("VANTRO_SERVICE_URL", "");
    }

    // These screens once took the real window's width for the laid-out one:
    // 1000 wide (laid out at 800) shows whether they keep their way back.
    void screens_data() { addGalleryRows(true); }
    void screens()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        const QString suffix = QString(QTest::currentDataTag());
        storeEmployees();
        AppFixture f(size, dark);
        QVERIFY(openGalleryShell(f));
        StoreProvider &stores = f.providers().storeProvider();
        stores.store->email = "owner@corner.shop";
        stores.store->owner = "Ama Owusu";

        const QList<std::tuple<QString, QVariantMap, QString, QString>> pages{
            {"/employees", {}, "employeeScreen", "employees"},
            {"/employee_edit_screen", {}, "employeeEditScreen", "employee_form_add"},
            {"/employee_edit_screen",
             {{"employeeID", "e1"}},
             "employeeEditScreen",
             "employee_form_edit"},
            {"/employee_permission_screen",
             {{"employeeID", "e0"}},
             "employeePermissionScreen",
             "employee_permissions"},
            {"/store", {}, "storeScreen", "store"},
            {"/store_edit_screen", {}, "storeEditScreen", "store_form"},
        };
        for (const auto &[route, data, name, picture] : pages) {
            f.home()->changeRoute(route, data);
            QVERIFY2(shown(f, name), qPrintable(route));
            QCOMPARE(renderGallery(f, picture + "_" + suffix).size(), size);
        }

        // The dialogs are drawn at the two gallery sizes alone (a click does
        // not reach into the scaled scene of a 1000-wide window).
        if (size.width() == 1000)
            return;

        // What the list shows once an employee the service lacks was
        // saved (at the two gallery sizes: in the scaled window the bar covers
        // a card, which the picture checks take for a control drawn unseen).
        f.home()->changeRoute("/employees", {});
        QVERIFY(shown(f, "employeeScreen"));
        truthy_snackbar::show(f.find("employeeScreen"), f.providers().themeProvider(),
                              "Update successful. This employee has no password on the service "
                              "yet: set one before they sign in online.",
                              true);
        QCOMPARE(renderGallery(f, "employees_saved_without_password_" + suffix).size(), size);

        // The date dialog over a report.
        f.home()->changeRoute("/statistics/general_ledger", {});
        QVERIFY(shown(f, "generalLedgerScreen"));
        auto *from = f.find<QPushButton>("fromDateButton");
        QVERIFY(waitUntil([&] { return from && from->isVisible(); }));
        QTest::mouseClick(from, Qt::LeftButton);
        DatePickerDialog *dates = nullptr;
        QVERIFY(waitUntil([&] {
            dates = f.window().findChild<DatePickerDialog *>();
            return dates && dates->isVisible();
        }));
        QCOMPARE(renderGalleryWithDialog(f, dates, "date_dialog_" + suffix).size(), size);
        dates->reject();

        // A deletion's question.
        InvoiceSchema invoice;
        invoice.genInvoiceID = "CS-Q7rT-48213";
        QPointer<InvoiceDeleteDialog> question =
            new InvoiceDeleteDialog(&f.window(), f.providers().themeProvider().getTheme(), invoice);
        question->open();
        QVERIFY(waitUntil([&] { return question->isVisible(); }));
        QCOMPARE(renderGalleryWithDialog(f, question, "delete_question_" + suffix).size(), size);
        question->reject(); // it goes on closing
        QVERIFY(waitUntil([&] { return question.isNull(); }));
    }

    // On a window 800 high the side bar's foot (the mode switch and "Sign
    // out") is reached by scrolling the bar, and the switch is in view once
    // it takes the focus.
    void sideBarFoot()
    {
        AppFixture f(QSize(1280, 800));
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        QVERIFY(f.waitIdle());
        SideBarMenu *menu = f.home()->sideBar();
        auto *toggle = f.find<ToggleSwitch>("themeSwitch");
        auto *signOut = f.find<QAbstractButton>("signOutButton");
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        // The bar ends inside the window, and what takes the focus shows in it.
        QVERIFY(menu->mapTo(&f.window(), QPoint(0, menu->height())).y() <= 800);
        const QRect view = menu->viewport()->rect();
        for (QWidget *w : QList<QWidget *>{toggle, signOut}) {
            w->setFocus(Qt::TabFocusReason);
            const auto at = [&] { return QRect(w->mapTo(menu->viewport(), QPoint()), w->size()); };
            QTRY_VERIFY2(view.contains(at()), qPrintable(w->objectName()));
        }
        renderGallery(f, "side_bar_foot_1280x800_light");
    }
};

VANTRO_TEST_MAIN(TestStaffGallery)
#include "test_staff_gallery.moc"
