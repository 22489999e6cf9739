/*
 * Signs in a store owner or an employee, with the mode fixed at construction from the page
 * argument "type". submit picks one of two coroutines. Each one validates and reads the fields
 * through readFields and sends the credentials through guardedRequest. It then either forgets the
 * passwords and closes the page, or shows a refusal. An owner sign-in also starts loading the
 * employee list of the cached store. The forgot-password link pushes the recovery page on the same
 * page stack.
 */
#include "views/login/screen/login_form.h"

#include "app/page_stack.h"
#include "constants/theme_style.h"
#include "controllers/employee_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/email_pattern.h"
#include "helper/fire_and_forget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
bool ownerMode(const QVariantMap &args)
{
    return args.value(QStringLiteral("type")).toString() == QLatin1String("store");
}

QString headingFor(bool owner)
{
    return QStringLiteral("Login as ") +
           (owner ? QStringLiteral("Owner") : QStringLiteral("Employee"));
}
} // namespace

// ownerMode is evaluated twice because the FormPage base, which takes the heading, is built before
// m_ownerMode is set.
LoginForm::LoginForm(Providers &providers, QVariantMap args, QWidget *parent)
    : FormPage(providers, headingFor(ownerMode(args)), args, Layout{}, parent)
    , m_ownerMode(ownerMode(args))
{
    setObjectName(QStringLiteral("loginForm"));
    m_email = addField(QStringLiteral("Email address"), QStringLiteral("emailField"),
                       FormField::Kind::Email, [](const QString &text) {
                           return email_pattern::matches(text.trimmed())
                                      ? QString()
                                      : QStringLiteral("Enter valid email address");
                       });
    addSpacing(30);
    m_password = addField(QStringLiteral("Password"), QStringLiteral("passwordField"),
                          FormField::Kind::Password, [](const QString &text) {
                              // Any non-empty password passes here, even a single blank, since the
                              // text is not trimmed.
                              return text.isEmpty() ? QStringLiteral("Enter password") : QString();
                          });
    addSpacing(20);

    m_forgot = new QPushButton(QStringLiteral("Forgot Password?"));
    m_forgot->setObjectName(QStringLiteral("forgotPasswordLink"));
    m_forgot->setFlat(true);
    m_forgot->setCursor(Qt::PointingHandCursor);
    addWidget(m_forgot, Qt::AlignRight);
    // A recovery page opened above a pending sign-in would hide its outcome.
    disableWhileBusy(m_forgot);
    // Offered in both modes: the recovery always concerns an owner account.
    connect(m_forgot, &QPushButton::clicked, this, [this] {
        if (PageStack *pages = PageStack::of(this))
            pages->pushNamed(QStringLiteral("forgot_password_form"));
    });
    addSpacing(20);
    addSubmitButton(QStringLiteral("Login"), QStringLiteral("Verifying..."),
                    QStringLiteral("loginButton"));
}

void LoginForm::applyTheme(const ThemeData &theme)
{
    // The one link colour of the application, in both themes.
    const QColor link = theme_style::color(theme, theme_style::Role::Link);
    // The 2px transparent border takes the same room as the coloured focus border, so focusing the
    // link does not shift it; the link colour fills both %1 places.
    m_forgot->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid transparent;"
                                           " border-radius: 3px; background: transparent;"
                                           " color: %1; font-size: 14px; padding: 2px 0px; }"
                                           " QPushButton:hover { text-decoration: underline; }"
                                           " QPushButton:focus { border-color: %1; }")
                                .arg(link.name()));
}

void LoginForm::submit()
{
    // m_ownerMode never changes after construction, so the page keeps one mode for its whole life.
    if (m_ownerMode)
        fireAndForget(loginAsStoreOwnwer(), "owner sign-in");
    else
        fireAndForget(loginAsEmployee(), "employee sign-in");
}

bool LoginForm::readFields(QString *email, QString *password)
{
    // Validation comes first, so a failing field leaves the keyboard up and both out-parameters
    // untouched.
    if (!validateForm())
        return false;
    dismissKeyboard();
    *email = m_email->text().trimmed();
    *password = m_password->text(); // as typed, blanks included
    return true;
}

QCoro::Task<> LoginForm::loginAsStoreOwnwer()
{
    QString email;
    QString password;
    if (!readFields(&email, &password))
        co_return;
    Providers &providers = m_providers;
    StoreProvider &stores = providers.storeProvider();
    const auto send = [&stores, email, password] { return stores.login(email, password, 0); };
    auto request = guardedRequest("owner sign-in", send, kRequestPause);
    // The lambda keeps its own copies of email and password, so clearing the local password leaves
    // the request's copy intact and keeps the text out of this frame across the await.
    password.clear();
    // Empty when the page closed meanwhile: the sign-in itself stands.
    const std::optional<int> result = co_await request;
    if (!result)
        co_return;
    // Any nonzero result counts as a successful sign-in; zero is a refusal.
    if (*result != 0) {
        const auto store = stores.fetchCacheStore();
        // The employee list loads in the background for the cached store's identifier, an empty
        // string when there is none; the page closes without waiting for it.
        fireAndForget(providers.employeeProvider().fetchSellers(store->storeID.value_or(QString())),
                      "employee list");
        forgetPasswords();
        closePage();
    } else {
        showMessage(QStringLiteral("Email/Password incorrect"), false);
    }
}

QCoro::Task<> LoginForm::loginAsEmployee()
{
    QString email;
    QString password;
    if (!readFields(&email, &password))
        co_return;
    EmployeeProvider &employees = m_providers.employeeProvider();
    StoreProvider &stores = m_providers.storeProvider();
    const auto send = [&employees, &stores, email, password] {
        return employees.login(email, password, &employees, &stores);
    };
    auto request = guardedRequest("employee sign-in", send, kRequestPause);
    // As in the owner path, only this frame's copy is cleared; the lambda still holds the one it
    // sends.
    password.clear();
    const std::optional<bool> signedIn = co_await request;
    if (!signedIn)
        co_return;
    if (*signedIn) {
        forgetPasswords();
        closePage();
    } else {
        // One text for every refusal, whatever its cause.
        showMessage(QStringLiteral("This account does not exist"), false);
    }
}
