#pragma once

#include "helper/change_route.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class ConfirmDeleteDialog;
class Providers;
struct StoreSchema;
class QLineEdit;
class ServiceDouble;

namespace vantro_test {

class PictureHost;

// Where a screen last sent the content area, and how often it did.
struct RouteSwitch
{
    QString route;
    QVariantMap data;
    int count = 0;
};

// The set-up that tests of single screens share: a fresh installation, the
// service double with a saved session of kProductStore, a picture host
// serving "red.png" and "green.png", state holders of the test's own and a
// change-route callback that records each switch.
//
//     vantro_test::ScreenFixture f;
//     void init() { f.start(this); }
//     void cleanup() { f.stop(); }
//     ... MyScreen screen(*f.providers, f.recorder()); ... f.switched.route ...
class ScreenFixture
{
public:
    // The store's currency for signIn(); empty leaves it unset.
    explicit ScreenFixture(QString currency = {})
        : m_currency(std::move(currency))
    {
    }

    // In init(): everything above, the owner signed in.
    void start(QObject *parent);
    // In cleanup(): closes dialogs left open, drops the holders and the
    // double, and forgets an installed image chooser.
    void stop();

    ChangeRoute recorder();
    // Acts out a sign-in of the owner or of the employee "emp-1".
    void signIn(bool owner = true);

    ServiceDouble *service = nullptr;
    PictureHost *host = nullptr;
    std::unique_ptr<Providers> providers;
    RouteSwitch switched;

private:
    QString m_currency;
};

// The open confirmation dialog, or null.
ConfirmDeleteDialog *openConfirmDialog();
// True while a progress dialog is shown.
bool progressShown();
// The texts of the last bottom messages, oldest first.
QStringList messages();
// Replaces the edit's text by typing, as a person would.
void typeInto(QLineEdit *edit, const QString &text);

// The lighter set-up of screen tests that act as the owner of one store
// without a saved session: the service double, immediate delays, no message
// left over, the owner's id in the settings and new state holders whose store
// is storeID (employee "emp-1", currency "$"), which it returns.
//
//     void init() { vantro_test::startAsOwner(this, kStore, m_service, m_providers); }
//     void cleanup() { ... vantro_test::stopAsOwner(m_service, m_providers); }
std::shared_ptr<StoreSchema> startAsOwner(QObject *parent, const QString &storeID,
                                          ServiceDouble *&service,
                                          std::unique_ptr<Providers> &providers);
// Drops the holders and the double; delays are real again.
void stopAsOwner(ServiceDouble *&service, std::unique_ptr<Providers> &providers);

} // namespace vantro_test
