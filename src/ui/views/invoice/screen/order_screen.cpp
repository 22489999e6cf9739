#include "views/invoice/screen/order_screen.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/errors.h"
#include "helper/fire_and_forget.h"
#include "views/components/record_grid_view.h"
#include "views/components/title_bar.h"
#include "views/invoice/item/order_item.h"
#include "widget/controls.h"
#include "widget/my_circular_progress_indicator.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kCellHeight = 80;
constexpr int kSpacing = 16;
} // namespace

OrderScreen::OrderScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
{
    setObjectName(QStringLiteral("orderScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBar = new TitleBar(
        QStringLiteral("Customer Orders"), [this] { m_changeRoute(QStringLiteral("/"), {}); },
        this);
    // The grid's inset is the room between the title bar and the first card,
    // as on the other lists.
    QMargins barMargins = m_titleBar->layout()->contentsMargins();
    barMargins.setBottom(0);
    m_titleBar->layout()->setContentsMargins(barMargins);
    column->addWidget(m_titleBar);

    m_body = new QStackedWidget(this);
    m_ring = new MyCircularProgressIndicator(m_body);
    m_ring->setObjectName(QStringLiteral("ordersLoading"));
    m_ring->setAccessibleName(QStringLiteral("Loading"));
    m_empty = new QLabel(QStringLiteral("Empty Order list"), m_body);
    m_empty->setObjectName(QStringLiteral("emptyOrders"));
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_empty->setMargin(controls::kTitleGap);
    theme_style::setFont(m_empty, 22);

    m_model = new RecordListModel<InvoiceSchema>(
        [](const InvoiceSchema &order) { return order.invoiceID.value_or(QString()); }, this);
    m_model->setTextOf([](const InvoiceSchema &order) {
        return order.customer ? order.customer->name.value_or(QString()) : QString();
    });
    m_grid = new RecordGridView(m_body);
    m_grid->setObjectName(QStringLiteral("orderGrid"));
    m_grid->setAccessibleName(QStringLiteral("Customer Orders"));
    m_grid->setRule(GridRule(grid_columns::records(), WidthTable::constant(kSpacing),
                             WidthTable::constant(kCellHeight), controls::kTitleGap));
    const ThemeProvider &theme = m_providers.themeProvider();
    m_grid->setCardWidgets(
        [&theme, this](QWidget *parent) { return new OrderItem(theme, m_changeRoute, parent); },
        [this](QWidget *card, const QModelIndex &index) {
            static_cast<OrderItem *>(card)->bind(m_model->record(index),
                                                 m_providers.storeProvider().fetchCacheStore());
        });
    m_grid->setModel(m_model);

    m_body->addWidget(m_ring);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_grid);
    column->addWidget(m_body, 1);

    watch(m_providers.themeProvider());
    refresh();
}

void OrderScreen::refresh()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    theme_style::setBackground(this, theme_style::pageColor(theme));
    // The cards lie on the page (a view fills with Base).
    QPalette ground = m_grid->palette();
    ground.setColor(QPalette::Base, theme_style::pageColor(theme));
    m_grid->setPalette(ground);
    theme_style::setBackground(m_grid->viewport(), theme_style::pageColor(theme));
    m_titleBar->applyTheme(theme);
    m_empty->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme_style::pageTextColor(theme).name()));
    m_ring->setColor(theme.primaryColor);
    for (QWidget *card : m_grid->cards())
        static_cast<OrderItem *>(card)->applyTheme();
}

void OrderScreen::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    if (!event->spontaneous())
        reload();
}

void OrderScreen::reload()
{
    fireAndForget(load(), "order list");
}

void OrderScreen::setState(State state, const QString &failure)
{
    m_state = state;
    switch (state) {
    case State::Loading:
        m_body->setCurrentWidget(m_ring);
        break;
    case State::Failed:
        // A ring would turn on for ever: the failure stays in the list's
        // place until the next read.
        m_empty->setText(failure);
        m_body->setCurrentWidget(m_empty);
        break;
    case State::Empty:
        m_empty->setText(QStringLiteral("Empty Order list"));
        m_body->setCurrentWidget(m_empty);
        break;
    case State::Listed:
        m_body->setCurrentWidget(m_grid);
        break;
    }
}

QCoro::Task<OrderScreen::Answer> OrderScreen::fetch(OrderProvider *orders, QString storeID)
{
    Answer answer;
    try {
        answer.orders = co_await orders->selectAllOrders(storeID);
    } catch (const VantroError &e) {
        answer.error = e.message();
    }
    co_return answer;
}

QCoro::Task<> OrderScreen::load()
{
    QPointer<OrderScreen> self(this);
    const quint64 generation = ++m_generation;
    setState(State::Loading);
    OrderProvider *orders = &m_providers.orderProvider();
    const QString storeID =
        m_providers.storeProvider().fetchCacheStore()->storeID.value_or(QString());
    const auto send = [orders, storeID] { return fetch(orders, storeID); };
    auto request = guardedRequest("reading the orders", send);
    const std::optional<Answer> answer = co_await request;
    if (!self || generation != m_generation)
        co_return; // closed, or a later read is on its way
    if (!answer) {
        setState(State::Failed, QStringLiteral("An error occurred")); // its message shown
        co_return;
    }
    if (answer->error) {
        setState(State::Failed, *answer->error);
        showMessage(*answer->error, false);
        co_return;
    }
    m_model->setRecords(answer->orders, true);
    setState(answer->orders.isEmpty() ? State::Empty : State::Listed);
}
