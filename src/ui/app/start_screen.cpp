#include "app/start_screen.h"

#include "app/back_action.h"
#include "app/home.h"
#include "app/page_stack.h"
#include "app/scale_layer.h"
#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/theme_provider.h"
#include "views/login/screen/forgot_password_form.h"
#include "views/login/screen/login_form.h"
#include "views/login/screen/reset_password_form.h"
#include "views/register/screen/store_registration_form.h"
#include "widget/controls.h"
#include "widget/host_window.h"
#include "widget/scaling_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

StartScreen::StartScreen(Providers &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_scale(new ScaleLayer(ScaleLayer::appBreakpoints(), this))
    , m_pages(new PageStack)
{
    setObjectName(QStringLiteral("startScreen"));
    setWindowTitle(QStringLiteral("Vantro"));
    // United States English is the only locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    theme_style::setBackground(this, theme_style::kGrey100);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scale);
    m_scale->setContent(m_pages);

    registerPages();
    connect(&m_providers.themeProvider(), &ChangeNotifier::changed, this, &StartScreen::applyTheme);
    applyTheme();
    m_pages->pushNamed(QStringLiteral("/"));
    // The mouse's back button acts wherever the pointer is in this window.
    qApp->installEventFilter(this);
}

StartScreen::~StartScreen()
{
    qApp->removeEventFilter(this);
}

void StartScreen::registerPages()
{
    Providers &p = m_providers;
    m_pages->registerPage(QStringLiteral("/"), [&p](const QVariantMap &) { return new Home(p); });
    m_pages->registerPage(QStringLiteral("store_registration_form"), [&p](const QVariantMap &args) {
        return new StoreRegistrationForm(p, args);
    });
    m_pages->registerPage(QStringLiteral("login_form"),
                          [&p](const QVariantMap &args) { return new LoginForm(p, args); });
    m_pages->registerPage(QStringLiteral("forgot_password_form"), [&p](const QVariantMap &args) {
        return new ForgotPasswordForm(p, args);
    });
    m_pages->registerPage(QStringLiteral("reset_password_form"),
                          [&p](const QVariantMap &args) { return new ResetPasswordForm(p, args); });
}

Home *StartScreen::home() const
{
    return qobject_cast<Home *>(m_pages->page(0));
}

void StartScreen::applyTheme()
{
    // The page stack may live in a scaled scene, away from this window's
    // palette: it gets the theme itself and hands it to every page.
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    m_pages->setPalette(theme_style::palette(theme));
    m_pages->setAutoFillBackground(true);
    // The shared controls of every page and dialog.
    controls::useTheme(theme);
}

bool StartScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && back_action::isBackEvent(event)) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && hostWindow(widget) == this) {
            m_pages->handleBack();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool StartScreen::focusNextPrevChild(bool next)
{
    // Tab in the window walks by the one stop rule, as in a scaled page.
    // Qt's own walk takes a widget that hands its focus to a proxy for a
    // stop where the widget itself stands: a form page (whose proxy is its
    // first field) stands before its "Back", so Tab past the form's last
    // stop went to its first field and never round to "Back".
    // With nothing focused (a page just opened) Tab goes to the first stop
    // of the window and Shift+Tab to the last. Qt would walk from the window
    // itself, pass the windows of the scaled scenes on its chain and take
    // the Tab out of the window, so that the first Tab reached nothing.
    QWidget *from = focusWidget() ? focusWidget() : this;
    if (QWidget *to = scaling_view::nextStop(
            from, next, [this](const QWidget *w) { return w->window() == this; })) {
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void StartScreen::keyPressEvent(QKeyEvent *event)
{
    // Keys that reach the window itself (no widget took them on the way).
    if (back_action::isBackEvent(event)) {
        m_pages->handleBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
