/*
 * Asks the store service to mail a reset code to the typed address. submit starts sendEmailAddress
 * without waiting for it. That coroutine validates the field and sends the address through
 * guardedRequest. When the service says yes, it opens the reset-code page above this one;
 * otherwise it shows a refusal under the form.
 */
#include "views/login/screen/forgot_password_form.h"

#include "app/page_stack.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/email_pattern.h"
#include "helper/fire_and_forget.h"

ForgotPasswordForm::ForgotPasswordForm(Providers &providers, QVariantMap args, QWidget *parent)
    : FormPage(providers, QStringLiteral("Enter email address"), args, Layout{}, parent)
{
    setObjectName(QStringLiteral("forgotPasswordForm"));
    // The address is tested and sent as typed: blanks around it are refused.
    m_email = addField(QStringLiteral("Email address"), QStringLiteral("emailField"),
                       FormField::Kind::Email, [](const QString &text) {
                           return email_pattern::matches(text)
                                      ? QString()
                                      : QStringLiteral("Enter valid email address/store name");
                       });
    addSpacing(40);
    addSubmitButton(QStringLiteral("Send"), QStringLiteral("Verifying..."),
                    QStringLiteral("sendButton"));
}

void ForgotPasswordForm::submit()
{
    fireAndForget(sendEmailAddress(), "reset code request");
}

QCoro::Task<> ForgotPasswordForm::sendEmailAddress()
{
    if (!validateForm())
        co_return;
    dismissKeyboard();
    const QString email = m_email->text();
    StoreProvider &stores = m_providers.storeProvider();
    const auto send = [&stores, email] { return stores.sendEmailAddress(email); };
    // The lambda holds its own copy of the address, so the request no longer reads the field after
    // this point.
    auto request = guardedRequest("reset code request", send, kRequestPause);
    const std::optional<bool> sent = co_await request;
    if (!sent)
        co_return;
    if (*sent) {
        // The reset page is pushed only while this form is still the top page, so it never lands
        // above a page opened in the meantime.
        if (PageStack *pages = PageStack::of(this); pages && pages->top() == this)
            pages->pushNamed(QStringLiteral("reset_password_form"));
    } else {
        showMessage(QStringLiteral("Invalid email address"), false);
    }
}
