#include "views/components/sidebar_menu.h"
#include "constants/constants.h"

#include "app/page_stack.h"
#include "app/session_actions.h"
#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/route_color.h"
#include "views/components/sidebar_entry.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"
#include "widget/store_logo.h"
#include "widget/toggle_switch.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
const QColor kHighlightLight(0xFF041E36);

QString slug(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    QString s = text.toLower().replace(separators, QStringLiteral("_"));
    return s.remove(QRegularExpression(QStringLiteral("^_+|_+$")));
}

// The largest pixel size from 22 down to 12 at which the text fits the width in three lines.
int fittingPixelSize(const QFont &base, const QString &text, int width)
{
    QFont font = base;
    for (int size = 22; size > 12; --size) {
        font.setPixelSize(size);
        const QFontMetrics fm(font);
        const QRect bounds = fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text);
        if (bounds.height() <= 3 * fm.lineSpacing())
            return size;
    }
    return 12;
}
} // namespace

const QList<SideBarMenu::Item> &SideBarMenu::items()
{
    using R = app_icons::Role;
    static const QList<Item> list{
        {QStringLiteral("Dashboard"), R::Dashboard, QStringLiteral("/")},
        {QStringLiteral("Add Stock"), R::Money, QStringLiteral("/purchase")},
        {QStringLiteral("Backup & Restore"), R::Cloud, QStringLiteral("/backup")},
        {QStringLiteral("Categories"), R::Category, QStringLiteral("/category")},
        {QStringLiteral("Customers"), R::People, QStringLiteral("/customers")},
        {QStringLiteral("Employees"), R::Group, QStringLiteral("/employees")},
        {QStringLiteral("Invoices"), R::Receipt, QStringLiteral("/invoice")},
        {QStringLiteral("Products"), R::ShoppingBag, QStringLiteral("/product")},
        {QStringLiteral("Suppliers"), R::Truck, QStringLiteral("/suppliers")},
        {QStringLiteral("Profit and Loss"), R::TrendUp, QStringLiteral("/statistics/profit_loss")},
        {QStringLiteral("General Ledger"), R::LongReceipt,
         QStringLiteral("/statistics/general_ledger")},
        {QStringLiteral("Sales Ledger"), R::LongReceipt,
         QStringLiteral("/statistics/sales_ledger")},
        {QStringLiteral("Purchase Ledger"), R::LongReceipt,
         QStringLiteral("/statistics/purchase_ledger")},
    };
    return list;
}

SideBarMenu::SideBarMenu(Providers &providers, ChangeRoute changeRoute,
                         std::optional<QString> currentRoute, QWidget *parent)
    : QScrollArea(parent)
    , m_providers(providers)
    , m_changeRoute(std::move(changeRoute))
    , m_currentRoute(std::move(currentRoute))
    , m_column(new QWidget)
    , m_columnLayout(new QVBoxLayout(m_column))
    , m_header(new QWidget(m_column))
    , m_entriesBlock(new QWidget(m_column))
    , m_storeName(new QLabel(m_header))
    , m_modeLabel(new QLabel)
    , m_themeSwitch(new ToggleSwitch)
    , m_signOutBar(new QWidget)
{
    setObjectName(QStringLiteral("sideBarMenu"));
    setFixedWidth(kWidth);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    // A slim bar that keeps the panel's width for its content.
    verticalScrollBar()->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
            " QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
            " min-height: 30px; }"
            " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(theme_style::css(theme_style::color(theme_style::Role::ScrollHandle))));
    m_column->setObjectName(QStringLiteral("sideBarColumn"));
    m_columnLayout->setContentsMargins(12, 20, 12, 20);
    m_columnLayout->setSpacing(0);

    // Header: logo in a circle, then the store's name shrinking to fit three lines.
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    m_storeName->setObjectName(QStringLiteral("storeName"));
    m_storeName->setTextFormat(Qt::PlainText);
    m_storeName->setWordWrap(true);
    m_storeName->setFixedWidth(140);
    headerRow->addWidget(m_storeName);
    headerRow->addStretch(1);

    auto *entryLayout = new QVBoxLayout(m_entriesBlock);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    entryLayout->setSpacing(16);
    for (const Item &item : items()) {
        auto *entry = new SideBarEntry(item.text, item.icon, item.route, m_entriesBlock);
        entry->setObjectName(QStringLiteral("sideBar_") + slug(item.text));
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(entry, &QAbstractButton::clicked, this, [this, route = item.route] {
            if (m_changeRoute)
                m_changeRoute(route, {});
        });
        entryLayout->addWidget(entry);
        m_entries << entry;
    }

    // Bottom block: the mode switch, then the sign-out bar.
    auto *bottom = new QWidget(m_column);
    bottom->setFixedHeight(100);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    auto *modeRow = new QHBoxLayout;
    m_modeLabel->setObjectName(QStringLiteral("themeModeLabel"));
    theme_style::setFont(m_modeLabel, 14);
    m_themeSwitch->setObjectName(QStringLiteral("themeSwitch"));
    m_themeSwitch->setToolTip(QStringLiteral("Dark Mode"));
    modeRow->addWidget(m_modeLabel);
    modeRow->addStretch(1);
    modeRow->addWidget(m_themeSwitch);
    // The switch's state decides, however it was switched: a click, the
    // keyboard or an assistive technology's toggle action.
    connect(m_themeSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        if (on != m_providers.themeProvider().getMode())
            m_providers.themeProvider().setMode(on);
    });

    m_signOutBar->setObjectName(QStringLiteral("signOutBar"));
    auto *signOutLayout = new QHBoxLayout(m_signOutBar);
    signOutLayout->setContentsMargins(0, 0, 0, 0);
    // The bar is the captioned button itself, across the panel, outlined in
    // white as on the store's banner: the panel is dark in both themes.
    auto *signOut = new QPushButton(m_signOutBar);
    signOut->setObjectName(QStringLiteral("signOutButton"));
    controls::setAction(signOut, controls::Action::Logout);
    signOut->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    signOutLayout->addWidget(signOut);
    connect(signOut, &QPushButton::clicked, this, [this] {
        fireAndForget(session_actions::signOut(m_providers, PageStack::of(this)), "sign-out");
    });
    bottomLayout->addLayout(modeRow);
    bottomLayout->addWidget(m_signOutBar);

    m_columnLayout->addWidget(m_header);
    m_columnLayout->addStretch(1);
    m_columnLayout->addWidget(m_entriesBlock);
    m_columnLayout->addStretch(1);
    m_columnLayout->addWidget(bottom);
    setWidget(m_column);

    // On a short window the column scrolls: whatever takes the focus (the
    // mode switch, "Sign out") is scrolled into view.
    focus_into_view::follow(this, 0, 8);
    connect(&m_providers.themeProvider(), &ChangeNotifier::changed, this, &SideBarMenu::refresh);
    connect(&m_providers.storeProvider(), &ChangeNotifier::changed, this,
            &SideBarMenu::refreshStore);
    refreshStore();
    refresh();
    updateGeometryRules();
}

SideBarEntry *SideBarMenu::entryFor(const QString &route) const
{
    for (SideBarEntry *entry : m_entries) {
        if (entry->route() == route)
            return entry;
    }
    return nullptr;
}

void SideBarMenu::setCurrentRoute(std::optional<QString> route)
{
    m_currentRoute = std::move(route);
    updateHighlight();
}

QColor SideBarMenu::panelColor() const
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    return theme.dark ? theme.primaryColor : theme.primaryColorDark;
}

// A window up to 900 high gets a column as high as itself, down to the
// shortest column that holds the three blocks, and scrolls below that; the
// entries give up height first. (A fixed column of 900 cut the mode switch
// in half at the edge of a window 800 high.)
int SideBarMenu::columnHeight() const
{
    // The drawer's header margin on top: once the entries are at their
    // fewest it can come out of them no more (the store's name ran into them
    // in a short scaled drawer).
    return height() > 900 ? height() - 40 : qMax(height(), kShortestColumn + headerTopMargin());
}

int SideBarMenu::entriesHeight() const
{
    // The header's top margin in the drawer comes out of the entries, or the
    // store's name would run into the first of them.
    return height() > 900 ? 700
                          : qBound(kFewestEntryPixels, height() - 250 - headerTopMargin(), 650);
}

int SideBarMenu::headerTopMargin() const
{
    // The drawer on a narrow window starts below where a phone's status bar sits.
    return window()->width() < Constants::kSideBarMinWidth ? 48 : 0;
}

void SideBarMenu::refresh()
{
    const ThemeProvider &theme = m_providers.themeProvider();
    const ThemeData &data = theme.getTheme();
    const QColor panel = panelColor();
    theme_style::setBackground(this, panel);
    theme_style::setBackground(viewport(), panel);
    theme_style::setBackground(m_column, panel);

    QPalette text = m_storeName->palette();
    text.setColor(QPalette::WindowText, Qt::white);
    m_storeName->setPalette(text);
    text.setColor(QPalette::WindowText, data.mediumTitleColor);
    m_modeLabel->setPalette(text);
    m_modeLabel->setText(theme.getMode() ? QStringLiteral("Dark Mode")
                                         : QStringLiteral("Light Mode"));
    m_themeSwitch->setChecked(theme.getMode());

    const QColor hover = data.dark ? data.primaryColorDark : kHighlightLight;
    for (SideBarEntry *entry : m_entries)
        entry->setHoverColor(hover);
    updateHighlight();
}

void SideBarMenu::updateHighlight()
{
    const ThemeProvider &theme = m_providers.themeProvider();
    for (SideBarEntry *entry : m_entries) {
        // No current route (the drawer): nothing is highlighted.
        const QColor color = m_currentRoute
                                 ? routeColorSetter(*m_currentRoute, entry->route(), theme)
                                 : panelColor();
        entry->setSurfaceColor(color);
    }
}

void SideBarMenu::refreshStore()
{
    const auto store = m_providers.storeProvider().store;
    delete m_logo;
    m_logo = store_logo::getStoreLogo(store.get(), m_header);
    m_logo->setCircular(true);
    m_logo->setFixedSize(50, 50);
    static_cast<QHBoxLayout *>(m_header->layout())->insertWidget(0, m_logo);
    m_logo->show();

    const QString name = store && store->storeName ? *store->storeName : QString();
    QFont font = m_storeName->font();
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(fittingPixelSize(font, name, 140));
    m_storeName->setFont(font);
    m_storeName->setText(name);
    m_storeName->setMaximumHeight(3 * QFontMetrics(font).lineSpacing());
}

void SideBarMenu::updateGeometryRules()
{
    m_column->setMinimumHeight(columnHeight());
    m_column->setMaximumHeight(columnHeight());
    m_entriesBlock->setFixedHeight(entriesHeight());
    m_header->setContentsMargins(0, headerTopMargin(), 0, 0);
}

void SideBarMenu::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateGeometryRules();
}

void SideBarMenu::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    updateGeometryRules();
}
