#include "views/components/screen.h"

#include "app/page_stack.h"
#include "controllers/change_notifier.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/restore_marks.h"
#include "helper/text_forms.h"
#include "widget/enter_key.h"
#include "widget/plain_tool_tip.h"
#include "widget/truthy_snackbar.h"

#include <QDebug>
#include <QPushButton>

namespace {
// Hidden on purpose by its owner (not merely not shown yet).
bool hiddenByOwner(const QWidget *widget)
{
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
           widget->testAttribute(Qt::WA_WState_Hidden);
}
} // namespace

Screen::Screen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
               QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_changeRoute(std::move(changeRoute))
    , m_routeData(std::move(routeData))
{
    enter_key::install();
    plain_tool_tip::install();
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { refresh(); });
}

bool Screen::isOpen() const
{
    // The page stack hides the pages below its top one: those stay open.
    const PageStack *pages = PageStack::of(this);
    const QWidget *page = this;
    for (const QWidget *w = this; w && w != pages; w = w->parentWidget()) {
        page = w;
        if (w->parentWidget() != pages && hiddenByOwner(w))
            return false;
    }
    if (!pages)
        return true;
    for (int i = 0; i < pages->depth(); ++i) {
        if (pages->page(i) == page)
            return true;
    }
    return false;
}

int Screen::runningRequests()
{
    return s_running;
}

void Screen::watch(ChangeNotifier &holder)
{
    connect(&holder, &ChangeNotifier::changed, &m_refreshTimer, qOverload<>(&QTimer::start),
            Qt::UniqueConnection);
}

void Screen::setBusyButton(QPushButton *button, const QString &busyCaption)
{
    m_busyButton = button;
    m_busyCaption = busyCaption;
}

void Screen::beginLeaving()
{
    setBusy(true);
    m_leaving = true;
}

void Screen::setBusy(bool busy, const QString &caption)
{
    // Leaving holds the busy state to the end.
    if (m_leaving)
        return;
    if (m_busyButton) {
        if (busy && !m_busy)
            m_idleCaption = m_busyButton->text();
        if (busy)
            m_busyButton->setText(caption.isEmpty() ? m_busyCaption : caption);
        else if (m_busy)
            m_busyButton->setText(m_idleCaption);
        m_busyButton->setEnabled(!busy);
    }
    for (const QPointer<QWidget> &widget : std::as_const(m_busyDisabled)) {
        if (widget)
            widget->setEnabled(!busy);
    }
    m_busy = busy;
}

void Screen::showMessage(const QString &text, bool ok)
{
    truthy_snackbar::show(this, m_providers.themeProvider(), text, ok);
}

void Screen::showFailure(const char *what, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RestoredMeanwhileError &e) {
        // Says what to do: the change was built on rows a restore replaced.
        qWarning().noquote() << what << "refused:" << e.what();
        showMessage(e.message(), false);
        return;
    } catch (const AmountError &e) {
        // An amount beyond what money holds: the refusal says which.
        qWarning().noquote() << what << "refused:" << e.what();
        showMessage(e.message(), false);
        return;
    } catch (const std::exception &e) {
        qWarning().noquote() << what << "failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << what << "failed";
    }
    showMessage(QStringLiteral("An error occurred"), false);
}

QCoro::Task<std::optional<PickedPictureFile>> Screen::pickPicture(ImageChooser::Source source)
{
    if (isBusy() && m_picksReading == 0)
        co_return std::nullopt; // a save is running: it must not change under it
    QPointer<Screen> self(this);
    auto choosing = ImageChooser::current().choose(this, source);
    const std::optional<QString> path = co_await choosing;
    if (!self || !path)
        co_return std::nullopt; // cancelled: the picture stays as it was
    const int pick = ++m_picks;
    ++m_picksReading;
    // Nothing is saved yet: the button says what holds it.
    setBusy(true, QStringLiteral("Reading picture..."));
    auto reading = ImageChooser::current().read(*path);
    const picked_picture::Picked picked = co_await reading;
    if (!self)
        co_return std::nullopt;
    if (--m_picksReading == 0)
        setBusy(false);
    if (pick != m_picks)
        co_return std::nullopt; // a later pick replaced this one
    if (!picked.taken()) {
        showMessage(picked.error, false);
        co_return std::nullopt;
    }
    co_return PickedPictureFile{*path, picked.bytes};
}

bool Screen::openBeforeSending(const QPointer<Screen> &self)
{
    if (self && self->isOpen())
        return true;
    if (self)
        self->setBusy(false);
    return false;
}

bool Screen::finishRequest(const QPointer<Screen> &self, const char *what, std::exception_ptr error)
{
    if (!self)
        return false;
    self->setBusy(false);
    // A screen closed meanwhile shows nothing: the request itself stands.
    if (!self->isOpen())
        return false;
    if (error) {
        self->showFailure(what, error);
        return false;
    }
    return true;
}

QCoro::Task<bool> Screen::permitted(QString area, PermissionHelper::Action action)
{
    QPointer<Screen> self(this);
    Providers &providers = m_providers;
    const auto store = providers.storeProvider().fetchCacheStore();
    const auto send = [&providers, store, area] {
        return PermissionHelper::hasPermission(providers, store, area);
    };
    auto request = guardedRequest("checking a permission", send);
    const auto granted = co_await request;
    if (!self || !granted)
        co_return false;
    if (!*granted)
        showMessage(PermissionHelper::refusalText(action, area), false);
    co_return *granted;
}
