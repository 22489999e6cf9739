/*
 * A product search screen: typing three or more characters starts an asynchronous search against
 * the cached store's products, and the answer fills a one-column grid of point-of-sale cells. The
 * body is a stack that shows the progress ring until the first answer arrives, then the grid from
 * then on. Each search takes a sequence number from m_latest, so only the newest request may
 * replace the model; answers from older, slower requests are dropped. Theme changes restyle the
 * back arrow, page background and ring through applyTheme.
 */
#include "views/pos/screen/pos_search_screen.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "views/components/record_grid_view.h"
#include "views/pos/item/product_item.h"
#include "views/pos/screen/pos_screen.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/my_circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

POSSearchScreen::POSSearchScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
    , m_back(new QToolButton(this))
    , m_field(new QLineEdit(this))
    , m_body(new QStackedWidget(this))
    , m_ring(new MyCircularProgressIndicator(m_body))
    , m_grid(new RecordGridView(m_body))
    , m_model(new RecordListModel<ProductSchema>(
          [](const ProductSchema &p) { return p.productID.value_or(QString()); }, this))
{
    setObjectName(QStringLiteral("posSearchScreen"));
    m_back->setObjectName(QStringLiteral("backButton"));
    controls::setIconKind(m_back, QIcon(), QStringLiteral("Back"));
    connect(m_back, &QToolButton::clicked, this,
            [this] { m_changeRoute(QStringLiteral("/pos"), {}); });
    m_field->setObjectName(QStringLiteral("posSearchField"));
    controls::setField(m_field);
    m_field->setAccessibleName(QStringLiteral("Search"));
    m_field->setPlaceholderText(QStringLiteral("Search by product name..."));
    m_field->setFrame(false);
    // The cursor lands in the field on first show, so typing can start at once.
    controls::focusWhenFirstShown(m_field);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Two characters or fewer keep the last answer on screen.
        if (text.size() >= kMinimumLength)
            fireAndForget(search(text), "searching products");
    });

    m_grid->setObjectName(QStringLiteral("posSearchGrid"));
    m_grid->setAccessibleName(QStringLiteral("Products"));
    GridRule rule = pos::tabGridRule();
    // The tabs' spacing and cell height are kept, but every width gets one column.
    rule.columns = WidthTable::constant(1);
    m_grid->setRule(rule);
    m_grid->setModel(m_model);
    // The card factory captures the providers by reference and a copy of the route, not this.
    Providers &shared = m_providers;
    ChangeRoute route = m_changeRoute;
    m_grid->setCardWidgets(
        [&shared, route](QWidget *parent) -> QWidget * {
            // Unlike the tab and cart cells, which get empty arguments here, these cells are given
            // the route.
            return new pos::ProductItem(shared, 0, 1, route, parent);
        },
        [this](QWidget *card, const QModelIndex &index) {
            static_cast<pos::ProductItem *>(card)->setProduct(m_model->record(index));
        });
    // The ring is added first, so the stack shows it until search switches to the grid.
    m_body->addWidget(m_ring);
    m_body->addWidget(m_grid);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_field, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(16);
    column->addLayout(bar);
    column->addWidget(m_body, 1);
    connect(&m_providers.themeProvider(), &ChangeNotifier::changed, this,
            &POSSearchScreen::applyTheme);
    applyTheme();
}

QCoro::Task<> POSSearchScreen::search(QString text)
{
    QPointer<POSSearchScreen> self(this);
    // For example, typing "app" then "appl" starts searches 1 and 2; if search 1 answers after
    // search 2, mine is 1 while m_latest is 2, and that answer is dropped.
    const quint64 mine = ++m_latest;
    ProductProvider &holder = m_providers.productProvider();
    const auto store = m_providers.storeProvider().fetchCacheStore();
    // With no cached store, the search is sent with an empty store ID.
    const QString storeID = store ? store->storeID.value_or(QString()) : QString();
    // The text and store ID are captured by value, since they must outlive this frame while the
    // request is pending.
    const auto send = [&holder, storeID, text] { return holder.search(storeID, text); };
    auto request = guardedRequest("searching products", send);
    const auto answer = co_await request;
    // An earlier search that answers late is not shown.
    if (!self || !answer || mine != m_latest)
        co_return;
    m_model->setRecords(*answer, true);
    // Once set, this stays true; later searches never bring the ring back.
    m_answered = true;
    m_body->setCurrentWidget(m_grid);
}

void POSSearchScreen::applyTheme()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    m_back->setIcon(app_icons::icon(app_icons::Role::ArrowBack,
                                    theme.dark ? theme.iconColor : theme.primaryIconColor));
    theme_style::setBackground(this, theme_style::pageColor(theme));
    m_ring->setColor(theme.primaryColor);
}
