#include "views/components/dashboard_first_row.h"

#include "constants/theme_style.h"
#include "controllers/message_provider.h"
#include "controllers/order_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/config.h"
#include "helper/delay.h"
#include "helper/func_helper.h"
#include "helper/permission_helper.h"
#include "helper/session_rights.h"
#include "helper/url_launcher.h"
#include "views/components/dashboard_kit.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/truthy_snackbar.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

std::chrono::milliseconds g_interval = MessageCount::kInterval;
std::optional<bool> g_phone;

// A count over an icon, white on red in both modes.
void styleBadge(Chip *badge)
{
    badge->setColors(theme_style::color(theme_style::Role::Badge));
    badge->setText(QStringLiteral("0"));
}

} // namespace

// ---- MessageCount ------------------------------------------------------------

MessageCount::MessageCount(Providers &providers, QWidget *parent)
    : Chip(QStringLiteral("messageBadge"), parent, Chip::Shape::Count, 10, 700)
    , m_providers(providers)
{
    styleBadge(this);
    schedule();
}

void MessageCount::setInterval(std::chrono::milliseconds interval)
{
    g_interval = interval;
}

void MessageCount::schedule()
{
    // Each tick arms the next: one pending tick per badge, gone with it.
    if (g_interval <= std::chrono::milliseconds::zero())
        return;
    delay::after(g_interval, this, [this] {
        getMessages();
        schedule();
    });
}

void MessageCount::getMessages()
{
    MessageSchema request;
    request.storeID = m_providers.storeProvider().fetchCacheStore()->storeID;
    const quint64 mine = ++m_latest;
    dashboard_kit::whenReady(
        this, m_providers.messageProvider().fetchUnreadCount(request),
        [this, mine](const std::optional<qint64> &count) {
            if (mine == m_latest) // an older answer that arrives late shows nothing
                setText(QString::number(count.value_or(0)));
        },
        "unread messages");
}

// ---- NameAndGreeting ---------------------------------------------------------

void NameAndGreeting::setPhoneForTesting(std::optional<bool> phone)
{
    g_phone = phone;
}

bool NameAndGreeting::isPhone()
{
    if (g_phone)
        return *g_phone;
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

QUrl NameAndGreeting::updateUrl()
{
#if defined(Q_OS_WASM)
    return QUrl(config::updateWebUrl());
#endif
    return QUrl(isPhone() ? config::updateStoreUrl() : config::updateDesktopUrl());
}

QUrl NameAndGreeting::webStoreUrl(const QString &slug)
{
    // "." and ".." would climb out of the shop's path once the browser resolves them.
    if (slug.isEmpty() || slug == QLatin1String(".") || slug == QLatin1String(".."))
        return {};
    QUrl url(config::webshopUrl());
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // The slug is one segment: "/", "?", "#" and ".." stay part of it.
    url.setPath(path + QString::fromLatin1(QUrl::toPercentEncoding(slug)), QUrl::StrictMode);
    return url;
}

void NameAndGreeting::_launchURL()
{
    const auto store = m_providers.storeProvider().fetchCacheStore();
    const QUrl url = webStoreUrl(store->storeSlug.value_or(QString()));
    if (!url.isValid() || !url_launcher::launchUrl(url))
        qWarning().noquote() << "Could not launch" << url.toString();
}

NameAndGreeting::NameAndGreeting(Providers &providers, bool narrow, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
{
    setObjectName(QStringLiteral("nameAndGreeting"));
    const auto store = providers.storeProvider().fetchCacheStore();
    const ThemeData &theme = providers.themeProvider().getTheme();
    const QColor text = theme_style::pageTextColor(theme);
    const auto colour = [&text](QWidget *w) {
        w->setStyleSheet(QStringLiteral("color: %1;").arg(theme_style::css(text)));
    };
    const bool updateDue = store->updateCount.value_or(9) > 9;
    const auto updateNotice = [&] {
        auto *notice = new QPushButton(QStringLiteral("New! Click to update: ") +
                                       store->version.value_or(QStringLiteral("0")));
        notice->setObjectName(QStringLiteral("updateNotice"));
        notice->setAccessibleName(notice->text());
        notice->setFlat(true);
        notice->setCursor(Qt::PointingHandCursor);
        notice->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; "
                                             "font-size: 14px; font-weight: 600; }")
                                  .arg(theme_style::css(theme.errorColor)));
        connect(notice, &QPushButton::clicked, notice, [] {
            const QUrl url = updateUrl();
            if (!url_launcher::launchUrl(url))
                qWarning().noquote() << "Could not launch url";
        });
        return notice;
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    if (!narrow) {
        auto *greeting =
            dashboard_kit::plainLabel(func_helper::greeting() + QStringLiteral(", "), nullptr, 29);
        greeting->setObjectName(QStringLiteral("greeting"));
        colour(greeting);
        line->addWidget(greeting);
    }
    auto *owner = dashboard_kit::plainLabel(store->owner.value_or(QString()), nullptr, 25, 600);
    owner->setObjectName(QStringLiteral("ownerName"));
    colour(owner);
    // A store without an owner's name leaves no empty line above the date.
    // (Only ever hidden here: shown while it has no parent yet, it would
    // open as a window of its own.)
    if (owner->text().isEmpty())
        owner->hide();
    line->addWidget(owner);
    if (!narrow && !isPhone() && updateDue) {
        line->addSpacing(16);
        line->addWidget(updateNotice());
    }
    line->addStretch(1);
    column->addLayout(line);

    auto *date = dashboard_kit::plainLabel(
        QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(QDate::currentDate(), QStringLiteral("dddd, MMMM d, yyyy")),
        nullptr, 15, 500);
    date->setObjectName(QStringLiteral("todayDate"));
    colour(date);
    column->addWidget(date);

    if (!store->storeSlug.value_or(QString()).isEmpty()) {
        auto *link = new QPushButton(QStringLiteral("Link to your web store"));
        link->setObjectName(QStringLiteral("webStoreLink"));
        link->setAccessibleName(link->text());
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        const QColor ink =
            theme.dark ? theme.mediumTitleColor : theme_style::color(theme_style::Role::Link);
        link->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: "
                                           "left; padding: 0; }")
                                .arg(theme_style::css(ink)));
        connect(link, &QPushButton::clicked, this, &NameAndGreeting::_launchURL);
        column->addWidget(link, 0, Qt::AlignLeft);
    }
    if (isPhone() && updateDue)
        column->addWidget(updateNotice(), 0, Qt::AlignLeft);
}

// ---- DashboardFirstRow -------------------------------------------------------

QToolButton *DashboardFirstRow::iconButton(const QString &name, const QString &caption, int role)
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    auto *button = new QToolButton;
    button->setObjectName(name);
    controls::setIconKind(button, QIcon(), caption);
    // The icons stand on the page: they take its text colour (the theme's
    // icon colour is white in both modes and vanished on the light page).
    button->setIcon(app_icons::icon(app_icons::Role(role), theme_style::pageTextColor(theme)));
    return button;
}

QLabel *DashboardFirstRow::badge(QWidget *icon, const QString &name)
{
    auto *label = new Chip(name, icon, Chip::Shape::Count, 10, 700);
    styleBadge(label);
    label->move(22, 0);
    return label;
}

DashboardFirstRow::DashboardFirstRow(Providers &providers, ChangeRoute changeRoute,
                                     MessageCount *messageCount, std::function<void()> openDrawer,
                                     bool narrow, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_changeRoute(std::move(changeRoute))
{
    setObjectName(QStringLiteral("dashboardFirstRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, narrow ? 48 : 16, 16, 0);
    auto *row = new QHBoxLayout;
    column->addLayout(row);
    if (narrow) {
        QToolButton *menu = iconButton(QStringLiteral("menuButton"), QStringLiteral("Menu"),
                                       int(app_icons::Role::Menu));
        menu->setIconSize(QSize(29, 29));
        connect(menu, &QToolButton::clicked, this, [openDrawer] {
            if (openDrawer)
                openDrawer();
        });
        row->addWidget(menu);
    } else {
        row->addWidget(new NameAndGreeting(providers, false));
    }
    row->addStretch(1);

    const auto routeButton = [this](QToolButton *button, const QString &route) {
        connect(button, &QToolButton::clicked, this, [this, route] {
            if (m_changeRoute)
                m_changeRoute(route, {});
        });
        return button;
    };
    QToolButton *messages =
        routeButton(iconButton(QStringLiteral("messageButton"), QStringLiteral("Messages"),
                               int(app_icons::Role::Mail)),
                    QStringLiteral("/message"));
    messageCount->setParent(messages);
    messageCount->move(22, 0);
    messageCount->show();
    row->addWidget(messages);
    row->addSpacing(16);
    QToolButton *orders =
        routeButton(iconButton(QStringLiteral("ordersButton"), QStringLiteral("Orders"),
                               int(app_icons::Role::Checklist)),
                    QStringLiteral("/order"));
    QLabel *orderBadge = badge(orders, QStringLiteral("ordersBadge"));
    row->addWidget(orders);
    QToolButton *notifications =
        routeButton(iconButton(QStringLiteral("notificationsButton"),
                               QStringLiteral("Notifications"), int(app_icons::Role::Error)),
                    QStringLiteral("/notification"));
    QLabel *notificationBadge = badge(notifications, QStringLiteral("notificationsBadge"));
    row->addWidget(notifications);
    row->addSpacing(16);
    QToolButton *settings = iconButton(QStringLiteral("settingsButton"),
                                       QStringLiteral("Edit store"), int(app_icons::Role::Edit));
    connect(settings, &QToolButton::clicked, this, &DashboardFirstRow::openStoreSettings);
    row->addWidget(settings);
    if (narrow)
        column->addWidget(new NameAndGreeting(providers, true));

    m_orderBadge = orderBadge;
    m_notificationBadge = notificationBadge;
    // A new order, a sale or a purchase changes the figures while the row stands.
    const auto askAgain = [this] {
        if (m_badgesAsked)
            return;
        m_badgesAsked = true;
        QMetaObject::invokeMethod(this, &DashboardFirstRow::loadBadges, Qt::QueuedConnection);
    };
    connect(&providers.orderProvider(), &ChangeNotifier::changed, this, askAgain);
    connect(&providers.productProvider(), &ChangeNotifier::changed, this, askAgain);
    loadBadges();
}

void DashboardFirstRow::loadBadges()
{
    m_badgesAsked = false;
    const quint64 round = ++m_badgeRound;
    QPointer<DashboardFirstRow> self(this);
    const auto latest = [self, round] { return self && self->m_badgeRound == round; };
    dashboard_kit::whenReady(
        m_orderBadge, m_providers.orderProvider().selectOrderCount(),
        [badge = m_orderBadge, latest](qint64 count) {
            if (latest())
                badge->setText(QString::number(count));
        },
        "order count");
    const auto store = m_providers.storeProvider().fetchCacheStore();
    const QString until = QDate::currentDate().addDays(10).toString(QStringLiteral("yyyy-MM-dd"));
    dashboard_kit::whenReady(
        m_notificationBadge,
        m_providers.productProvider().selectExpiryProducts(store->storeID.value_or(QString()),
                                                           until),
        [badge = m_notificationBadge, latest](const ProductList &products) {
            if (latest())
                badge->setText(QString::number(products.size()));
        },
        "products needing attention");
}

namespace {
QCoro::Task<> askAndOpenStoreForm(QPointer<DashboardFirstRow> row, Providers *providers,
                                  ChangeRoute changeRoute)
{
    // The store form is a store screen: a right revoked since the sign-in stops here.
    auto reading = session_rights::readAgain(*providers);
    co_await reading;
    auto store = providers->storeProvider().fetchCacheStore();
    const bool allowed =
        co_await PermissionHelper::hasPermission(*providers, store, PermissionHelper::kStore);
    if (!row)
        co_return;
    if (allowed) {
        if (changeRoute)
            changeRoute(QStringLiteral("/store_edit_screen"), {});
        co_return;
    }
    truthy_snackbar::show(row->window(), providers->themeProvider(),
                          QStringLiteral("You do not have permission to edit store"), false);
}
} // namespace

void DashboardFirstRow::openStoreSettings()
{
    fireAndForget(
        askAndOpenStoreForm(QPointer<DashboardFirstRow>(this), &m_providers, m_changeRoute),
        "store settings");
}
