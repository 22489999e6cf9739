/*
 * Seeds a service double with six days of invoices and invoice lines for store "s1", opens the app
 * on that store and waits until the dashboard shows figures. It then renders gallery pictures of
 * the page's top and lower part, and, outside the scaled window size, of the feedback dialog. The
 * size and theme come from each row that addGalleryRows adds, and the row's data tag names the
 * pictures.
 */
#include "app_fixture.h"
#include "gallery.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/start_screen.h"
#include "views/components/dashboard.h"
#include "views/home/feedback.h"
#include "views/home/screen/dashboard.h"

#include <QGraphicsEffect>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace vantro_test;

// Pictures of the dashboard with figures and of the feedback dialog.
class TestDashboardGallery : public QObject
{
    Q_OBJECT

private slots:
    void dashboard_data()
    {
        // With a window between the breakpoints: the layout is scaled up to it.
        addGalleryRows(true);
    }
    void dashboard()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        const QString suffix = QString(QTest::currentDataTag());
        // The store id here must match the one passed to setStore below, or the dashboard finds no
        // records.
        ServiceDouble *service = startService(this, "s1");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // Day i lies i days back. For example, i = 0 is today with amount 40 and 30 paid, and i =
        // 5 is five days back with 90 and 80, so every invoice leaves 10 owed. Lines cycle through
        // four products, so Rice and Beans appear twice, with 2 + i items each.
        for (int i = 0; i < 6; ++i) {
            const QString id = QString::number(i);
            const QString day = QDate::currentDate().addDays(-i).toString(Qt::ISODate);
            service->records["invoices"].insert(id, {{"invoiceID", id},
                                                     {"storeID", "s1"},
                                                     {"genInvoiceID", "s1-Ab" + id + "-1234" + id},
                                                     {"amount", QString::number(40 + 10 * i)},
                                                     {"totalPaid", QString::number(30 + 10 * i)},
                                                     {"balanceLeft", "10"},
                                                     {"customerID", "c" + id},
                                                     {"customerName", "Customer " + id},
                                                     {"dateRecord", day},
                                                     {"_order", i}});
            service->records["invoice_products"].insert(
                id, {{"invoiceProductID", id},
                     {"invoiceID", id},
                     {"storeID", "s1"},
                     {"productID", "p" + QString::number(i % 4)},
                     {"productName", QStringList{"Rice", "Beans", "Soap", "Milk"}.at(i % 4)},
                     {"costPrice", "4"},
                     {"sellingPrice", "6.5"},
                     {"tax", "0.5"},
                     {"itemsSelected", QString::number(2 + i)},
                     {"dateRecord", day}});
        }
        AppFixture f(size, dark);
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(Home::State::Shell));
        // Today's profit tile still reading "0", or a missing chart or list, means the figures
        // have not loaded, and a picture would show an empty page.
        QVERIFY(waitUntil([&f] {
            auto *tile = f.find<DashboardTile>("todayProfitTile");
            return tile && tile->valueText() != "0" && f.find("salesBarChart") &&
                   f.find("profitBarChart") && f.find("itemsSold") && f.find("topCustomer");
        }));
        const QImage shown = renderGallery(f, "dashboard_" + suffix);
        QCOMPARE(shown.size(), size);
        // A shadow effect draws clipped in a scaled window: the cards go without it there.
        const bool scaled = size == QSize(1000, 700);
        // (The scaled content is a window of its own in the scene.)
        const QList<DashboardTile *> tiles =
            f.find<DashboardTile>("todayProfitTile")->window()->findChildren<DashboardTile *>();
        // At least two tiles are required so the effect check below cannot pass over an empty
        // list.
        QVERIFY(tiles.size() >= 2);
        for (DashboardTile *tile : tiles) {
            QVERIFY(tile->graphicsEffect());
            QCOMPARE(tile->graphicsEffect()->isEnabled(), !scaled);
        }
        // And the end of the page: the most sold products and, narrow, the customers.
        auto *scroll = f.find<QScrollArea>("dashboardScroll");
        // Puts the sold-products section 200 pixels below the top of the scrolled view, unless the
        // scroll bar's range clamps it.
        scroll->verticalScrollBar()->setValue(
            f.find("dashboardSoldProducts")->mapTo(scroll->widget(), QPoint()).y() - 200);
        renderGallery(f, "dashboard_lower_" + suffix);

        // The scaled size stops after the two page pictures, so the feedback dialog is pictured
        // only at the other sizes.
        if (scaled) { // the dialog's picture is taken at the two sizes above
            delete service;
            return;
        }
        f.find<DashboardThirdColumn>("dashboardThirdColumn")->openFeedback();
        Feedback *dialog = nullptr;
        // The dialog opens asynchronously, so it is looked up among the window's children until
        // one is visible.
        QVERIFY(waitUntil([&] {
            dialog = f.window().findChild<Feedback *>();
            return dialog && dialog->isVisible();
        }));
        // Text in the field shows the form filled in rather than empty.
        dialog->findChild<QPlainTextEdit *>("feedbackField")->setPlainText("The receipt printer…");
        renderGalleryWidget(dialog, "feedback_" + suffix);
        dialog->close();
        delete service;
    }
};

VANTRO_TEST_MAIN(TestDashboardGallery)
#include "test_dashboard_gallery.moc"
