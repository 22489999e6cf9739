/*
 * Shows the current store under a header that sits on the scroll area's viewport and shrinks as
 * the page scrolls. StoreScreen owns the header and the scroll view. The scrolled content starts
 * with a kHeaderHeight spacer that the open header covers, followed by a StorePage. Each scroll
 * step changes the header's extent by the same amount, between kCollapsedHeight and kHeaderHeight;
 * once scrolling rests for kSnapDelay, or the slider is let go, snapHeader settles it fully open
 * or fully shut. StorePage shows the user, contact and address rows, four counts filled
 * asynchronously through provider holders the screen shares with it, and the theme switch; refresh
 * reloads the cached store and theme into both.
 */
#include "views/store/screen/store_screen.h"

#include "app/page_stack.h"
#include "app/session_actions.h"
#include "constants/theme_style.h"
#include "controllers/customer_provider.h"
#include "controllers/employee_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/supplier_provider.h"
#include "controllers/theme_provider.h"
#include "helper/delay.h"
#include "helper/fire_and_forget.h"
#include "helper/permission_helper.h"
#include "helper/session_rights.h"
#include "helper/settings.h"
#include "views/store/screen/store_counts.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"
#include "widget/store_logo.h"
#include "widget/toggle_switch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Role = app_icons::Role;

// The page's rows: inset from the page, an icon and a gap before the text.
constexpr int kPageInset = 16;
// Each row's inset, icon width and gap; together with kPageInset they give kRowTextStart as 16 +
// 16 + 24 + 16 = 72 pixels.
constexpr int kRowInset = 16;
constexpr int kRowIcon = 24;
constexpr int kRowGap = 16;
// Where the texts of the rows start; the store's name on the banner too.
constexpr int kRowTextStart = kPageInset + kRowInset + kRowIcon + kRowGap;
constexpr int kBarInset = 16;

// An absent value shows as an empty string, so the callers need no separate check.
QString textOf(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// Plain text keeps store, user and address values from being read as rich text.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Each count keeps its holder alive until it ends, whether the page is still there or not.
QCoro::Task<int> employeeCount(std::shared_ptr<EmployeeProvider> holder, QString storeID)
{
    auto pending = holder->getSellerCount(storeID);
    co_return co_await pending;
}

QCoro::Task<int> supplierCount(std::shared_ptr<SupplierProvider> holder, QString storeID)
{
    auto pending = store_counts::suppliers(*holder, storeID);
    co_return co_await pending;
}

QCoro::Task<int> customerCount(std::shared_ptr<CustomerProvider> holder, QString storeID)
{
    auto pending = store_counts::customers(*holder, storeID);
    co_return co_await pending;
}

QCoro::Task<int> productCount(std::shared_ptr<ProductProvider> holder, QString storeID)
{
    auto pending = holder->getProductCount(storeID);
    // A missing product count shows as 0; the qint64 is narrowed to int for the card.
    const std::optional<qint64> count = co_await pending;
    co_return int(count.value_or(0));
}

} // namespace

// m_title reads m_store, which the header declares before it, so the store is already fetched when
// the label is made.
StoreScreen::StoreScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
    , m_employees(std::make_shared<EmployeeProvider>())
    , m_suppliers(std::make_shared<SupplierProvider>())
    , m_customers(std::make_shared<CustomerProvider>())
    , m_products(std::make_shared<ProductProvider>())
    , m_store(providers.storeProvider().fetchCacheStore())
    , m_header(new QWidget(this))
    , m_back(new QToolButton(m_header))
    , m_title(plainLabel(textOf(m_store->storeName), m_header))
    , m_logout(new QToolButton(m_header))
    , m_edit(controls::actionButton(controls::Action::Edit, m_header))
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("storeScreen"));
    // Lets the page colour that refresh sets fill the screen.
    setAutoFillBackground(true);

    // The header: the logo covering the bar under a black layer of 54 %.
    m_header->setObjectName(QStringLiteral("storeHeader"));
    // A grid with all three layers in cell (0, 0), so the logo, the shade and the bar overlap
    // across the whole header.
    auto *stack = new QGridLayout(m_header);
    stack->setContentsMargins(0, 0, 0, 0);
    m_logo = store_logo::getStoreLogo(m_store.get(), m_header);
    m_logo->setObjectName(QStringLiteral("storeHeaderLogo"));
    auto *shade = new QWidget(m_header);
    shade->setObjectName(QStringLiteral("storeHeaderShade"));
    shade->setAttribute(Qt::WA_StyledBackground, true);
    // An alpha of 138 out of 255 is the 54 % black layer.
    shade->setStyleSheet(QStringLiteral("#storeHeaderShade { background: rgba(0, 0, 0, 138); }"));
    auto *bar = new QWidget(m_header);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(kBarInset, 8, kBarInset, 8);
    barLayout->setSpacing(0);
    // The way back to the dashboard, at every width (the side bar does not
    // list this page); white on the shade like the rest of the bar.
    m_back->setObjectName(QStringLiteral("backButton"));
    controls::setIconKind(m_back, app_icons::icon(Role::ArrowBack, Qt::white),
                          QStringLiteral("Back"));
    m_title->setObjectName(QStringLiteral("storeTitle"));
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    theme_style::setFont(m_title, 20);
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    // As in the side bar, in white beside "Edit", whose pencil takes the same
    // size and room as the sign-out icon so the pair is drawn alike.
    controls::setAction(m_logout, controls::Action::Logout);
    m_edit->setObjectName(QStringLiteral("editStoreButton"));
    controls::setOnPicture(m_edit);
    m_edit->setIconSize(QSize(controls::kLogoutIconSize, controls::kLogoutIconSize));
    controls::setIconGap(m_edit, controls::kLogoutIconGap);
    // The buttons keep to the top of the bar, while the title is aligned to its bottom.
    barLayout->addWidget(m_back, 0, Qt::AlignTop);
    // The name starts where the texts of the page's rows start.
    barLayout->addSpacing(kRowTextStart - kBarInset - controls::kButtonHeight);
    barLayout->addWidget(m_title, 1, Qt::AlignBottom);
    barLayout->addWidget(m_logout, 0, Qt::AlignTop);
    barLayout->addSpacing(30);
    barLayout->addWidget(m_edit, 0, Qt::AlignTop);
    // The three share one cell; created in this order as children of the header, the bar is drawn
    // over the shade and the shade over the logo.
    stack->addWidget(m_logo, 0, 0);
    stack->addWidget(shade, 0, 0);
    stack->addWidget(bar, 0, 0);

    // The page gets the same store pointer and the four holders; adding it to contentLayout below
    // gives it its parent.
    m_page = new StorePage(providers, m_store, m_employees, m_suppliers, m_customers, m_products);
    m_scroll->setObjectName(QStringLiteral("storeScroll"));
    focus_into_view::follow(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so nothing scrolls sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The header lies over the top of the scrolling view, whose content
    // starts with room for the open header.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("storeScrollContent"));
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // Room the open header covers; the page itself starts 220 pixels down.
    contentLayout->addSpacing(kHeaderHeight);
    contentLayout->addWidget(m_page, 1);
    m_scroll->setWidget(m_content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 1);
    // On the view's port, beside its scroll bar; the content moves under it.
    m_header->setParent(m_scroll->viewport());
    m_header->raise();
    m_header->show();
    // The filter resizes the header whenever the viewport's width changes.
    m_scroll->viewport()->installEventFilter(this);
    setHeaderExtent(kHeaderHeight);

    // The header shrinks to its bar as the page scrolls, grows again as soon
    // as it is scrolled back, and at the end of a scroll snaps open or shut.
    QScrollBar *scrollBar = m_scroll->verticalScrollBar();
    connect(scrollBar, &QScrollBar::valueChanged, this, &StoreScreen::onScrolled);
    // Letting go of a dragged slider settles the header at once, without waiting for the delay.
    connect(scrollBar, &QScrollBar::sliderReleased, this, &StoreScreen::snapHeader);
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_changeRoute && isOpen())
            m_changeRoute(QStringLiteral("/"), {});
    });
    connect(m_edit, &QPushButton::clicked, this, [this] { fireAndForget(edit(), "store edit"); });
    connect(m_logout, &QToolButton::clicked, this, [this] { fireAndForget(logout(), "sign-out"); });

    // Registers the screen with the store and theme providers.
    watch(providers.storeProvider());
    watch(providers.themeProvider());
    // Fills the title, the page background and the page's fields from the cache.
    refresh();
    // Re-reads the rights in the background when the screen opens.
    fireAndForget(session_rights::readAgain(providers), "reading the rights again");
}

int StoreScreen::headerHeight() const
{
    return m_header->height();
}

QScrollBar *StoreScreen::scrollBar() const
{
    return m_scroll->verticalScrollBar();
}

// Example: with the page scrolled to 100, least is max(56, 220 - 100) = 120, so the header never
// uncovers the 120 pixels of spacer still in view. At scroll 0 the header stays at 220, and from
// scroll 164 onward it may shrink to 56.
void StoreScreen::setHeaderExtent(int extent)
{
    // Never shorter than the room above the page while the top is in view.
    const int least = std::max(kCollapsedHeight, kHeaderHeight - m_lastScroll);
    m_headerExtent = std::clamp(extent, least, kHeaderHeight);
    // Spans the viewport's full width, which is why a viewport resize calls this again.
    m_header->setGeometry(0, 0, m_scroll->viewport()->width(), m_headerExtent);
}

void StoreScreen::onScrolled(int value)
{
    const int moved = value - m_lastScroll;
    // m_lastScroll must hold the new value before setHeaderExtent computes its lower bound from
    // it.
    m_lastScroll = value;
    if (moved == 0)
        return;
    m_scrollingDown = moved > 0;
    // Example: scrolled down to 500 with the header at 56, moving up 40 to 460 asks for 96; least
    // is 56, so the header grows to 96 at once.
    setHeaderExtent(m_headerExtent - moved);
    // The scroll has ended once no further step comes for a moment.
    const int step = ++m_scrollSteps;
    delay::after(kSnapDelay, this, [this, step] {
        if (step == m_scrollSteps && !m_scroll->verticalScrollBar()->isSliderDown())
            snapHeader();
    });
}

void StoreScreen::snapHeader()
{
    // Nothing to settle when the header is already fully open or shut.
    if (m_headerExtent == kCollapsedHeight || m_headerExtent == kHeaderHeight)
        return;
    // After an upward move, the header opens fully.
    if (!m_scrollingDown) {
        setHeaderExtent(kHeaderHeight);
        return;
    }
    // Shutting near the top takes the page up with the header.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int shut = kHeaderHeight - kCollapsedHeight;
    // Below 164 the lower bound in setHeaderExtent would keep the header taller than 56. Example:
    // at value 80 the bar moves to 164, which runs onScrolled at once, then least is max(56, 220 -
    // 164) = 56. resizeEvent keeps the content tall enough that the maximum is at least 164.
    if (bar->value() < shut)
        bar->setValue(std::min(shut, bar->maximum()));
    setHeaderExtent(kCollapsedHeight);
}

// Example: a screen 600 high gets content at least 764 high, so the scroll range reaches 164 or
// more and the header can fully shut.
void StoreScreen::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    // Always tall enough to scroll the header shut.
    m_content->setMinimumHeight(height() + kHeaderHeight - kCollapsedHeight);
}

bool StoreScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Re-applies the current extent so the header takes the viewport's new width and is clamped
    // again.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        setHeaderExtent(m_headerExtent);
    return Screen::eventFilter(watched, event);
}

void StoreScreen::refresh()
{
    // Takes the cache afresh each time; the page is shown the new record, but its counts stay
    // those of the first store.
    m_store = m_providers.storeProvider().fetchCacheStore();
    m_title->setText(textOf(m_store->storeName));
    theme_style::setBackground(this,
                               theme_style::pageColor(m_providers.themeProvider().getTheme()));
    m_page->setStore(m_store);
    m_page->applyTheme();
}

// The provider reference is kept locally and `self` guards `this`, because the screen may be gone
// after either await. The rights are read again before the permission check so that it uses
// current rights and the store fetched after the reading.
QCoro::Task<> StoreScreen::edit()
{
    QPointer<StoreScreen> self(this);
    Providers &providers = m_providers;
    auto reading = session_rights::readAgain(providers);
    co_await reading;
    const std::shared_ptr<StoreSchema> store = providers.storeProvider().fetchCacheStore();
    auto pending = PermissionHelper::hasPermission(providers, store, PermissionHelper::kStore);
    const bool allowed = co_await pending;
    // If the screen was destroyed or closed meanwhile, nothing is routed or shown.
    if (!self || !isOpen())
        co_return;
    if (allowed)
        m_changeRoute(QStringLiteral("/store_edit_screen"), {});
    else
        showMessage(
            PermissionHelper::refusalText(PermissionHelper::Action::Edit, PermissionHelper::kStore),
            false);
}

// The page stack is looked up before the await, while `this` is sure to exist; the QPointer
// follows it if it goes.
QCoro::Task<> StoreScreen::logout()
{
    Providers &providers = m_providers;
    const QPointer<PageStack> pages = PageStack::of(this);
    auto pending = session_actions::signOut(providers, pages);
    co_await pending;
}

StorePage::StorePage(Providers &providers, std::shared_ptr<StoreSchema> store,
                     std::shared_ptr<EmployeeProvider> employees,
                     std::shared_ptr<SupplierProvider> suppliers,
                     std::shared_ptr<CustomerProvider> customers,
                     std::shared_ptr<ProductProvider> products, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("storePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPageInset, 16, kPageInset, 16);
    layout->setSpacing(10);
    // tile returns the text label; its parent box is the widget added to the layout.
    m_user = tile(QStringLiteral("userTile"), int(Role::Person));
    m_email = tile(QStringLiteral("emailTile"), int(Role::Mail));
    m_phone = tile(QStringLiteral("phoneTile"), int(Role::Phone));
    m_address = tile(QStringLiteral("addressTile"), int(Role::Place));
    for (QLabel *label : {m_user, m_email, m_phone, m_address})
        layout->addWidget(label->parentWidget());

    // Makes a fixed-height row, 85 pixels high, that scrolls sideways when the cards are wider
    // than the page.
    const auto cardRow = [this, layout](const QString &name) {
        auto *scroll = new QScrollArea(this);
        // Wider than a narrow page, the row is a stop the arrows scroll.
        scroll->setAccessibleName(name);
        focus_into_view::follow(scroll, 16, 0);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFixedHeight(85);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("countRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        scroll->setWidget(row);
        // The page's own ground shows beside the cards.
        row->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        layout->addWidget(scroll);
        return row;
    };
    QWidget *first = cardRow(QStringLiteral("Employees and suppliers"));
    // Each width is both the card's minimum width and its stretch factor, so the two cards in a
    // row share any extra width 200 : 250.
    m_employeeCount = countCard(QStringLiteral("employeeCount"), int(Role::Group), 200, first);
    m_supplierCount = countCard(QStringLiteral("supplierCount"), int(Role::Truck), 250, first);
    QWidget *second = cardRow(QStringLiteral("Customers and products"));
    m_customerCount = countCard(QStringLiteral("customerCount"), int(Role::People), 200, second);
    m_productCount = countCard(QStringLiteral("productCount"), int(Role::Cart), 250, second);

    auto *themeRow = new QHBoxLayout;
    m_themeLabel = plainLabel(QString(), this);
    m_themeLabel->setObjectName(QStringLiteral("themeLabel"));
    m_theme = new ToggleSwitch(this);
    m_theme->setObjectName(QStringLiteral("themeSwitch"));
    m_theme->setAccessibleName(QStringLiteral("Dark Mode"));
    m_themeLabel->setBuddy(m_theme);
    themeRow->addStretch(1);
    themeRow->addWidget(m_themeLabel);
    themeRow->addWidget(m_theme);
    themeRow->addStretch(1);
    layout->addLayout(themeRow);
    layout->addStretch(1);
    // The switch's state decides, however it was switched (click, keyboard,
    // an assistive technology's toggle action).
    connect(m_theme, &ToggleSwitch::toggled, this, [this](bool on) {
        if (on != m_providers.themeProvider().getMode())
            m_providers.themeProvider().setMode(on);
    });

    // showFields replaces the "..." placeholders, and applyTheme paints the icons, before any
    // count arrives.
    showFields();
    applyTheme();

    // The counts start once, for the store the page was first given.
    const QString storeID = textOf(m_store->storeID);
    fireAndForget(
        loadCount(m_employeeCount, QStringLiteral(" Employees"), employeeCount(employees, storeID)),
        "employee count");
    fireAndForget(
        loadCount(m_supplierCount, QStringLiteral(" Suppliers"), supplierCount(suppliers, storeID)),
        "supplier count");
    fireAndForget(
        loadCount(m_customerCount, QStringLiteral(" Customers"), customerCount(customers, storeID)),
        "customer count");
    fireAndForget(
        loadCount(m_productCount, QStringLiteral(" Products"), productCount(products, storeID)),
        "product count");
}

// Records the icon label with its role in m_icons so that applyTheme can repaint it; the text
// shows "..." until showFields runs.
QLabel *StorePage::tile(const QString &name, int icon)
{
    auto *box = new QWidget(this);
    box->setObjectName(name + QStringLiteral("Box"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(kRowInset, 10, kRowInset, 10);
    row->setSpacing(kRowGap);
    auto *iconLabel = new QLabel(box);
    iconLabel->setFixedWidth(kRowIcon);
    m_icons.append({iconLabel, icon});
    auto *text = plainLabel(QStringLiteral("..."), box);
    text->setObjectName(name);
    text->setWordWrap(true);
    theme_style::setFont(text, 16);
    row->addWidget(iconLabel);
    row->addWidget(text, 1);
    return text;
}

QLabel *StorePage::countCard(const QString &name, int icon, int width, QWidget *row)
{
    auto *card = new QWidget(row);
    // Names such as "employeeCount" + "Card" = "employeeCountCard" end in "CountCard", the suffix
    // applyTheme's style sheet selects.
    card->setObjectName(name + QStringLiteral("Card"));
    // At least its own width; a wider page shares the row among the cards
    // in the same proportion, so that they reach across it.
    card->setMinimumWidth(width);
    // Lets the style sheet's background and rounded corners paint this plain QWidget.
    card->setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 8, 12, 8);
    auto *iconLabel = new QLabel(card);
    m_icons.append({iconLabel, icon});
    auto *texts = new QVBoxLayout;
    auto *count = plainLabel(QString(), card);
    count->setObjectName(name);
    theme_style::setFont(count, 16, 600);
    auto *active = plainLabel(QStringLiteral("active"), card);
    texts->addWidget(count);
    texts->addWidget(active);
    layout->addWidget(iconLabel);
    layout->addLayout(texts, 1);
    // The row was made by cardRow with a QHBoxLayout, so the cast holds. Example: in a row 900
    // wide with 10 of spacing, the 890 left splits about 396 and 494.
    static_cast<QHBoxLayout *>(row->layout())->addWidget(card, width);
    return count;
}

QCoro::Task<> StorePage::loadCount(QLabel *card, QString noun, QCoro::Task<int> count)
{
    QPointer<QLabel> guard(card);
    // Shows "0" plus the noun, for example "0 Employees", before the count arrives.
    card->setText(QStringLiteral("0") + noun);
    int value = 0;
    try {
        value = co_await count;
    } catch (const std::exception &e) {
        // A failed count is logged and shows as 0, and still counts as arrived.
        qWarning().noquote() << "A count of the store page failed:" << e.what();
    }
    // The label may have been destroyed during the await. A live label means its ancestor page is
    // live too, so m_countsArrived is only touched then.
    if (!guard)
        co_return;
    guard->setText(QString::number(value) + noun);
    ++m_countsArrived;
}

void StorePage::setStore(std::shared_ptr<StoreSchema> store)
{
    // A null store is ignored, and the page keeps showing the previous one.
    if (!store)
        return;
    m_store = std::move(store);
    showFields();
}

// Example: address "12 High St", no city, state "North" and country "Ghana" give "12 High St,
// North, Ghana"; if all four are empty, the result is empty.
QString StorePage::setAddress(const StoreSchema &store)
{
    QStringList parts;
    for (const std::optional<QString> &part :
         {store.address, store.city, store.state, store.country}) {
        if (!textOf(part).isEmpty())
            parts.append(*part);
    }
    return parts.join(QStringLiteral(", "));
}

void StorePage::showFields()
{
    // The signed-in user: the owner or an employee.
    const QString name = settings::value(settings::kName);
    // The signed-in user's stored name and e-mail come first; when they are empty, the store's
    // owner and e-mail stand in.
    const QString email = settings::value(settings::kEmail);
    m_user->setText(name.isEmpty() ? textOf(m_store->owner) : name);
    m_email->setText(email.isEmpty() ? textOf(m_store->email) : email);
    const QString phone = textOf(m_store->mobile);
    // An empty phone or address shows a prompt to add it.
    m_phone->setText(phone.isEmpty() ? QStringLiteral("Add phone detail") : phone);
    const QString address = setAddress(*m_store);
    m_address->setText(address.isEmpty() ? QStringLiteral("Add address detail") : address);
}

void StorePage::applyTheme()
{
    const ThemeProvider &themes = m_providers.themeProvider();
    const ThemeData &theme = themes.getTheme();
    const bool dark = themes.getMode();
    const QColor text = theme_style::pageTextColor(theme);
    const QColor card = theme_style::color(theme, theme_style::Role::Card);
    theme_style::setBackground(this, theme_style::pageColor(theme));
    // Sets one colour for every label and the card background; the suffix selector matches the
    // four count cards by their object names.
    setStyleSheet(QStringLiteral("QLabel { color: %1; } #countRow { background: transparent; }"
                                 " QWidget[objectName$=\"CountCard\"] { background: %2;"
                                 " border-radius: 4px; }")
                      .arg(text.name(), card.name()));
    // Dark mode draws the icons in iconColor, light mode in primaryIconColor, each at 24 by 24.
    for (const auto &[label, role] : std::as_const(m_icons))
        static_cast<QLabel *>(label)->setPixmap(
            app_icons::icon(Role(role), dark ? theme.iconColor : theme.primaryIconColor)
                .pixmap(24, 24));
    m_themeLabel->setText(dark ? QStringLiteral("Dark Mode") : QStringLiteral("Light Mode"));
    // This emits toggled only when the state changes, and the switch's handler then finds the mode
    // already equal and does nothing.
    m_theme->setChecked(dark);
}
