#include "app/home.h"

#include "app/opener_mark.h"
#include "app/page_stack.h"
#include "app/platform_services.h"
#include "app/route.h"
#include "constants/theme_style.h"
#include "controllers/login_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "views/components/sidebar_menu.h"
#include "views/login/screen/entry.h"
#include "widget/my_circular_progress_indicator.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

namespace {
// Resizes come in bursts while a window is dragged: they ask for one rebuild.
constexpr int kResizeSettleMs = 50;
} // namespace

Home::Home(Providers &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_stack(new QStackedLayout(this))
    , m_checkingPage(new QWidget(this))
    , m_entryHolder(new QWidget(this))
    , m_shell(new QWidget(this))
    , m_contentArea(new QWidget(m_shell))
{
    setObjectName(QStringLiteral("home"));
    setAutoFillBackground(true);

    // Checking: a flat top bar over a page with the ring in the middle.
    m_checkingPage->setObjectName(QStringLiteral("homeChecking"));
    auto *checking = new QVBoxLayout(m_checkingPage);
    checking->setContentsMargins(0, 0, 0, 0);
    checking->setSpacing(0);
    auto *topBar = new QWidget(m_checkingPage);
    topBar->setObjectName(QStringLiteral("homeTopBar"));
    topBar->setFixedHeight(56);
    checking->addWidget(topBar);
    checking->addWidget(new MyCircularProgressIndicator(m_checkingPage), 1);

    auto *entryLayout = new QVBoxLayout(m_entryHolder);
    entryLayout->setContentsMargins(0, 0, 0, 0);

    m_shell->setObjectName(QStringLiteral("homeShell"));
    auto *row = new QHBoxLayout(m_shell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_contentArea->setObjectName(QStringLiteral("contentArea"));
    auto *content = new QVBoxLayout(m_contentArea);
    content->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_contentArea, 1);

    m_stack->addWidget(m_checkingPage);
    m_stack->addWidget(m_entryHolder);
    m_stack->addWidget(m_shell);

    m_rebuildTimer.setSingleShot(true);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &Home::rebuild);
    connect(&m_providers.themeProvider(), &ChangeNotifier::changed, this,
            [this] { scheduleRebuild(); });
    connect(&m_providers.storeProvider(), &ChangeNotifier::changed, this,
            [this] { scheduleRebuild(); });

    rebuild();
    // The check starts once the page stands, so its first build is the ring.
    // It starts at once: its local part (the saved sign-in row) answers before
    // the window is first painted, so the first frame is already the entry
    // screen or the shell; the ring shows while the service is asked.
    fireAndForget(checkSavedSignIn(), "saved sign-in check");
}

QCoro::Task<> Home::checkSavedSignIn()
{
    QPointer<Home> self(this);
    Providers &providers = m_providers;
    bool loggedIn = false;
    try {
        QCoro::Task<bool> check = providers.loginProvider().isLoggedIn(providers);
        loggedIn = co_await check;
    } catch (const std::exception &e) {
        // A check that cannot run counts as no saved sign-in: the entry screen follows.
        qWarning().noquote() << "saved sign-in check failed:" << e.what();
    }
    if (!self)
        co_return;
    m_loginResult = loggedIn;
    scheduleRebuild();
}

void Home::changeRoute(const QString &route, const QVariantMap &data)
{
    m_routeData = data;
    m_route = route;
    ++m_routeGeneration;
    scheduleRebuild();
}

ChangeRoute Home::changeRouteCallback()
{
    QPointer<Home> self(this);
    return [self](const QString &route, const QVariantMap &data) {
        if (self)
            self->changeRoute(route, data);
    };
}

Home::~Home() = default;

RouteScope *Home::routeScope() const
{
    return m_scope;
}

SideBarMenu *Home::sideBar() const
{
    return m_sideBar;
}

Entry *Home::entry() const
{
    return m_entry;
}

QWidget *Home::screen() const
{
    return m_scope ? m_scope->screen() : nullptr;
}

bool Home::handleSystemBack()
{
    if (m_state != State::Shell || !m_scope)
        return false;
    m_scope->goBack();
    return true;
}

void Home::scheduleRebuild(int delayMs)
{
    // A resize waits until the burst settles, but never delays a pending prompt rebuild.
    if (delayMs > 0 && m_rebuildTimer.isActive() && m_rebuildTimer.interval() == 0)
        return;
    m_rebuildTimer.start(delayMs);
}

void Home::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyShellLayout();
    scheduleRebuild(kResizeSettleMs);
}

void Home::requestSync()
{
    const auto store = m_providers.storeProvider().store;
    const QString storeID = store && store->storeID ? *store->storeID : QString();
    ++m_syncRequests;
    fireAndForget(func_helper::syncData(storeID), "sync replay");
    emit syncRequested(storeID);
}

void Home::rebuild()
{
    m_rebuildTimer.stop();
    requestSync();

    const ThemeProvider &theme = m_providers.themeProvider();
    const ThemeData &data = theme.getTheme();
    PlatformServices::instance().applySystemBarStyle(theme.getSystemStyle());
    const QColor page = theme_style::pageColor(data);
    theme_style::setBackground(this, page);
    theme_style::setBackground(m_contentArea, page);
    if (auto *topBar = m_checkingPage->findChild<QWidget *>(QStringLiteral("homeTopBar")))
        theme_style::setBackground(topBar, data.primaryColor);

    if (!m_loginResult) {
        showState(State::Checking);
    } else if (!m_providers.storeProvider().store) {
        showState(State::Entry);
    } else {
        showState(State::Shell);
        if (!m_sideBar) {
            m_sideBar = new SideBarMenu(m_providers, changeRouteCallback(), m_route, m_shell);
            static_cast<QHBoxLayout *>(m_shell->layout())->insertWidget(0, m_sideBar);
        }
        m_sideBar->setCurrentRoute(m_route);
        if (!m_scope || m_builtGeneration != m_routeGeneration) {
            // A new screen for every route switch; the old one leaves nothing behind.
            bool hadFocus = false;
            OpenerMark back;
            if (m_scope) {
                // As in the page stack: the screen opened takes the focus its
                // opener had, and going back gives it to the same control
                // of the screen built anew.
                const QWidget *opener = m_scope->window()->focusWidget();
                hadFocus = PageStack::releaseFocus(m_scope);
                m_openers.remove(m_builtRoute);
                if (hadFocus)
                    m_openers.insert(m_builtRoute, OpenerMark::of(opener));
                if (m_scope->backTarget().route == m_route)
                    back = m_openers.take(m_route);
                m_scope->hide();
                m_scope->deleteLater();
            }
            m_scope = MRoute::setScreen(m_providers, m_route, {changeRouteCallback()}, m_routeData,
                                        m_contentArea);
            m_contentArea->layout()->addWidget(m_scope);
            m_builtGeneration = m_routeGeneration;
            m_builtRoute = m_route;
            if (hadFocus) {
                m_scope->show();
                // A screen that focuses a control of its own as it shows (a
                // search's field) keeps it.
                if (!m_scope->isAncestorOf(m_scope->window()->focusWidget()))
                    back.focusIn(m_scope);
            }
        }
        applyShellLayout();
    }
    emit rebuilt();
}

void Home::showState(State state)
{
    if (state == State::Entry && !m_entry) {
        m_entry = new Entry(m_providers, m_entryHolder);
        m_entryHolder->layout()->addWidget(m_entry);
    } else if (state != State::Entry && m_entry) {
        m_entry->deleteLater();
        m_entry = nullptr;
    }
    QWidget *page = state == State::Checking ? m_checkingPage
                    : state == State::Entry  ? m_entryHolder
                                             : m_shell;
    if (m_stack->currentWidget() != page)
        PageStack::releaseFocus(m_stack->currentWidget());
    m_stack->setCurrentWidget(page);
    if (state != m_state) {
        m_state = state;
        emit stateChanged(state);
    }
}

void Home::applyShellLayout()
{
    // The width this page is laid out at is the logical width.
    if (m_sideBar)
        m_sideBar->setVisible(width() >= kSideBarMinWidth);
}
