#include "views/products/screen/product_search_screen.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "views/components/record_grid_view.h"
#include "views/components/title_bar.h"
#include "views/products/item/product_item.h"
#include "views/products/screen/product_screen.h"
#include "widget/controls.h"
#include "widget/my_circular_progress_indicator.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

ProductSearchScreen::ProductSearchScreen(Providers &providers, ChangeRoute changeRoute,
                                         QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
    , m_titleBar(new TitleBar(
          QStringLiteral("Search Products"),
          [this] { m_changeRoute(QStringLiteral("/product"), {}); }, this))
    , m_field(new QLineEdit(this))
    , m_body(new QStackedWidget(this))
    , m_ring(new MyCircularProgressIndicator(m_body))
    , m_grid(new RecordGridView(m_body))
    , m_model(new RecordListModel<ProductSchema>(
          [](const ProductSchema &p) { return p.productID.value_or(QString()); }, this))
{
    setObjectName(QStringLiteral("productSearchScreen"));
    m_field->setObjectName(QStringLiteral("productSearchField"));
    controls::setField(m_field);
    m_field->setAccessibleName(QStringLiteral("Search"));
    m_field->setPlaceholderText(QStringLiteral("Search by product name..."));
    controls::focusWhenFirstShown(m_field);
    m_field->setFixedWidth(350);
    // 16 pixels from the field's edge to the text, which keeps the field's height.
    m_field->setTextMargins(4, 0, 4, 0);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Two characters or fewer keep the last answer on screen.
        if (text.size() >= kMinimumLength)
            fireAndForget(search(text), "searching products");
    });

    m_model->setTextOf([](const ProductSchema &p) { return p.productName.value_or(QString()); });
    m_grid->setObjectName(QStringLiteral("productSearchGrid"));
    m_grid->setAccessibleName(QStringLiteral("Products"));
    m_grid->setRule(products::productGridRule(5));
    m_grid->setModel(m_model);
    Providers &shared = m_providers;
    ChangeRoute route = m_changeRoute;
    // Only the cards in view are built: an answer may hold thousands.
    m_grid->setCardWidgets(
        [&shared, route](QWidget *parent) -> QWidget * {
            return new products::ProductItem(shared, route, parent);
        },
        [this](QWidget *card, const QModelIndex &index) {
            static_cast<products::ProductItem *>(card)->setProduct(m_model->record(index));
        });
    m_body->addWidget(m_ring);
    m_body->addWidget(m_grid);

    // The title bar leads back to the products on every width: the search
    // is a page of the catalogue, not an entry of the side bar.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(24, 0, 24, 24);
    content->setSpacing(16);
    content->addWidget(m_field);
    content->addWidget(m_body, 1);
    column->addLayout(content, 1);
    connect(&m_providers.themeProvider(), &ChangeNotifier::changed, this,
            &ProductSearchScreen::applyTheme);
    applyTheme();
}

void ProductSearchScreen::applyTheme()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    m_titleBar->applyTheme(theme);
    theme_style::setBackground(this, theme_style::pageColor(theme));
    m_ring->setColor(theme.primaryColor);
}

QCoro::Task<> ProductSearchScreen::search(QString text)
{
    QPointer<ProductSearchScreen> self(this);
    const quint64 mine = ++m_latest;
    ProductProvider &holder = m_providers.productProvider();
    const auto store = m_providers.storeProvider().fetchCacheStore();
    const QString storeID = store ? store->storeID.value_or(QString()) : QString();
    const auto send = [&holder, storeID, text] { return holder.search(storeID, text); };
    auto request = guardedRequest("searching products", send);
    const auto answer = co_await request;
    // An earlier search that answers late is not shown.
    if (!self || !answer || mine != m_latest)
        co_return;
    m_model->setRecords(*answer, true);
    m_answered = true;
    m_body->setCurrentWidget(m_grid);
}
