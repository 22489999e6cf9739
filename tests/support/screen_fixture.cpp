/*
 * Prepares and tears down the environment of screen tests. start() clears the data, installs the
 * service double and the picture host, and saves a session whose token the double accepts. It then
 * makes fresh state holders and signs the owner in. stop() takes these down in reverse order, and
 * a recorder lambda collects every route switch into `switched`. startAsOwner and stopAsOwner form
 * a lighter pair that fills a caller's own pointers and switches delays to immediate until stop.
 */
#include "screen_fixture.h"

#include "await.h"
#include "picture_host.h"
#include "product_fixture.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/delay.h"
#include "helper/khttp.h"
#include "helper/settings.h"
#include "models/login_model.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/image_chooser.h"
#include "widget/loading_dialog.h"
#include "widget/truthy_snackbar.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

namespace vantro_test {

// Order matters here. The double must exist before insertDB so that the saved token is one it
// issued. The providers must exist before signIn, which writes into their store provider.
void ScreenFixture::start(QObject *parent)
{
    resetData();
    truthy_snackbar::clearMessages();
    KHTTP::setTimeoutMs(5000);
    service = new ServiceDouble(parent);
    service->install();
    host = new PictureHost(parent);
    host->install();
    host->pictures.insert(QStringLiteral("red.png"), pngBytes(Qt::red));
    host->pictures.insert(QStringLiteral("green.png"), pngBytes(Qt::green));
    await(LoginModel::insertDB(QStringLiteral("store"), kProductStore,
                               service->issueToken(kProductStore)));
    providers = std::make_unique<Providers>();
    // The route record is reset so each test counts switches from zero.
    switched = {};
    signIn();
}

void ScreenFixture::stop()
{
    // The holders go below: let the loads the screens started end first.
    waitForLoadsToEnd();
    // Only top-level dialogs are deleted; other top-level widgets stay.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(w))
            delete w;
    }
    // The holders go before the double and the host they may still talk to.
    providers.reset();
    delete service;
    delete host;
    service = nullptr;
    host = nullptr;
    ImageChooser::install(nullptr);
}

ChangeRoute ScreenFixture::recorder()
{
    // The lambda captures this, so the fixture must outlive the screen holding the callback. Each
    // switch overwrites route and data and adds one to count.
    return [this](const QString &route, const QVariantMap &data) {
        switched.route = route;
        switched.data = data;
        ++switched.count;
    };
}

void ScreenFixture::signIn(bool owner)
{
    // The owner's id is the store id itself; an employee signs in as "emp-1". Each call replaces
    // the provider's store with a new one.
    const QString id = owner ? kProductStore : QStringLiteral("emp-1");
    settings::setValue("id", id);
    auto store = std::make_shared<StoreSchema>();
    store->storeID = kProductStore;
    store->employeeID = id;
    if (!m_currency.isEmpty())
        store->currency = m_currency;
    providers->storeProvider().store = store;
}

ConfirmDeleteDialog *openConfirmDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Returns the first visible one; hidden dialogs are skipped.
        if (auto *d = qobject_cast<ConfirmDeleteDialog *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

bool progressShown()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<loading_dialog::LoadingDialog *>(w) && w->isVisible())
            return true;
    }
    return false;
}

QStringList messages()
{
    QStringList texts;
    for (const auto &m : truthy_snackbar::lastMessages())
        texts.append(m.text);
    return texts;
}

void typeInto(QLineEdit *edit, const QString &text)
{
    // Selecting everything first makes the typed text replace the old text instead of being
    // appended.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

std::shared_ptr<StoreSchema> startAsOwner(QObject *parent, const QString &storeID,
                                          ServiceDouble *&service,
                                          std::unique_ptr<Providers> &providers)
{
    service = startService(parent, storeID);
    delay::setMode(delay::Mode::Immediate);
    truthy_snackbar::clearMessages();
    // The owner's id is the store id.
    settings::setValue(settings::kId, storeID); // the owner
    providers = std::make_unique<Providers>();
    auto store = std::make_shared<StoreSchema>();
    store->storeID = storeID;
    store->employeeID = QStringLiteral("emp-1");
    store->currency = QStringLiteral("$");
    providers->storeProvider().store = store;
    return store;
}

void stopAsOwner(ServiceDouble *&service, std::unique_ptr<Providers> &providers)
{
    // The holders are dropped before the double they talk to, and real delays are restored for the
    // next test.
    providers.reset();
    delete service;
    service = nullptr;
    delay::setMode(delay::Mode::Real);
}

} // namespace vantro_test
