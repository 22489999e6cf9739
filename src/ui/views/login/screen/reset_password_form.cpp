/*
 * Completes a password reset from the mailed code and the new password entered twice. submit
 * starts resetPassword, which validates all three fields and sends the confirmed password with the
 * code through guardedRequest. When the service accepts, it clears the passwords and closes pages
 * back down to the sign-in page. On refusal it shows a message and the page stays.
 */
#include "views/login/screen/reset_password_form.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/fire_and_forget.h"

ResetPasswordForm::ResetPasswordForm(Providers &providers, QVariantMap args, QWidget *parent)
    : FormPage(providers, QStringLiteral("Enter reset code"), args, Layout{}, parent)
{
    setObjectName(QStringLiteral("resetPasswordForm"));
    // Only the length of the code is tested: the service decides the rest.
    m_code = addField(QStringLiteral("Reset Code"), QStringLiteral("resetCodeField"),
                      FormField::Kind::Number, [](const QString &text) {
                          // Example: "12345" is refused and "123456" passes; longer codes pass
                          // too.
                          return text.length() < 6 ? QStringLiteral("Enter valid reset code")
                                                   : QString();
                      });
    addSpacing(30);
    m_password =
        addField(QStringLiteral("Password"), QStringLiteral("passwordField"),
                 FormField::Kind::Password, [](const QString &text) {
                     // Length counts characters as typed, blanks included: seven fail, eight pass.
                     return text.length() < 8 ? QStringLiteral("Password is too short") : QString();
                 });
    addSpacing(30);
    m_confirm = addField(QStringLiteral("Confirm Password"), QStringLiteral("confirmPasswordField"),
                         FormField::Kind::Password, [this](const QString &text) {
                             // The confirmation is compared with the password field's text at
                             // validation time, so editing the first field after confirming makes
                             // this one fail on the next submit.
                             return text == m_password->text()
                                        ? QString()
                                        : QStringLiteral("Password does not match");
                         });
    addSpacing(40);
    addSubmitButton(QStringLiteral("Login"), QStringLiteral("Verifying..."),
                    QStringLiteral("resetPasswordButton"));
}

void ResetPasswordForm::submit()
{
    fireAndForget(resetPassword(), "password reset");
}

QCoro::Task<> ResetPasswordForm::resetPassword()
{
    if (!validateForm())
        co_return;
    dismissKeyboard();
    const QString resetCode = m_code->text();
    QString password = m_confirm->text(); // equal to the first field once valid
    StoreProvider &stores = m_providers.storeProvider();
    const auto send = [&stores, password, resetCode] {
        return stores.resetPassword(password, resetCode);
    };
    auto request = guardedRequest("password reset", send, kRequestPause);
    // The lambda sends its own copy; this clears only the local one before the await.
    password.clear();
    const std::optional<bool> reset = co_await request;
    if (!reset)
        co_return;
    if (*reset) {
        // Back to the sign-in page, in the mode and with the fields it had.
        forgetPasswords();
        closeUntil(QStringLiteral("login_form"));
    } else {
        showMessage(QStringLiteral("Reset code incorrect"), false);
    }
}
