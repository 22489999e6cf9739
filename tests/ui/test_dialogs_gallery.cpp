#include "app_fixture.h"
#include "await.h"
#include "customer_fixture.h"
#include "gallery.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/providers.h"
#include "schema/invoice_schema.h"
#include "views/home/feedback.h"
#include "views/pos/item/customer_picker_item.h"
#include "views/pos/item/product_sell_button.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

using namespace vantro_test;

// Dialogs over the window, light and dark, wide, narrow and in the scaled
// layout: the payment dialog with its customer list open, and the feedback form.
class TestDialogsGallery : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        resetData();
        qputenv("VANTRO_SERVICE_URL", "");
    }

    // Twelve customers: the open list shows eight rows and a scroll bar.
    void paymentCustomerList_data() { addGalleryRows(true); }
    void paymentCustomerList()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        seedLocalCustomers(customerRows(12, "s1"));
        AppFixture f(size, dark);
        QVERIFY(openGalleryShell(f));
        auto sale = std::make_shared<InvoiceSchema>();
        sale->amount = 22;
        QPointer<FinalSaleCheck> check =
            new FinalSaleCheck(f.providers(), sale, {}, {}, {}, f.home());
        check->setAttribute(Qt::WA_DeleteOnClose);
        check->open();
        QVERIFY(waitUntil([&] { return check->picker()->isLoaded(); }));
        QComboBox *list = check->picker()->dropDown();
        QCOMPARE(list->count(), 12);
        list->showPopup();
        QVERIFY(waitUntil([&] { return list->view()->isVisible(); }));
        list->view()->setCurrentIndex(list->model()->index(1, 0));
        const QString name = "payment_customers_" + QString(QTest::currentDataTag());
        QCOMPARE(renderGalleryWithDialog(f, check, name).size(), size);
        list->hidePopup();
        check->reject();
        QVERIFY(waitUntil([&] { return !check; }));
    }

    void feedback_data() { addGalleryRows(true); }
    void feedback()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        AppFixture f(size, dark);
        QVERIFY(openGalleryShell(f));
        QPointer<Feedback> dialog = Feedback::openOver(f.providers(), f.home());
        QVERIFY(waitUntil([&] { return dialog->isVisible(); }));
        dialog->findChild<QPlainTextEdit *>("feedbackField")->setPlainText("The receipt printer");
        const QString name = "feedback_" + QString(QTest::currentDataTag());
        QCOMPARE(renderGalleryWithDialog(f, dialog, name).size(), size);
        dialog->reject();
        QVERIFY(waitUntil([&] { return !dialog; }));
    }
};

VANTRO_TEST_MAIN(TestDialogsGallery)
#include "test_dialogs_gallery.moc"
