#include "app_fixture.h"
#include "await.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/scale_layer.h"
#include "constants/theme_style.h"
#include "controllers/invoice_provider.h"
#include "controllers/order_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/settings.h"
#include "helper/url_launcher.h"
#include "views/components/dashboard.h"
#include "views/components/dashboard_first_row.h"
#include "views/components/side_bar_drawer.h"
#include "views/home/feedback.h"
#include "views/home/screen/dashboard.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/truthy_snackbar.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <climits>
#include <optional>

using vantro_test::waitUntil;

namespace {

const QString kStore = QStringLiteral("st-dash");

// Shown where a person can see it: a window of its own over its parent's
// window, or a widget of a scene that lies whole in the part a shown view draws.
bool onScreen(QWidget *dialog)
{
    if (!dialog || !dialog->isVisible())
        return false;
    if (QGraphicsProxyWidget *proxy = dialog->graphicsProxyWidget()) {
        if (!proxy->isVisible() || !proxy->scene())
            return false;
        for (QGraphicsView *view : proxy->scene()->views()) {
            const QRect drawn = view->mapFromScene(proxy->sceneBoundingRect()).boundingRect();
            if (view->isVisible() && view->window()->isVisible() &&
                view->viewport()->rect().contains(drawn))
                return true;
        }
        return false;
    }
    QWindow *window = dialog->windowHandle();
    const QWidget *parent = dialog->parentWidget();
    return dialog->isWindow() && window && window->isVisible() && window->isExposed() &&
           (!parent || parent->window()->frameGeometry().intersects(dialog->frameGeometry()));
}

QString day(int back)
{
    return QDate::currentDate().addDays(-back).toString(Qt::ISODate);
}

} // namespace

class TestDashboard : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    std::unique_ptr<Providers> m_providers;
    std::unique_ptr<QWidget> m_host;
    QPointer<Dashboard> m_dashboard;
    QStringList m_routes;

    StoreSchema &store() { return *m_providers->storeProvider().store; }

    // The dashboard alone in a window of that logical width; or, `scaled`,
    // in the window's scaling layer as the app holds its pages, the window
    // that wide.
    void show(int width, bool scaled = false)
    {
        m_host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_dashboard = new Dashboard(
            *m_providers, [this](const QString &route, const QVariantMap &) { m_routes << route; });
        if (scaled) {
            auto *layer = new ScaleLayer(ScaleLayer::appBreakpoints());
            layer->setContent(m_dashboard);
            layout->addWidget(layer);
        } else {
            layout->addWidget(m_dashboard);
        }
        m_host->resize(width, 900);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        QVERIFY(waitUntil([this] { return m_dashboard->builds() > 0; }));
    }

    template<typename T = QWidget>
    T *find(const QString &name)
    {
        return m_host->findChild<T *>(name);
    }
    template<typename T = QWidget>
    QList<T *> all(const QString &name)
    {
        return m_host->findChildren<T *>(name);
    }

    // An invoice of buyer "<b>Ada</b> <buyer>" (the invoice's own id unless given).
    void addInvoice(const QString &id, const QString &paid, const QString &balance,
                    const QString &date, QString buyer = {})
    {
        if (buyer.isEmpty())
            buyer = id;
        m_service->records["invoices"].insert(id,
                                              {{"invoiceID", id},
                                               {"storeID", kStore},
                                               {"genInvoiceID", "G-" + id},
                                               {"amount", "12"},
                                               {"totalPaid", paid},
                                               {"balanceLeft", balance},
                                               {"customerID", "c-" + buyer},
                                               {"customerName", "<b>Ada</b> " + buyer},
                                               {"dateRecord", date},
                                               {"_order", m_service->records["invoices"].size()}});
    }

private slots:
    void init()
    {
        m_service = vantro_test::startService(this, kStore);
        settings::setValue(settings::kId, kStore); // the owner
        // One registry for the run, as in the program: requests of an earlier
        // test may still be on their way to it.
        if (!m_providers)
            m_providers = std::make_unique<Providers>();
        m_providers->clearSession();
        m_providers->themeProvider().mode = 0;
        auto record = std::make_shared<StoreSchema>();
        record->storeID = kStore;
        record->currency = "USD";
        record->owner = "Ama Owusu";
        m_providers->storeProvider().store = record;
        m_routes.clear();
        truthy_snackbar::clearMessages();
    }
    void cleanup()
    {
        m_host.reset();
        vantro_test::waitForLoadsToEnd(); // the requests of the closed blocks end
        delete m_service;
        m_service = nullptr;
        url_launcher::setOpener({});
        NameAndGreeting::setPhoneForTesting(std::nullopt);
    }

    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("topTiles");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<bool>("thirdColumn");
        QTest::addColumn<bool>("chartsSideBySide");
        QTest::newRow("699") << 699 << 2 << true << true << false;
        QTest::newRow("701") << 701 << 2 << true << true << true;
        QTest::newRow("800") << 800 << 2 << true << true << true;
        QTest::newRow("801") << 801 << 5 << false << false << true;
        QTest::newRow("1200") << 1200 << 5 << false << false << true;
        QTest::newRow("1201") << 1201 << 5 << false << true << true;
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, topTiles);
        QFETCH(bool, narrow);
        QFETCH(bool, thirdColumn);
        QFETCH(bool, chartsSideBySide);
        show(width);
        const QList<QWidget *> strips = all("tileStrip");
        QCOMPARE(strips.size(), narrow ? 3 : 1);
        QCOMPARE(strips.first()->findChildren<QPushButton *>().size(), topTiles);
        // Narrow: two tiles share the page's width within its insets (no
        // sideways scrolling); wide: 200, narrower where five would not fit.
        // Neighbours stand one gap apart.
        const int inset = Dashboard::kPageInset;
        const int gap = Dashboard::kTileGap;
        const int room = m_dashboard->page()->width() - 2 * inset;
        const int tileWidth = narrow ? (room - gap) / 2
                                     : qBound(Dashboard::kNarrowestTile, (room - 4 * gap) / 5, 200);
        QVERIFY(qAbs(find("posTile")->width() - tileWidth) <= 1);
        QCOMPARE(find("todayProfitTile")->x() - find("posTile")->geometry().right() - 1, gap);
        // Every row of tiles starts as far from the side bar or window edge as
        // the blocks below it.
        for (QWidget *strip : strips) {
            int left = INT_MAX;
            for (QPushButton *tile : strip->findChildren<QPushButton *>())
                left = qMin(left, tile->mapTo(m_dashboard->page(), QPoint()).x());
            QCOMPARE(left, inset);
        }
        // The wide strip keeps its height: no sideways scroll bar where the tiles fit.
        if (auto *strip = qobject_cast<QScrollArea *>(strips.first()))
            QCOMPARE(strip->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(find("productCountTile") != nullptr, narrow);
        QCOMPARE(find("dashboardThirdColumn") != nullptr, thirdColumn);
        QCOMPARE(find("menuButton") != nullptr, narrow);
        QCOMPARE(find("greeting") != nullptr, !narrow);
        QCOMPARE(m_dashboard->page()->height(), narrow ? 3200 : 1500);
        QVERIFY(waitUntil([this] { return find("profitBarChart") && find("salesBarChart"); }));
        const QPoint profit = find("profitBarChart")->mapTo(m_host.get(), QPoint());
        const QPoint sales = find("salesBarChart")->mapTo(m_host.get(), QPoint());
        QCOMPARE(profit.y() == sales.y(), chartsSideBySide);
        if (narrow) {
            QTest::mouseClick(find<QToolButton>("menuButton"), Qt::LeftButton);
            QVERIFY(waitUntil([this] { return m_host->findChild<SideBarDrawer *>() != nullptr; }));
        }
    }

    // Figures from the service; each tile opens its screen, or nothing.
    void tilesShowFiguresAndOpenTheirRoutes()
    {
        // Nothing paid yesterday or today, goods costing 12: the profit is negative.
        addInvoice("i1", "0", "12", day(0));
        m_service->records["invoice_products"].insert("l1", {{"invoiceProductID", "l1"},
                                                             {"invoiceID", "i1"},
                                                             {"storeID", kStore},
                                                             {"productID", "p1"},
                                                             {"productName", "Rice"},
                                                             {"costPrice", "4"},
                                                             {"sellingPrice", "6"},
                                                             {"itemsSelected", "3"},
                                                             {"dateRecord", day(0)}});
        m_service->records["counts"]["carts"] = {{"value", 7}};
        show(801);
        QVERIFY(waitUntil(
            [this] { return find<DashboardTile>("todayProfitTile")->valueText() == "-USD12.00"; }));
        QVERIFY(waitUntil(
            [this] { return find<DashboardTile>("totalSalesTile")->valueText() == "USD12.00"; }));
        QVERIFY(waitUntil(
            [this] { return find<DashboardTile>("productInCartTile")->valueText() == "7"; }));
        for (const QString tile : {"posTile", "todayProfitTile", "totalSalesTile",
                                   "productInCartTile", "storeVisitsTile"})
            QTest::mouseClick(find<QPushButton>(tile), Qt::LeftButton);
        QCOMPARE(m_routes,
                 QStringList({"/pos", "/statistics/profit_loss", "/statistics/sales_ledger"}));
        QTest::mouseClick(find<QToolButton>("messageButton"), Qt::LeftButton);
        QTest::mouseClick(find<QToolButton>("ordersButton"), Qt::LeftButton);
        QTest::mouseClick(find<QToolButton>("notificationsButton"), Qt::LeftButton);
        QCOMPARE(m_routes.mid(3), QStringList({"/message", "/order", "/notification"}));
    }

    // The focused "Sell To Customer" tile is ringed in a line that reads on
    // the page and against the tile's fill, in both themes. In dark the ring
    // took the caption's black, on the black page: the tile just shrank.
    void posTileFocusShowsOnThePage_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void posTileFocusShowsOnThePage()
    {
        QFETCH(bool, dark);
        m_providers->themeProvider().setMode(dark);
        show(1280);
        const ThemeData &theme = m_providers->themeProvider().getTheme();
        const QColor page = theme_style::pageColor(theme);
        theme_style::setBackground(m_host.get(), page);
        auto *tile = find<QPushButton>("posTile");
        QVERIFY(tile);
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        tile->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([tile] { return tile->hasFocus(); }));
        vantro_test::drainEvents();
        const QImage look =
            m_host->grab(QRect(tile->mapTo(m_host.get(), QPoint(0, 0)), tile->size())).toImage();
        const int middle = look.height() / 2;
        const double outer = theme_style::contrast(look.pixelColor(0, middle), page);
        double inner = 1;
        for (int x = 0; x < 8; ++x)
            inner = std::max(
                inner, theme_style::contrast(look.pixelColor(x, middle), theme.secondaryColor));
        QVERIFY2(outer >= 3.0 && inner >= 3.0,
                 qPrintable(QStringLiteral("%1:1 on the page, %2:1 on the fill")
                                .arg(outer, 0, 'f', 2)
                                .arg(inner, 0, 'f', 2)));
    }

    // Sums money cannot hold show "-" in their tiles, not a wrong figure or
    // a tile that never loads.
    void tilesBeyondRangeShowADash()
    {
        for (const QString id : {"b1", "b2"})
            m_service->records["invoices"].insert(id, {{"invoiceID", id},
                                                       {"storeID", kStore},
                                                       {"genInvoiceID", "G-" + id},
                                                       {"amount", "5000000000000"},
                                                       {"totalPaid", "5000000000000"},
                                                       {"balanceLeft", "0"},
                                                       {"dateRecord", day(0)}});
        show(801);
        for (const QString tile : {"todayProfitTile", "totalSalesTile"})
            QVERIFY2(waitUntil([&] { return find<DashboardTile>(tile)->valueText() == "-"; }),
                     qPrintable(tile));
    }

    // A customer whose four weeks of payments add up beyond what money holds
    // heads "Top 5 Customers" with "-"; the other customers stay listed.
    void topCustomersKeepTheOthersBeyondRange()
    {
        for (const QString id : {"b1", "b2"})
            addInvoice(id, "5000000000000", "0", day(3), "big");
        addInvoice("x", "30", "0", day(2));
        addInvoice("y", "20", "0", day(4));
        show(1280);
        QVERIFY(waitUntil([&] { return all<QFrame>("topCustomer").size() == 3; }));
        QStringList shown;
        for (QFrame *line : all<QFrame>("topCustomer"))
            shown << line->findChild<QLabel *>("topCustomerName")->text() + " " +
                         line->findChild<QLabel *>("topCustomerSpent")->text();
        QCOMPARE(shown, (QStringList{"<b>Ada</b> big -", "<b>Ada</b> x USD30.00",
                                     "<b>Ada</b> y USD20.00"}));
    }

    // One poll per interval whatever rebuilds happen; only the latest
    // request's answer shows; nothing after leaving.
    void unreadBadgePollsAndKeepsTheLatest()
    {
        delay::ScopedMode manual(delay::Mode::Manual);
        int unread = 5;
        m_service->on("POST", "message/store/count",
                      [&unread](ServiceDouble &, const ServiceDouble::Request &,
                                const QStringList &) { return ServiceDouble::ok(unread); });
        show(1201);
        auto *badge = find<QLabel>("messageBadge");
        QCOMPARE(badge->text(), QString("0"));
        QCOMPARE(delay::pendingCount(), 1);
        QVERIFY(m_service->requestsTo("message/store/count").isEmpty());

        // Rebuilds by width and theme keep the one poll and the badge.
        m_host->resize(800, 900);
        QVERIFY(waitUntil([this] { return find("menuButton") != nullptr; }));
        m_providers->themeProvider().mode = 1;
        m_providers->themeProvider().notifyListeners();
        const int builds = m_dashboard->builds();
        QVERIFY(waitUntil([&] { return m_dashboard->builds() > builds; }));
        QCOMPARE(find<QLabel>("messageBadge"), badge);
        QCOMPARE(delay::pendingCount(), 1);

        m_service->setMode(ServiceDouble::Mode::Hold, "message/store/count");
        QCOMPARE(delay::firePending(), 1); // first request, held
        QVERIFY(waitUntil([this] { return m_service->heldCount() == 1; }));
        m_service->resetMode();
        unread = 7;
        QCOMPARE(delay::firePending(), 1); // second request, answered
        QVERIFY(waitUntil([&] { return badge->text() == "7"; }));
        unread = 3;
        QCOMPARE(m_service->releaseHeld(), 1); // the older answer arrives late
        QVERIFY(
            waitUntil([this] { return m_service->requestsTo("message/store/count").size() == 2; }));
        // The late answer has been handled, and left the newer count.
        QVERIFY(vantro_test::waitForLoadsToEnd());
        vantro_test::drainEvents();
        QCOMPARE(badge->text(), QString("7"));

        m_host.reset(); // leaving the dashboard
        QCOMPARE(delay::firePending(), 0);
        QCOMPARE(m_service->requestsTo("message/store/count").size(), 2);
    }

    // A keyboard user's place holds while the dashboard refreshes: the unread
    // poll leaves the focus where it is; a rebuild (theme, width) gives it to
    // the same control on the new page, also while a dialog is open over the
    // window, and to the page itself when the new width lacks that control.
    void focusHoldsThroughRefreshes()
    {
        delay::ScopedMode manual(delay::Mode::Manual);
        m_service->on("POST", "message/store/count",
                      [](ServiceDouble &, const ServiceDouble::Request &, const QStringList &) {
                          return ServiceDouble::ok(4);
                      });
        show(1280);
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        QPointer<QWidget> send = find("sendFeedback");
        send->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return send->hasFocus(); }));
        QVERIFY(vantro_test::waitForLoadsToEnd()); // every block has its figures

        QCOMPARE(delay::firePending(), 1); // the unread poll
        QVERIFY(waitUntil([this] { return find<QLabel>("messageBadge")->text() == "4"; }));
        QCOMPARE(QApplication::focusWidget(), send.data());

        const auto rebuilt = [this](const std::function<void()> &cause) {
            const int builds = m_dashboard->builds();
            cause();
            return waitUntil([&] { return m_dashboard->builds() > builds; });
        };
        const auto dark = [this] {
            m_providers->themeProvider().mode = 1;
            m_providers->themeProvider().notifyListeners();
        };
        QVERIFY(rebuilt(dark));
        QVERIFY(!send);
        QCOMPARE(QApplication::focusWidget(), find("sendFeedback"));

        // Rebuilt while the feedback dialog is open: closing it gives the
        // focus back to the button of the new page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QPointer<Feedback> dialog;
        QVERIFY(waitUntil([&] {
            dialog = m_host->findChild<Feedback *>();
            return dialog && dialog->isActiveWindow();
        }));
        send = find("sendFeedback");
        QVERIFY(rebuilt([this] { m_host->resize(1300, 900); }));
        QVERIFY(!send);
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget())); // the dialog keeps it
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !dialog; }));
        m_host->activateWindow(); // the window manager's part
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        QVERIFY(waitUntil([this] { return QApplication::focusWidget() == find("sendFeedback"); }));

        // 1000 wide has no third column: the focus stays on the dashboard.
        QVERIFY(rebuilt([this] { m_host->resize(1000, 900); }));
        QVERIFY(!find("sendFeedback"));
        QCOMPARE(QApplication::focusWidget(), find("dashboardScroll"));
    }

    // Out of the scaled view the page is shown again before the window has
    // laid it out: the top tiles still take the width the page gets.
    void tilesFitThePageOutOfTheScaling()
    {
        show(1000, true);
        QVERIFY(vantro_test::waitForLoadsToEnd());
        m_host->resize(1300, 900);
        const auto fitted = [this] {
            const int room =
                m_dashboard->page()->width() - 2 * Dashboard::kPageInset - 4 * Dashboard::kTileGap;
            QWidget *tile = find("posTile");
            return tile && m_dashboard->page()->width() > 1000 &&
                   tile->width() == qBound(Dashboard::kNarrowestTile, room / 5, 200);
        };
        QVERIFY2(waitUntil(fitted),
                 qPrintable(QString("tile %1 on a page %2 wide")
                                .arg(find("posTile") ? find("posTile")->width() : -1)
                                .arg(m_dashboard->page()->width())));
    }

    // In the app the page stands in the window's scaling layer: below 1200
    // the layer carries it into a scaled scene, and back above. The focused
    // tile keeps the focus both ways, through the rebuild that follows.
    void focusHoldsAcrossTheScaling()
    {
        show(1300, true);
        auto *layer = m_host->findChild<ScaleLayer *>();
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        QVERIFY(vantro_test::waitForLoadsToEnd());
        const auto tile = [this] { return m_dashboard->findChild<QWidget *>("todayProfitTile"); };
        tile()->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return tile()->hasFocus(); }));
        for (const int width : {1000, 1300, 1000}) {
            const int builds = m_dashboard->builds();
            m_host->resize(width, 900);
            QVERIFY(waitUntil([&] { return m_dashboard->builds() > builds; }));
            QCOMPARE(layer->isScaled(), width < 1200);
            QVERIFY2(waitUntil([&] { return tile() && tile()->hasFocus(); }),
                     qPrintable(QString("at %1: focus on %2")
                                    .arg(width)
                                    .arg(QApplication::focusWidget()
                                             ? QApplication::focusWidget()->objectName()
                                             : QString("nothing"))));
            // Keys go where the focus is shown: to the tile, or in the scaled
            // view to the view that hands them to the tile.
            QCOMPARE(QApplication::focusWidget(),
                     width < 1200 ? find("scaleView") : static_cast<QWidget *>(tile()));
        }

        // In the scaled view (of a 4K window: the tablet's has no third
        // column) the feedback dialog opens from the keyboard with its field
        // ready for typing.
        const int builds = m_dashboard->builds();
        m_host->resize(2600, 900);
        QVERIFY(waitUntil([&] { return m_dashboard->builds() > builds; }));
        QVERIFY(layer->isScaled());
        // Out of the window, in the scene: found from the dashboard.
        const auto send = [this] { return m_dashboard->findChild<QWidget *>("sendFeedback"); };
        QVERIFY(waitUntil([&] { return send(); }));
        send()->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return send()->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The dialog stands over the real window, not in the scene.
        QPointer<Feedback> dialog;
        QVERIFY(waitUntil([&] {
            dialog = m_host->findChild<Feedback *>();
            return dialog && dialog->isActiveWindow() &&
                   dialog->findChild<QWidget *>("feedbackField")->hasFocus();
        }));
        QTest::keyClicks(QApplication::focusWidget(), "Receipts");
        QCOMPARE(dialog->findChild<QPlainTextEdit *>("feedbackField")->toPlainText(),
                 QString("Receipts"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !dialog; }));
    }

    // A dialog stays shown, with what was typed and the focus in it, as the
    // window crosses out of the scaled view and back in (or in and out): the
    // feedback form and a question alike.
    void dialogsStayShownAcrossTheScaledView_data()
    {
        QTest::addColumn<QList<int>>("widths"); // the first is where it opens
        QTest::addColumn<bool>("question");
        // Over the feedback form: nothing, a question, or a modal dialog of
        // its own with a field.
        QTest::addColumn<QString>("over");
        QTest::newRow("feedback from 4K to 1300 and back")
            << QList<int>{2600, 1300, 2600} << false << "";
        QTest::newRow("feedback from 4K to 1920") << QList<int>{2600, 1920} << false << "";
        QTest::newRow("feedback from 1300 into the tablet's and out")
            << QList<int>{1300, 1000, 1920} << false << "";
        QTest::newRow("question from the tablet's to 1920 and back")
            << QList<int>{1000, 1920, 1000} << true << "";
        QTest::newRow("question from 4K to 1300") << QList<int>{2600, 1300} << true << "";
        const QList<int> everyEdge{1300, 2600, 1300, 1000, 1920, 1000, 1300};
        QTest::newRow("question over feedback across every edge")
            << everyEdge << false << "question";
        QTest::newRow("dialog over feedback across every edge") << everyEdge << false << "dialog";
    }
    void dialogsStayShownAcrossTheScaledView()
    {
        QFETCH(QList<int>, widths);
        QFETCH(bool, question);
        QFETCH(QString, over);
        const bool nested = !over.isEmpty();
        show(widths.first(), true);
        auto *layer = m_host->findChild<ScaleLayer *>();
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));

        QPointer<QDialog> dialog;
        QPointer<QWidget> field;
        std::optional<QCoro::Task<bool>> answer;
        if (question) {
            answer = ConfirmDeleteDialog::ask(m_dashboard, m_providers->themeProvider(),
                                              "Delete Bola Buyer?");
            QVERIFY(waitUntil([&] {
                dialog = m_host->findChild<ConfirmDeleteDialog *>();
                return dialog && dialog->isVisible();
            }));
            field = static_cast<ConfirmDeleteDialog *>(dialog.data())->noButton();
            field->setFocus(Qt::TabFocusReason);
        } else {
            QWidget *send = nullptr;
            QVERIFY(waitUntil(
                [&] { return (send = m_dashboard->findChild<QWidget *>("sendFeedback")); }));
            send->setFocus(Qt::TabFocusReason);
            QVERIFY(waitUntil([&] { return send->hasFocus(); }));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QVERIFY(waitUntil([&] {
                dialog = m_host->findChild<Feedback *>();
                return dialog && dialog->isVisible();
            }));
            field = dialog->findChild<QPlainTextEdit *>("feedbackField");
        }
        QVERIFY(waitUntil([&] { return field->hasFocus(); }));
        QString typed;
        const auto typeMore = [&](const QString &more) {
            if (question)
                return;
            QTest::keyClicks(QApplication::focusWidget(), more);
            typed += more;
        };
        typeMore("Receipts");
        QPointer<QDialog> outer;
        if (nested) {
            outer = dialog;
            if (over == "question") {
                answer = ConfirmDeleteDialog::ask(outer, m_providers->themeProvider(),
                                                  "Discard the message?");
                QVERIFY(waitUntil([&] {
                    dialog = outer->findChild<ConfirmDeleteDialog *>();
                    return dialog && dialog->isVisible();
                }));
                field = static_cast<ConfirmDeleteDialog *>(dialog.data())->noButton();
            } else {
                dialog = new QDialog(outer);
                dialog->setModal(true);
                field = new QLineEdit(dialog);
                dialog->resize(200, 100);
                dialog->open();
                QVERIFY(waitUntil([&] { return dialog->isVisible(); }));
            }
            field->setFocus(Qt::TabFocusReason);
            QVERIFY(waitUntil([&] { return field->hasFocus(); }));
        }

        for (int i = 1; i < widths.size(); ++i) {
            const int width = widths.at(i);
            const QByteArray at = QByteArray::number(width);
            m_host->resize(width, 900);
            QVERIFY(waitUntil([&] {
                return layer->isScaled() ==
                       !qFuzzyCompare(
                           ScaleLayer::logicalSizeFor(width, ScaleLayer::appBreakpoints()).scale,
                           1.0);
            }));
            QVERIFY2(dialog, at);
            QVERIFY2(waitUntil([&] { return onScreen(dialog); }), at);
            QVERIFY2(waitUntil([&] { return field && field->hasFocus(); }), at);
            // The page rebuilt under the dialog finds its own control again
            // without taking the keys from the dialog.
            const int builds = m_dashboard->builds();
            m_providers->themeProvider().notifyListeners();
            QVERIFY2(waitUntil([&] { return m_dashboard->builds() > builds; }), at);
            QVERIFY2(field && field->hasFocus(), at);
            if (nested) {
                // The form stays under its question, with what it holds.
                QVERIFY2(onScreen(outer), at);
                QCOMPARE(outer->findChild<QPlainTextEdit *>("feedbackField")->toPlainText(), typed);
                continue;
            }
            typeMore(" at " + at);
            if (!question)
                QCOMPARE(static_cast<QPlainTextEdit *>(field.data())->toPlainText(), typed);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        if (answer)
            QCOMPARE(vantro_test::await(std::move(*answer)), false);
        if (nested) {
            QVERIFY(onScreen(outer));
            QTest::keyClick(outer.data(), Qt::Key_Escape);
            QVERIFY(waitUntil([&] { return !outer || !outer->isVisible(); }));
        }
    }

    // "View all" of the invoices appears only once the list has loaded: it
    // takes the focus back then, when the list comes after a rebuild.
    void focusWaitsForItsBlockToLoad()
    {
        delay::ScopedMode manual(delay::Mode::Manual);
        addInvoice("1", "12", "0", day(1));
        show(1280);
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        QVERIFY(waitUntil([this] { return find("viewAllInvoices"); }));
        QVERIFY(vantro_test::waitForLoadsToEnd());
        find("viewAllInvoices")->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([this] { return find("viewAllInvoices")->hasFocus(); }));

        m_providers->invoiceProvider().clearSession(); // the list is read anew
        m_service->setMode(ServiceDouble::Mode::Hold, "invoice");
        const int builds = m_dashboard->builds();
        m_providers->themeProvider().mode = 1;
        m_providers->themeProvider().notifyListeners();
        QVERIFY(waitUntil([&] { return m_dashboard->builds() > builds; }));
        QVERIFY(waitUntil([this] { return m_service->heldCount() > 0; }));
        QVERIFY(!find("viewAllInvoices"));
        QCOMPARE(QApplication::focusWidget(), find("dashboardScroll"));

        m_service->resetMode();
        m_service->releaseHeld();
        QVERIFY(waitUntil([this] {
            QWidget *viewAll = find("viewAllInvoices");
            return viewAll && viewAll->hasFocus();
        }));

        // A place the user chose while the list loads stays theirs.
        m_service->setMode(ServiceDouble::Mode::Hold, "invoice");
        m_providers->invoiceProvider().clearSession();
        const int again = m_dashboard->builds();
        m_providers->themeProvider().mode = 0;
        m_providers->themeProvider().notifyListeners();
        QVERIFY(waitUntil([&] { return m_dashboard->builds() > again; }));
        QVERIFY(waitUntil([this] { return m_service->heldCount() > 0; }));
        QWidget *tile = find("todayProfitTile");
        tile->setFocus(Qt::TabFocusReason);
        m_service->resetMode();
        m_service->releaseHeld();
        QVERIFY(waitUntil([this] { return find("viewAllInvoices"); }));
        QVERIFY(vantro_test::waitForLoadsToEnd());
        vantro_test::drainEvents(); // the queued hand-back, had there been one
        QCOMPARE(QApplication::focusWidget(), tile);
    }

    // The orders and notifications badges follow their holders while the
    // dashboard stands: a new order once the orders are read, a sale that
    // takes a product to its alert quantity, a purchase that lifts it again.
    void ordersAndNotificationBadgesFollowTheirHolders()
    {
        const auto addOrder = [this](const QString &id) {
            m_service->records["orders"].insert(id, {{"invoiceID", id},
                                                     {"genInvoiceID", "O-" + id},
                                                     {"store", QVariantMap{{"storeID", kStore}}}});
        };
        addOrder("o1");
        QVariantMap rice = vantro_test::productRow("p1", "c1", "Rice", "5", "2");
        rice["storeID"] = kStore; // alert quantity 1
        vantro_test::seedProduct(m_service, rice);
        show(1280);
        const auto badge = [this](const QString &name) { return find<QLabel>(name)->text(); };
        QVERIFY(waitUntil([&] { return badge("ordersBadge") == "1"; }));
        QVERIFY(vantro_test::waitForLoadsToEnd());
        QCOMPARE(badge("notificationsBadge"), QString("0"));
        const int builds = m_dashboard->builds();

        addOrder("o2");
        OrderProvider &orders = m_providers->orderProvider();
        vantro_test::await(orders.selectAllOrders(kStore));
        QVERIFY(waitUntil([&] { return badge("ordersBadge") == "2"; }));

        // A sale of 4 leaves 1, the alert quantity: the recorded sale lowers
        // the stored count, then the till writes the product back.
        ProductProvider &products = m_providers->productProvider();
        const ProductPtr sold = vantro_test::await(products.getProduct("p1", kStore));
        sold->itemsSelected = QStringLiteral("4");
        auto sale = std::make_shared<InvoiceSchema>();
        sale->storeID = kStore;
        sale->employeeID = kStore;
        sale->products.append(*sold);
        sale->amount = sale->totalPaid = StoredAmount(Money::fromInt(8));
        sale->balanceLeft = StoredAmount(Money());
        InvoiceProvider invoices;
        vantro_test::await(invoices.insert(sale));
        QCOMPARE(vantro_test::localProduct("p1").value("itemsLeft").toDouble(), 1.0);
        sold->itemsSelected = QStringLiteral("0");
        vantro_test::await(products.update(sold, products, QStringLiteral("pos")));
        QCOMPARE(sold->itemsLeft->toDouble(), 1.0);
        QVERIFY(waitUntil([&] { return badge("notificationsBadge") == "1"; }));

        // A purchase of 10 more, saved as the purchase form saves it.
        PurchaseProductSchema line =
            vantro_test::purchaseItem("p1", "1", "10", "1", "10", "2", "0");
        line.productName = QStringLiteral("Rice");
        PurchaseProvider purchase;
        QCOMPARE(vantro_test::await(purchase.insert(kStore, kStore, "s1", "INV-1", day(0), {line},
                                                    QString(), std::nullopt, QString())),
                 1);
        products.clearAllProducts();
        QVERIFY(waitUntil([&] { return badge("notificationsBadge") == "0"; }));
        QCOMPARE(m_dashboard->builds(), builds);
    }

    // Narrow, the page runs far below the window: Tab, walked round, brings
    // the most sold products into view whole at some stop (the stops jumped
    // from the tiles to the feedback link, past the table).
    void tabShowsTheMostSoldProducts()
    {
        for (int i = 0; i < 6; ++i) {
            const QString id = QString::number(i);
            addInvoice(id, "30", "10", day(i));
            m_service->records["invoice_products"].insert(
                id, {{"invoiceProductID", id},
                     {"invoiceID", id},
                     {"storeID", kStore},
                     {"productID", "p" + QString::number(i % 4)},
                     {"productName", QStringList{"Rice", "Beans", "Soap", "Milk"}.at(i % 4)},
                     {"costPrice", "4"},
                     {"sellingPrice", "6.5"},
                     {"tax", "0.5"},
                     {"itemsSelected", QString::number(2 + i)},
                     {"dateRecord", day(i)}});
        }
        show(600);
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        QVERIFY(waitUntil([this] { return find("itemsSold") && find("topCustomer"); }));
        QVERIFY(vantro_test::waitForLoadsToEnd());
        auto *scroll = find<QScrollArea>("dashboardScroll");
        QWidget *table = find("dashboardSoldProducts");
        QVERIFY(scroll && table);
        QVERIFY(scroll->widget()->height() > 2 * scroll->viewport()->height());
        QWidget *first = scroll->widget()->nextInFocusChain();
        while (!(first->focusPolicy() & Qt::TabFocus) || !first->isVisible())
            first = first->nextInFocusChain();
        first->setFocus(Qt::TabFocusReason);
        bool shown = false;
        QStringList stops;
        for (int press = 0; press < 60 && !shown; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            QVERIFY(QApplication::focusWidget());
            stops << QApplication::focusWidget()->accessibleName();
            const QRect at(table->mapTo(scroll->viewport(), QPoint(0, 0)), table->size());
            shown = scroll->viewport()->rect().contains(at);
        }
        QVERIFY2(shown, qPrintable(stops.join(", ")));
    }

    void settingsNeedTheStorePermission()
    {
        show(801);
        QTest::mouseClick(find<QToolButton>("settingsButton"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return m_routes == QStringList{"/store_edit_screen"}; }));
        settings::setValue(settings::kId, QStringLiteral("employee-without-rights"));
        QTest::mouseClick(find<QToolButton>("settingsButton"), Qt::LeftButton);
        QVERIFY(waitUntil([] { return !truthy_snackbar::lastMessages().isEmpty(); }));
        QCOMPARE(truthy_snackbar::lastMessages().last().text,
                 QString("You do not have permission to edit store"));
        QCOMPARE(m_routes.size(), 1);
    }

    // The slug is one path segment of the shop's address; the update notice
    // shows on desktops only in the wide greeting line, from updateCount 10.
    void greetingLinkAndUpdateNotice()
    {
        QList<QUrl> opened;
        url_launcher::setOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        store().storeSlug = "my shop?x=1/../#top";
        store().updateCount = 10;
        store().version = "2.4";
        show(801);
        QTest::mouseClick(find<QPushButton>("webStoreLink"), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toString(QUrl::FullyEncoded),
                 QString("https://shop.vantro.app/my%20shop%3Fx%3D1%2F..%2F%23top"));
        QCOMPARE(opened.first().host(), QString("shop.vantro.app"));
        QCOMPARE(find<QPushButton>("updateNotice")->text(), QString("New! Click to update: 2.4"));

        store().updateCount = 9;
        m_providers->storeProvider().notifyListeners();
        QVERIFY(waitUntil([this] { return find("updateNotice") == nullptr; }));
        store().updateCount = 10;
        store().storeSlug = "";
        m_host->resize(800, 900);
        QVERIFY(waitUntil([this] { return find("menuButton") != nullptr; }));
        QVERIFY(!find("updateNotice"));
        QVERIFY(!find("webStoreLink"));
        QVERIFY(!NameAndGreeting::webStoreUrl("..").isValid());

        // Narrow: the owner's name alone above the date; a store without one
        // leaves no empty line there.
        for (const QString owner : {"Ama Owusu", ""}) {
            store().owner = owner;
            const int builds = m_dashboard->builds();
            m_providers->storeProvider().notifyListeners();
            QVERIFY(waitUntil([&] { return m_dashboard->builds() > builds; }));
            auto *name = find<QLabel>("ownerName");
            QCOMPARE(name->isVisibleTo(m_host.get()), !owner.isEmpty());
            QCOMPARE(name->text(), owner);
            QVERIFY(!find("greeting"));
        }
    }

    void invoicePanelRowsAndDueChips_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::newRow("4 invoices") << 4 << 4;
        QTest::newRow("5 invoices") << 5 << 3;
    }
    void invoicePanelRowsAndDueChips()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        for (int i = 0; i < count; ++i)
            addInvoice(QString::number(i), "12", i == 0 ? "0.01" : "0.00", day(3));
        show(800);
        QVERIFY(waitUntil([this] { return !all("dueChip").isEmpty(); }));
        const QList<QLabel *> due = all<QLabel>("dueChip");
        QCOMPARE(due.size(), rows);
        QCOMPARE(due.at(0)->property("kind").toString(), QString("due"));
        QCOMPARE(due.at(0)->text(), QString("USD0.01"));
        QCOMPARE(due.at(1)->property("kind").toString(), QString("clear"));
        QVERIFY(all("invoiceNumber").isEmpty()); // narrow: no number column
        QCOMPARE(all<QLabel>("invoiceCustomer").first()->textFormat(), Qt::PlainText);
        QTest::mouseClick(find<QPushButton>("viewAllInvoices"), Qt::LeftButton);
        QCOMPARE(m_routes, QStringList{"/invoice"});
    }

    void feedbackIsSentFromTwentyCharacters()
    {
        addInvoice("1", "12", "0", day(1));
        show(1201);
        // The feedback link looks as the invoices' "View all" does.
        QVERIFY(waitUntil([this] { return find("viewAllInvoices"); }));
        auto *link = find<QPushButton>("sendFeedback");
        auto *viewAll = find<QPushButton>("viewAllInvoices");
        QCOMPARE(link->property("control"), viewAll->property("control"));
        QCOMPARE(link->font(), viewAll->font());
        QVERIFY(link->font().underline());
        QTest::mouseClick(find<QPushButton>("sendFeedback"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return m_host->findChild<Feedback *>() != nullptr; }));
        Feedback *dialog = m_host->findChild<Feedback *>();
        QVERIFY(dialog);
        auto *field = dialog->findChild<QPlainTextEdit *>("feedbackField");
        auto *submit = dialog->findChild<QPushButton *>("submitFeedback");
        field->setPlainText(QString(19, 'a'));
        QTest::mouseClick(submit, Qt::LeftButton);
        QCOMPARE(dialog->findChild<QLabel *>("feedbackError")->text(),
                 QString("feedback is too short"));
        QVERIFY(m_service->requestsTo("feedback").isEmpty());

        // Closed by its cross, by Escape, or sent: a closed dialog sends nothing.
        auto *close = dialog->findChild<QPushButton *>("dialogClose");
        QVERIFY(close && close->isVisible());
        QCOMPARE(close->accessibleName(), QString("Close"));
        const auto reopen = [&] {
            QTest::mouseClick(find<QPushButton>("sendFeedback"), Qt::LeftButton);
            QVERIFY(waitUntil([this] { return m_host->findChild<Feedback *>() != nullptr; }));
            dialog = m_host->findChild<Feedback *>();
            field = dialog->findChild<QPlainTextEdit *>("feedbackField");
            submit = dialog->findChild<QPushButton *>("submitFeedback");
            close = dialog->findChild<QPushButton *>("dialogClose");
            QVERIFY(field->toPlainText().isEmpty());
        };
        for (const bool escape : {false, true}) {
            QPointer<Feedback> closing(dialog);
            field->setPlainText(QString(25, 'c'));
            if (escape)
                QTest::keyClick(field, Qt::Key_Escape);
            else
                QTest::mouseClick(close, Qt::LeftButton);
            QVERIFY(waitUntil([&] { return !closing; }));
            QVERIFY(m_service->requestsTo("feedback").isEmpty());
            reopen();
        }
        QVERIFY(truthy_snackbar::lastMessages().isEmpty());

        // Unreachable: the dialog stays with its text, and closes again.
        m_service->setMode(ServiceDouble::Mode::Refuse, "feedback");
        field->setPlainText(QString(20, 'b'));
        QTest::mouseClick(submit, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !dialog->isSending(); }));
        QCOMPARE(submit->text(), QString("Submit feedback"));
        QVERIFY(dialog->isVisible());
        QVERIFY(truthy_snackbar::lastMessages().isEmpty());
        QPointer<Feedback> closing(dialog);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !closing; }));
        reopen();

        // Closed (by its cross, by Escape) while the send is on its way: the
        // owner is not held there (the send may wait on the network); the
        // message goes once, and how it ended shows over the window.
        for (const bool refused : {false, true}) {
            m_service->setMode(ServiceDouble::Mode::Hold, "feedback");
            const qsizetype before = m_service->requestsTo("feedback").size();
            QPointer<Feedback> guard(dialog);
            field->setPlainText(QString(20, refused ? 'r' : 'b'));
            QTest::mouseClick(submit, Qt::LeftButton);
            QVERIFY(waitUntil([this] { return m_service->heldCount() == 1; }));
            QVERIFY(dialog->isSending());
            QCOMPARE(submit->text(), QString("Sending..."));
            QVERIFY(!submit->isEnabled());
            QVERIFY(close->isEnabled());
            if (refused)
                QTest::keyClick(field, Qt::Key_Escape);
            else
                QTest::mouseClick(close, Qt::LeftButton);
            QVERIFY(waitUntil([&] { return !guard; }));
            const qsizetype shown = truthy_snackbar::lastMessages().size();
            m_service->resetMode();
            if (refused)
                m_service->on("POST", "feedback",
                              [](ServiceDouble &, const ServiceDouble::Request &,
                                 const QStringList &) { return ServiceDouble::refused(); });
            QCOMPARE(m_service->releaseHeld(), 1);
            QVERIFY(waitUntil([&] { return truthy_snackbar::lastMessages().size() > shown; }));
            QCOMPARE(truthy_snackbar::lastMessages().last().text,
                     refused ? QString("Feedback could not be sent")
                             : QString("Feedback sent successfully"));
            const auto sent = m_service->requestsTo("feedback");
            QCOMPARE(sent.size(), before + 1);
            QCOMPARE(sent.last().form.value("message").toString(),
                     QString(20, refused ? 'r' : 'b'));
            if (!refused)
                reopen();
        }
    }
};

VANTRO_TEST_MAIN(TestDashboard)
#include "test_dashboard.moc"
