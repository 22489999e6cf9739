#include "views/home/screen/dashboard.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/statistic_provider.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "views/components/dasboard_invoice.h"
#include "views/components/dashboard.h"
#include "views/components/dashboard_first_row.h"
#include "views/components/dashboard_kit.h"
#include "views/components/dashboard_sold_products.h"
#include "views/components/sales_bar_chart.h"
#include "views/components/side_bar_drawer.h"
#include "views/home/feedback.h"
#include "widget/asset_image.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"
#include "widget/my_circular_progress_indicator.h"
#include "widget/scaling_view.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace dashboard_kit;

// ---- DashboardThirdColumn ------------------------------------------------------

DashboardThirdColumn::DashboardThirdColumn(Providers &providers, bool wideMargin, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
{
    setObjectName(QStringLiteral("dashboardThirdColumn"));
    const ThemeData &theme = providers.themeProvider().getTheme();
    const QColor text = theme_style::pageTextColor(theme);
    auto *column = new QVBoxLayout(this);
    // Narrow, the column stands in the main column, which insets it already.
    if (wideMargin)
        column->setContentsMargins(24, 24, Dashboard::kPageInset, 0);
    else
        column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(0);

    auto *ring = new MyCircularProgressIndicator;
    column->addWidget(ring);
    auto *customers = new QWidget;
    customers->setObjectName(QStringLiteral("topCustomers"));
    customers->hide();
    column->addWidget(customers);
    const auto store = providers.storeProvider().fetchCacheStore();
    whenReady(
        customers, providers.statisticProvider().getTopCustomers(),
        [customers, ring, store, text, &providers](const QList<CustomerSchema> &list) {
            delete ring;
            customers->setFixedHeight(120 * int(list.size()));
            auto *lines = new QVBoxLayout(customers);
            lines->setContentsMargins(0, 16, 0, 0);
            if (!list.isEmpty()) {
                // A stop of its own, as the most sold products: no stop
                // stands near it, and Tab passed it by unseen.
                focus_into_view::readingPanel(customers,
                                              QStringLiteral("Top 5 Customers (30 days)"), 4);
                QLabel *title =
                    plainLabel(QStringLiteral("Top 5 Customers (30 days)"), customers, 0, 700);
                title->setStyleSheet(QStringLiteral("color: %1;").arg(theme_style::css(text)));
                // Clear of the focus ring just inside the panel's edge.
                title->setContentsMargins(8, 0, 0, 0);
                lines->addWidget(title);
                lines->addSpacing(8);
            }
            for (const CustomerSchema &customer : list)
                lines->addWidget(new TopCustomer(providers, *store, customer));
            lines->addStretch(1);
            customers->show();
        },
        "top customers", [held = QPointer<QWidget>(ring)] { delete held.data(); });

    // The help card is a card of the page: white in light mode, grey 850 in dark.
    auto *help = new QFrame;
    help->setObjectName(QStringLiteral("helpCard"));
    theme_style::setBackground(help, theme_style::color(theme, theme_style::Role::Card));
    auto *card = new QVBoxLayout(help);
    card->setContentsMargins(16, 16, 16, 16);
    auto *picture = new QLabel;
    picture->setFixedHeight(200);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(QPixmap::fromImage(
        asset_image::load(QStringLiteral(":/assets/images/feedback.webp"), "webp")
            .scaledToHeight(200, Qt::SmoothTransformation)));
    card->addWidget(picture);
    const QString ink = QStringLiteral("color: %1;").arg(theme_style::css(text));
    QLabel *need = plainLabel(QStringLiteral("Need help?"), help, 20, 700);
    need->setStyleSheet(ink);
    card->addWidget(need);
    QLabel *issue = plainLabel(QStringLiteral("Do you have any issue while using Vantro?"), help);
    issue->setStyleSheet(ink);
    issue->setWordWrap(true);
    card->addWidget(issue);
    auto *send = new QPushButton(QStringLiteral("Send us your feedback"));
    send->setObjectName(QStringLiteral("sendFeedback"));
    send->setAccessibleName(send->text());
    controls::setLink(send);
    connect(send, &QPushButton::clicked, this, &DashboardThirdColumn::openFeedback);
    card->addWidget(send, 0, Qt::AlignLeft);
    column->addSpacing(16);
    column->addWidget(help);
    column->addStretch(1);
}

void DashboardThirdColumn::openFeedback()
{
    Feedback::openOver(m_providers, this);
}

// ---- Dashboard ---------------------------------------------------------------

Dashboard::Dashboard(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
    , m_scroll(new QScrollArea(this))
    , m_messageCount(new MessageCount(providers, this))
{
    setObjectName(QStringLiteral("dashboard"));
    m_messageCount->hide();
    m_scroll->setObjectName(QStringLiteral("dashboardScroll"));
    focus_into_view::follow(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    connect(&Loads::instance(), &Loads::applied, this, &Dashboard::blockLoaded);
    m_resizeSettled.setSingleShot(true);
    m_resizeSettled.setInterval(150);
    connect(&m_resizeSettled, &QTimer::timeout, this, [this] {
        if (windowWidth(this) != m_builtWidth)
            build();
        else if (m_page) {
            // The same band: the page, and the tiles of its wide strip, take
            // the width the window now gives (it was shown before its layout).
            m_page->setFixedWidth(m_scroll->viewport()->width());
            for (auto *strip : m_page->findChildren<QScrollArea *>(QStringLiteral("tileStrip")))
                fitTiles(strip, m_builtWidth);
        }
    });
    watch(providers.storeProvider());
    watch(providers.themeProvider());
}

void Dashboard::openDrawer()
{
    new SideBarDrawer(m_providers, m_changeRoute, this);
}

void Dashboard::refresh()
{
    build();
}

void Dashboard::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    build();
}

void Dashboard::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    if (m_builds > 0)
        m_resizeSettled.start();
}

QWidget *Dashboard::tileStrip(const QList<QWidget *> &tiles, int width, int inset)
{
    if (width < kNarrowBelow) {
        // Narrow: two tiles share a row across the page; no sideways scrolling.
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("tileStrip"));
        row->setFixedHeight(100);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(inset, 5, inset, 5);
        layout->setSpacing(kTileGap);
        for (QWidget *tile : tiles) {
            tile->setMinimumWidth(0);
            layout->addWidget(tile, 1);
        }
        return row;
    }
    auto *strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("tileStrip"));
    focus_into_view::follow(strip, 16, 0);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFixedHeight(100);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(inset, 5, inset, 5);
    layout->setSpacing(kTileGap);
    for (QWidget *tile : tiles)
        layout->addWidget(tile);
    layout->addStretch(1);
    strip->setWidget(row);
    strip->setWidgetResizable(true);
    fitTiles(strip, width);
    return strip;
}

void Dashboard::fitTiles(QScrollArea *strip, int width)
{
    // 200 wide; a page a little short of room narrows them (to kNarrowestTile)
    // rather than lose height to a sideways scroll bar.
    QLayout *layout = strip->widget()->layout();
    QList<QWidget *> tiles;
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget *tile = layout->itemAt(i)->widget())
            tiles << tile;
    }
    const int count = int(qMax(qsizetype(1), tiles.size()));
    const QMargins insets = layout->contentsMargins();
    const int room = m_scroll->viewport()->width() - insets.left() - insets.right() -
                     (count - 1) * layout->spacing();
    const int tileWidth = qBound(kNarrowestTile, room / count, DashboardTile::tileWidth(width));
    for (QWidget *tile : tiles)
        tile->setFixedWidth(tileWidth);
}

void Dashboard::build()
{
    const int w = windowWidth(this);
    const bool narrow = w < kNarrowBelow;
    m_builtWidth = w;
    ++m_builds;
    Providers &p = m_providers;
    const ThemeData &theme = p.themeProvider().getTheme();

    // The badge and its poll stay; everything else is made anew. The control
    // that holds the keyboard focus (or gets it back when a dialog over the
    // window closes) is found again on the new page.
    FocusPlace focus = focusPlace();
    if (focus.index < 0 && focusWaits())
        focus = m_waitedFocus; // its block did not load before this build
    m_waitedFocus = {};
    m_messageCount->setParent(this);
    m_messageCount->hide();

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("dashboardPage"));
    theme_style::setBackground(page, theme_style::pageColor(theme));
    page->setFixedSize(qMax(1, m_scroll->viewport()->width()),
                       narrow ? kNarrowPageHeight : kWidePageHeight);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new DashboardFirstRow(
        p, m_changeRoute, m_messageCount, [this] { openDrawer(); }, narrow));

    QList<QWidget *> top{new POSDashboard(p, m_changeRoute),
                         new TodayProfitDashboard(p, m_changeRoute)};
    if (!narrow)
        top << new TotalSalesDashboard(p, m_changeRoute) << new ProductInCartDashboard(p)
            << new StoreVisitsDashboard(p);
    // Inset as the main column's blocks below it, off the side bar and the window's edge.
    column->addWidget(tileStrip(top, w, kPageInset));

    auto *area = new QHBoxLayout;
    area->setSpacing(0);
    column->addLayout(area, 1);
    auto *main = new QWidget;
    main->setObjectName(QStringLiteral("mainColumn"));
    auto *mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(kPageInset, 8, kPageInset, 0);
    mainColumn->setSpacing(16);
    area->addWidget(main, 4);

    // The charts: a ring until each series arrives.
    QBoxLayout *charts = w > kChartsSideBySideAbove ? static_cast<QBoxLayout *>(new QHBoxLayout)
                                                    : static_cast<QBoxLayout *>(new QVBoxLayout);
    charts->setObjectName(w > kChartsSideBySideAbove ? QStringLiteral("chartsSideBySide")
                                                     : QStringLiteral("chartsStacked"));
    for (int which = 0; which < 2; ++which) {
        auto *place = new QWidget;
        place->setObjectName(which == 0 ? QStringLiteral("profitChartPlace")
                                        : QStringLiteral("salesChartPlace"));
        place->setMinimumHeight(351);
        auto *box = new QVBoxLayout(place);
        box->setContentsMargins(0, 0, 0, 0);
        auto *ring = new MyCircularProgressIndicator;
        box->addWidget(ring);
        charts->addWidget(place, 1);
        ThemeProvider &themeProvider = p.themeProvider();
        // A chart that cannot be drawn (an amount beyond what money holds)
        // shows "-", as a tile does, not a ring that turns for ever.
        const auto failed = [box, held = QPointer<QWidget>(ring),
                             text = theme_style::pageTextColor(theme)] {
            delete held.data();
            QLabel *none = plainLabel(QStringLiteral("-"), nullptr, 16, 600);
            none->setStyleSheet(QStringLiteral("color: %1;").arg(theme_style::css(text)));
            box->addWidget(none, 0, Qt::AlignCenter);
        };
        if (which == 0)
            whenReady(
                place, p.statisticProvider().getLastFiveDaysProfit(),
                [box, ring, &themeProvider](const QList<ProfitChartSchema> &bars) {
                    delete ring;
                    box->addWidget(new ProfitBarChart(themeProvider, bars));
                },
                "profit bars", failed);
        else
            whenReady(
                place, p.statisticProvider().getLastFiveDaysTotalSales(),
                [box, ring, &themeProvider](const QList<SalesChartSchema> &bars) {
                    delete ring;
                    box->addWidget(new SalesBarChart(themeProvider, bars));
                },
                "sales bars", failed);
    }
    mainColumn->addLayout(charts);
    mainColumn->addWidget(new DashboardInvoice(p, m_changeRoute, !narrow));
    if (narrow) {
        mainColumn->addWidget(tileStrip(
            {new ProductCountDashboard(p, m_changeRoute), new ProductInCartDashboard(p)}, w));
        mainColumn->addWidget(
            tileStrip({new TotalSalesDashboard(p, m_changeRoute), new StoreVisitsDashboard(p)}, w));
    }
    mainColumn->addWidget(new DashboardSoldProducts(p, !narrow));
    if (narrow)
        mainColumn->addWidget(new DashboardThirdColumn(p, false), 1);
    else
        mainColumn->addStretch(1);
    if (w > kThirdColumnAbove)
        area->addWidget(new DashboardThirdColumn(p, true), 2);

    m_scroll->setWidget(page); // deletes the page of the previous build
    m_page = page;
    restoreFocus(focus);
}

namespace {

// The page's controls of that name that Tab can reach, in the page's order.
QList<QWidget *> reachableNamed(QWidget *page, const QString &name)
{
    QList<QWidget *> found;
    if (name.isEmpty())
        return found;
    for (QWidget *w : page->findChildren<QWidget *>(name)) {
        if (scaling_view::isStop(w, page))
            found << w;
    }
    return found;
}

} // namespace

Dashboard::FocusPlace Dashboard::focusPlace() const
{
    QWidget *focus = window()->focusWidget();
    if (!m_page || !m_page->isAncestorOf(focus))
        return {};
    const QString name = focus->objectName();
    return {name, qMax(0, int(reachableNamed(m_page, name).indexOf(focus)))};
}

void Dashboard::restoreFocus(const FocusPlace &place)
{
    if (place.index < 0)
        return;
    // The same control on the new page: the one of that name at the same
    // place among its namesakes, else the first. A control the new page
    // lacks (this width does not show it, or its block is still loading)
    // leaves the focus on the page's scroll area, so that Tab goes on from
    // the dashboard rather than from the top of the window; the control
    // takes it once its block has loaded.
    const QList<QWidget *> found = reachableNamed(m_page, place.name);
    if (found.isEmpty())
        m_waitedFocus = place;
    QWidget *target = found.isEmpty() ? m_scroll : found.value(place.index, found.first());
    target->setFocus(Qt::OtherFocusReason);
}

bool Dashboard::focusWaits() const
{
    if (m_waitedFocus.index < 0)
        return false;
    QWidget *focus = window()->focusWidget();
    return !focus || focus == m_scroll;
}

void Dashboard::blockLoaded(QObject *block)
{
    if (m_waitedFocus.index < 0 || !m_page || !m_page->isAncestorOf(qobject_cast<QWidget *>(block)))
        return;
    // The block's new controls are shown once the events queued with them
    // have run.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_page || !focusWaits()) {
                m_waitedFocus = {}; // the user has chosen another place
                return;
            }
            const QList<QWidget *> found = reachableNamed(m_page, m_waitedFocus.name);
            if (found.isEmpty())
                return; // another block holds it
            QWidget *target = found.value(m_waitedFocus.index, found.first());
            m_waitedFocus = {};
            target->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}
