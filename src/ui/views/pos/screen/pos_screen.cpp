#include "views/pos/screen/pos_screen.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "views/components/category_tabs.h"
#include "views/components/record_grid_view.h"
#include "views/pos/item/product_item.h"
#include "views/pos/item/product_sell_button.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/my_circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

constexpr int kCellSpacing = 16;

GridRule cellRule(WidthTable columns)
{
    GridRule rule;
    rule.columns = std::move(columns);
    rule.spacing = WidthTable::constant(kCellSpacing);
    rule.cellHeight = WidthTable::constant(ProductItem::kHeight);
    return rule;
}

QString idOf(const ProductSchema &p)
{
    return p.productID.value_or(QString());
}

QToolButton *titleButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    controls::setIconKind(button, QIcon(), caption);
    return button;
}

QLabel *posTitle(int pixelSize, QWidget *parent)
{
    auto *title = new QLabel(QStringLiteral("POS"), parent);
    title->setObjectName(QStringLiteral("screenTitle"));
    title->setTextFormat(Qt::PlainText);
    theme_style::setFont(title, pixelSize, 600);
    return title;
}

// The cart sheet's state as a screen reader hears it on the grip.
QString sheetState(bool open)
{
    return open ? QStringLiteral("open") : QStringLiteral("closed");
}

} // namespace

GridRule tabGridRule()
{
    return cellRule(grid_columns::records());
}

GridRule cartGridRule()
{
    return cellRule(grid_columns::recordsThreeAt801());
}

// --- category tab ---

TabViewList::TabViewList(Providers &providers, QString categoryID, QWidget *parent)
    : CategoryProductTab(
          providers, std::move(categoryID),
          {QStringLiteral("posProductTab"), QStringLiteral("posProductGrid"), tabGridRule()},
          [&providers](QWidget *parent) -> QWidget * {
              return new ProductItem(providers, 0, {}, {}, parent);
          },
          [](QWidget *cell, const ProductPtr &product) {
              static_cast<ProductItem *>(cell)->setProduct(product);
          },
          parent)
{
    // The cart sheet begins where the grid ends: no row is cut there.
    grid()->setWholeRows(true);
    // A card shown in part shows its name, never half a price or stepper.
    grid()->setPeekLimit(ProductItem::kNameBand);
    // The cards' steppers and prices take the focus, each showing it; the
    // grid itself would be a stop that shows nothing.
    grid()->setFocusPolicy(Qt::NoFocus);
}

// --- cart panel ---

SlidingPanel::SlidingPanel(Providers &providers, QWidget *parent)
    : QFrame(parent)
    , m_providers(providers)
    , m_handle(titleButton(QStringLiteral("cartPanelHandle"), QStringLiteral("Cart"), this))
    , m_grid(new RecordGridView(this))
    , m_model(new RecordListModel<ProductSchema>(idOf, this))
{
    setObjectName(QStringLiteral("cartPanel"));
    // A grip drawn on the panel's own colour, not one of the title's buttons.
    m_handle->setProperty("control", QStringLiteral("handle"));
    m_handle->setProperty("themedSheet", false);
    m_handle->setFixedHeight(kHandleHeight);
    m_handle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The grip fits the row inside the focus ring, drawn at the size it shows.
    m_handle->setIconSize(QSize(kGripSize, kGripSize));
    m_handle->installEventFilter(this);
    connect(m_handle, &QToolButton::clicked, this, [this] { setOpen(!m_open); });
    // A screen reader hears whether the sheet is open, and each change.
    m_handle->setAccessibleDescription(sheetState(m_open));

    m_grid->setObjectName(QStringLiteral("cartGrid"));
    // The panel's own colour shows between the cells.
    m_grid->setFrameShape(QFrame::NoFrame);
    // (Not by a style sheet: the cells' fields would then take the
    // application's palette instead of the theme's.)
    m_grid->setAutoFillBackground(false);
    m_grid->viewport()->setAutoFillBackground(false);
    m_grid->setAccessibleName(QStringLiteral("Cart"));
    // As the product grid: the cards' controls take the focus, not the list.
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setRule(cartGridRule());
    // The list takes the sheet's room: whole rows, and the next one in part
    // where the room shows some of it, so that a line that does not fit
    // shows that there are more.
    m_grid->setWholeRows(true);
    m_grid->setModel(m_model);
    m_grid->setCardWidgets(
        [&providers](QWidget *parent) -> QWidget * {
            return new ProductItem(providers, 8, {}, {}, parent);
        },
        [this](QWidget *card, const QModelIndex &index) {
            static_cast<ProductItem *>(card)->setProduct(m_model->record(index));
        });

    auto *column = new QVBoxLayout(this);
    // The grid ends above the sell bar, so its last row and its scroll bar
    // show whole.
    column->setContentsMargins(8, 0, 8, qMax(kBottomMargin, ProductSellButton::kHeight + 8));
    column->setSpacing(10);
    column->addWidget(m_handle);
    column->addWidget(m_grid, 1);
    // Room for the handle alone while the cart is empty or the sheet closed.
    column->addStretch(0);

    connect(&providers.productProvider(), &ChangeNotifier::changed, this, &SlidingPanel::refresh);
    connect(&providers.themeProvider(), &ChangeNotifier::changed, this, &SlidingPanel::refresh);
    refresh();
}

int SlidingPanel::currentHeight(int bodyHeight) const
{
    if (m_dragHeight >= 0)
        return qBound(closedHeight(bodyHeight), m_dragHeight, openHeight(bodyHeight));
    return m_open ? openHeight(bodyHeight) : closedHeight(bodyHeight);
}

int SlidingPanel::withPartOfNextLine(int height) const
{
    // The list's room at that height (the list lays out whole lines, and
    // shows the rest only where kPeekHeight of the next line fits in it).
    const QMargins margins = layout()->contentsMargins();
    const int room =
        height - margins.top() - margins.bottom() - kHandleHeight - layout()->spacing();
    const int gap = m_grid->rowSpacing();
    const int pitch = m_grid->cellHeight() + gap;
    const int margin = m_grid->rule().margin;
    const int lines = qMax(1, (room - margin + gap) / pitch);
    const int rest = room - (margin + lines * pitch - gap);
    // Left empty, a band of up to 56 px stood over a hidden line.
    if (rest <= gap || rest - gap >= RecordGridView::kPeekHeight)
        return height;
    return height + gap + RecordGridView::kPeekHeight - rest;
}

void SlidingPanel::setOpen(bool open)
{
    m_dragHeight = -1;
    if (m_open == open)
        return;
    m_open = open;
    m_handle->setAccessibleDescription(sheetState(open));
    emit heightChanged();
}

void SlidingPanel::refresh()
{
    const ProductList &cart = m_providers.productProvider().cart();
    if (cart != m_model->records())
        m_model->setRecords(cart, true);
    showGrid();
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    // The scroll bar, the sign of lines below, in the ink of the sheet.
    m_grid->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 0px; }"
                       " QScrollBar::handle:vertical { background: %1; border-radius: 4px;"
                       " margin: 2px; min-height: 32px; }"
                       " QScrollBar::add-line, QScrollBar::sub-line { height: 0px; border: none; }"
                       " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(theme_style::css(theme_style::readableInk(fill(theme)))));
    // The focus ring in the ink of the panel's own colour, in both themes.
    m_handle->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: 2px solid transparent;"
                       " border-radius: 4px; }"
                       " QToolButton:focus { border-color: %1; }")
            .arg(theme_style::css(theme_style::readableInk(fill(theme)))));
    m_handle->setIcon(app_icons::icon(app_icons::Role::DragHandle,
                                      theme.dark
                                          ? theme_style::color(theme, theme_style::Role::Outline)
                                          : theme.primaryColorLight,
                                      kGripSize));
    update();
}

bool SlidingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_handle) {
        const int body = parentWidget() ? parentWidget()->height() : height();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragFrom = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y();
            m_dragHeight = currentHeight(body);
            return false;
        case QEvent::MouseMove:
            if (m_dragFrom >= 0) {
                const int y = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y();
                m_dragHeight = currentHeight(body) + (m_dragFrom - y);
                m_dragFrom = y;
                emit heightChanged();
            }
            return false;
        case QEvent::MouseButtonRelease: {
            // A drag snaps to the nearer height; a click is the grip's own
            // click, as Space, Enter and the press action are.
            const int dragged = m_dragHeight;
            const bool moved =
                dragged >= 0 && dragged != (m_open ? openHeight(body) : closedHeight(body));
            m_dragFrom = -1;
            m_dragHeight = -1;
            if (!moved)
                return false;
            m_handle->setDown(false);
            setOpen(dragged * 2 > openHeight(body) + closedHeight(body));
            emit heightChanged();
            return true;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void SlidingPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    showGrid();
}

void SlidingPanel::showGrid()
{
    // The closed sheet has no room for a line's name: its lines leave the
    // keyboard's way and the screen reader's list with the list itself,
    // rather than show a sliver whose controls lie under the sell bar.
    const QMargins margins = layout()->contentsMargins();
    const int room =
        height() - margins.top() - margins.bottom() - kHandleHeight - layout()->spacing();
    const bool shown =
        !m_providers.productProvider().cart().isEmpty() && room >= RecordGridView::kPeekHeight;
    if (m_grid->isVisibleTo(this) != shown)
        m_grid->setVisible(shown);
}

QColor SlidingPanel::fill(const ThemeData &theme)
{
    return theme.dark ? theme_style::color(theme, theme_style::Role::SaleCell) : theme.primaryColor;
}

void SlidingPanel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Rounded at the top only.
    const QRectF box = QRectF(rect()).adjusted(8, 0, -8, 0);
    path.addRoundedRect(box.adjusted(0, 0, 0, 8), 8, 8);
    painter.setClipRect(box);
    painter.fillPath(path, fill(m_providers.themeProvider().getTheme()));
}

DesktopSlidingPanel::DesktopSlidingPanel(Providers &providers, QWidget *parent)
    : SlidingPanel(providers, parent)
{
    setObjectName(QStringLiteral("desktopSlidingPanel"));
}

int DesktopSlidingPanel::closedHeight(int) const
{
    return kClosed;
}

int DesktopSlidingPanel::openHeight(int bodyHeight) const
{
    // The products keep about half the body above the open cart.
    return withPartOfNextLine(qBound(kClosed, bodyHeight / 2, kOpen));
}

MobileSlidingPanel::MobileSlidingPanel(Providers &providers, QWidget *parent)
    : SlidingPanel(providers, parent)
{
    setObjectName(QStringLiteral("mobileSlidingPanel"));
}

int MobileSlidingPanel::closedHeight(int bodyHeight) const
{
    return bodyHeight / 4;
}

int MobileSlidingPanel::openHeight(int bodyHeight) const
{
    return qMin(bodyHeight, withPartOfNextLine(bodyHeight * 95 / 100));
}

// --- loading screen ---

LoadingScreen::LoadingScreen(const ThemeProvider &theme, ChangeRoute changeRoute, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_back(titleButton(QStringLiteral("backButton"), QStringLiteral("Back"), this))
    , m_ring(new MyCircularProgressIndicator(this))
{
    setObjectName(QStringLiteral("posLoadingScreen"));
    connect(m_back, &QToolButton::clicked, this,
            [changeRoute] { changeRoute(QStringLiteral("/"), {}); });
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(posTitle(27, this), 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->addLayout(bar);
    column->addWidget(m_ring, 1);
    connect(&m_theme, &ChangeNotifier::changed, this, &LoadingScreen::applyTheme);
    applyTheme();
}

void LoadingScreen::applyTheme()
{
    const ThemeData &theme = m_theme.getTheme();
    m_back->setIcon(app_icons::icon(app_icons::Role::ArrowBack,
                                    theme.dark ? theme.iconColor : theme.primaryIconColor));
    theme_style::setBackground(this, theme_style::pageColor(theme));
    m_ring->setColor(theme.primaryColor);
}

} // namespace pos

// --- screen ---

POSScreen::POSScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
    , m_stack(new QStackedWidget(this))
    , m_loading(new pos::LoadingScreen(providers.themeProvider(), m_changeRoute, m_stack))
    , m_page(new QWidget(m_stack))
    , m_back(pos::titleButton(QStringLiteral("backButton"), QStringLiteral("Back"), m_page))
    , m_title(pos::posTitle(24, m_page))
    , m_search(pos::titleButton(QStringLiteral("searchButton"), QStringLiteral("Search"), m_page))
    , m_body(new QWidget(m_page))
    , m_tabs(new CategoryTabs(
          [&providers](const QString &categoryID, QWidget *parent) -> CategoryProductTab * {
              return new pos::TabViewList(providers, categoryID, parent);
          },
          m_body))
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    , m_panel(new pos::MobileSlidingPanel(providers, m_body))
#else
    , m_panel(new pos::DesktopSlidingPanel(providers, m_body))
#endif
    , m_sellBar(new ProductSellButton(providers, m_body))
{
    setObjectName(QStringLiteral("posScreen"));
    connect(m_back, &QToolButton::clicked, this,
            [this] { m_changeRoute(QStringLiteral("/"), {}); });
    connect(m_search, &QToolButton::clicked, this,
            [this] { m_changeRoute(QStringLiteral("/pos_search"), {}); });

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_search);
    bar->addSpacing(24);

    m_body->installEventFilter(this);
    connect(m_panel, &pos::SlidingPanel::heightChanged, this, &POSScreen::placeLayers);

    auto *column = new QVBoxLayout(m_page);
    column->setContentsMargins(16, 8, 16, 0);
    column->addLayout(bar);
    column->addWidget(m_body, 1);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_page);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    watch(m_providers.productProvider());
    connect(&m_providers.themeProvider(), &ChangeNotifier::changed, this, &POSScreen::applyTheme);
    applyTheme();
    refresh();
    fireAndForget(load(), "loading the categories");
}

pos::TabViewList *POSScreen::tab(int index) const
{
    return qobject_cast<pos::TabViewList *>(m_tabs->widget(index));
}

QCoro::Task<> POSScreen::load()
{
    QPointer<POSScreen> self(this);
    const auto send = CategoryTabs::categoryRead(m_providers);
    auto request = guardedRequest("loading the categories", send);
    const auto answer = co_await request;
    if (!self)
        co_return;
    m_loaded = true;
    m_tabs->setCategories(answer.value_or(m_tabs->categories()));
    refresh();
}

void POSScreen::refresh()
{
    m_stack->setCurrentWidget(m_loaded ? m_page : static_cast<QWidget *>(m_loading));
    m_tabs->refreshTabs();
}

void POSScreen::placeLayers()
{
    const QRect area = m_body->rect();
    const int panelHeight = m_panel->currentHeight(area.height());
    // The tabs end where the cart begins, so that their last row scrolls
    // into view instead of staying under the cart.
    m_tabs->setGeometry(0, 0, area.width(), qMax(0, area.height() - panelHeight));
    m_panel->setGeometry(0, area.height() - panelHeight, area.width(), panelHeight);
    m_sellBar->setGeometry(0, area.height() - ProductSellButton::kHeight, area.width(),
                           ProductSellButton::kHeight);
    m_panel->raise();
    m_sellBar->raise();
}

bool POSScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        placeLayers();
    return Screen::eventFilter(watched, event);
}

void POSScreen::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    placeLayers();
}

void POSScreen::applyTheme()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    const QColor icon = theme.dark ? theme.iconColor : theme.primaryIconColor;
    m_back->setIcon(app_icons::icon(app_icons::Role::ArrowBack, icon));
    m_search->setIcon(app_icons::icon(app_icons::Role::Search, icon));
    theme_style::setBackground(this, theme_style::pageColor(theme));
}
