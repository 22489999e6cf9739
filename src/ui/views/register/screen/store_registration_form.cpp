/*
 * Builds the store registration page from five validated fields, a two-row terms line and a submit
 * button, and sends the new store when the form is submitted. submit starts submitForm without
 * waiting on it. submitForm validates the fields, fills the shared store record from them and
 * saves it through guardedSave with the store provider's insert. The password stays on the record
 * only while its request runs. The terms and privacy links open pages of the configured web site
 * and report a failed launch instead of showing it. applyTheme recolours the terms texts and links
 * for a given theme.
 */
#include "views/register/screen/store_registration_form.h"

#include "app/platform_services.h"
#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/config.h"
#include "helper/email_pattern.h"
#include "helper/fire_and_forget.h"
#include "helper/url_launcher.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The shortest password either password field accepts; the messages below spell out the same 8.
constexpr int kMinPassword = 8;

// An empty result means the text passes, so only an empty text gets the message; a text of only
// blanks passes here, though the store name is trimmed when saved.
QString required(const QString &text, const QString &message)
{
    return text.isEmpty() ? message : QString();
}

QLabel *termsText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text format keeps the sentence from being read as rich text, whatever it contains.
    label->setTextFormat(Qt::PlainText);
    theme_style::setFont(label, 18);
    return label;
}

void setLinkColor(QPushButton *button, const QColor &color)
{
    // The border is always 2px and transparent until focus, so the focus ring in the link colour
    // does not shift the layout; one colour serves both the text and the ring.
    button->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid transparent;"
                                         " border-radius: 3px; background: transparent;"
                                         " color: %1; font-size: 18px; padding: 0px; }"
                                         " QPushButton:hover { text-decoration: underline; }"
                                         " QPushButton:focus { border-color: %1; }")
                              .arg(color.name()));
}

QPushButton *link(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Starts with the default link colour; applyTheme repaints it for a given theme.
    setLinkColor(button, theme_style::color(theme_style::Role::Link));
    return button;
}
} // namespace

StoreRegistrationForm::StoreRegistrationForm(Providers &providers, QVariantMap args,
                                             QWidget *parent)
    : FormPage(providers, QStringLiteral("Store registration"), args,
               Layout{/*headingGap*/ 20, /*openingGap*/ true}, parent)
    , m_store(std::make_shared<StoreSchema>())
{
    setObjectName(QStringLiteral("storeRegistrationForm"));
    m_storeName = addField(
        QStringLiteral("Store name"), QStringLiteral("storeNameField"), FormField::Kind::Text,
        [](const QString &text) { return required(text, QStringLiteral("Enter store name")); });
    addSpacing(20);
    m_fullName = addField(
        QStringLiteral("Full name"), QStringLiteral("fullNameField"), FormField::Kind::Text,
        [](const QString &text) { return required(text, QStringLiteral("Enter your full name")); });
    addSpacing(20);
    m_email = addField(QStringLiteral("Email address"), QStringLiteral("emailField"),
                       FormField::Kind::Email, [](const QString &text) {
                           // Trimmed before matching, as on saving, so surrounding blanks do not
                           // fail an address.
                           return email_pattern::matches(text.trimmed())
                                      ? QString()
                                      : QStringLiteral("Enter valid email address");
                       });
    addSpacing(20);
    m_password =
        addField(QStringLiteral("Password"), QStringLiteral("passwordField"),
                 FormField::Kind::Password, [](const QString &text) {
                     if (text.isEmpty())
                         return QStringLiteral("Enter password");
                     // Length counts UTF-16 code units: "abcdefgh" (8) passes and "abcdefg" (7)
                     // fails.
                     if (text.length() < kMinPassword)
                         return QStringLiteral("Password must not be less than 8 characters");
                     return QString();
                 });
    addSpacing(20);
    m_confirm =
        addField(QStringLiteral("Confirm password"), QStringLiteral("confirmPasswordField"),
                 FormField::Kind::Password, [this](const QString &text) {
                     if (text.isEmpty())
                         return QStringLiteral("Enter password");
                     // Mismatch is checked before length: with both fields "abc", the length
                     // message shows; with "abcdefgh" and "abcdefgx", the mismatch message shows.
                     if (text != m_password->text())
                         return QStringLiteral("Password does not match");
                     if (text.length() < kMinPassword)
                         return QStringLiteral("Password must not be less than 8 characters");
                     return QString();
                 });
    addSpacing(10);
    addWidget(termsLine(), Qt::AlignHCenter);
    addSpacing(10);
    addSubmitButton(QStringLiteral("Submit"), QStringLiteral("Registering..."),
                    QStringLiteral("submitButton"));
}

QWidget *StoreRegistrationForm::termsLine()
{
    // "By registering, you accept our Terms and Privacy policy", the two
    // names being links; it takes two rows, as one does not fit the form's width.
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("termsLine"));
    m_termsText = termsText(QStringLiteral("By registering, you accept our "), line);
    m_termsText->setObjectName(QStringLiteral("termsText"));
    m_termsLink = link(QStringLiteral("Terms "), QStringLiteral("termsLink"), line);
    m_andText = termsText(QStringLiteral("and "), line);
    m_privacyLink = link(QStringLiteral("Privacy policy"), QStringLiteral("privacyLink"), line);

    auto *links = new QHBoxLayout;
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(0);
    links->addStretch(1);
    links->addWidget(m_termsLink);
    links->addWidget(m_andText);
    links->addWidget(m_privacyLink);
    links->addStretch(1);
    auto *rows = new QVBoxLayout(line);
    rows->setContentsMargins(0, 10, 0, 10);
    rows->setSpacing(2);
    rows->addWidget(m_termsText, 0, Qt::AlignHCenter);
    rows->addLayout(links);

    // With this form as context, the connection ends when the form is destroyed.
    connect(m_termsLink, &QPushButton::clicked, this,
            [this] { openPage(QStringLiteral("/terms")); });
    connect(m_privacyLink, &QPushButton::clicked, this,
            [this] { openPage(QStringLiteral("/privacy")); });
    return line;
}

QUrl StoreRegistrationForm::websitePage(const QString &path)
{
    QString base = config::websiteUrl();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.contains(QLatin1String("://")))
        base.prepend(QStringLiteral("https://"));
    return QUrl(base + path);
}

void StoreRegistrationForm::openPage(const QString &path)
{
    const QUrl url = websitePage(path);
    // A successful launch needs nothing more; only a failure is logged and reported.
    if (url_launcher::launchUrl(url))
        return;
    // Nothing shows on the page; the failure goes to the error report.
    const QString message = QStringLiteral("Could not launch ") + url.toString();
    qWarning().noquote() << message;
    PlatformServices::instance().reportNonFatal(message);
}

void StoreRegistrationForm::applyTheme(const ThemeData &theme)
{
    const QColor text = theme.dark ? theme.mediumTitleColor : theme.smallTitleColor;
    // The pointers start null and are set only in termsLine, so a call before that skips them.
    for (QLabel *label : {m_termsText, m_andText}) {
        if (label)
            label->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    }
    for (QPushButton *link : {m_termsLink, m_privacyLink}) {
        if (link)
            setLinkColor(link, theme_style::color(theme, theme_style::Role::Link));
    }
}

void StoreRegistrationForm::submit()
{
    fireAndForget(submitForm(), "store registration");
}

QCoro::Task<> StoreRegistrationForm::submitForm()
{
    // Invalid input ends the submission before the record is touched.
    if (!validateForm())
        co_return;
    // A local copy of the record pointer, captured by value in send, so the record that is
    // inserted and the one cleared afterwards are the same object.
    const std::shared_ptr<StoreSchema> store = m_store;
    store->storeName = m_storeName->text().trimmed();
    store->owner = m_fullName->text();
    store->email = m_email->text().trimmed();
    // Taken from the confirm field, which validation has made equal to the password field.
    store->password = m_confirm->text(); // as typed, blanks included
    StoreProvider &stores = m_providers.storeProvider();
    const auto send = [&stores, store] { return stores.insert(store); };
    // A row id of 1 or more counts as stored, the same test the result check applies below.
    const auto stored = [](qint64 row) { return row >= 1; };
    auto request = guardedSave("store registration", send, stored, kRequestPause);
    const std::optional<qint64> rowid = co_await request;
    // The record keeps no password once its request is done, or was never sent.
    store->password.reset();
    // No row id means guardedSave gave no result; this method then shows nothing more.
    if (!rowid)
        co_return;
    // A row id below 1 shows a generic error and leaves the page and fields as they are, so the
    // user can submit again.
    if (*rowid < 1) {
        showMessage(QStringLiteral("An error occurred"), false);
    } else {
        showMessage(QStringLiteral("Registration successful"), true);
        // A second press during the last second cannot register twice: the
        // passwords it would need are gone.
        forgetPasswords();
        // The page closes kCloseDelay (one second) after the success message.
        delay::after(kCloseDelay, this, [this] { closePage(); });
    }
}
