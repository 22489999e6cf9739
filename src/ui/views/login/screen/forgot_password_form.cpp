#include "views/login/screen/forgot_password_form.h"

#include "app/page_stack.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/email_pattern.h"
#include "helper/fire_and_forget.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <chrono>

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
    dismissKeyboard();
    if (!validateForm())
        co_return;
    const QString email = m_email->text();
    setBusy(true);
    QPointer<ForgotPasswordForm> self(this);
    Providers &providers = m_providers;

    co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    if (!self || !self->isOpen())
        co_return;
    bool sent = false;
    std::exception_ptr error;
    try {
        QCoro::Task<bool> request = providers.storeProvider().sendEmailAddress(email);
        sent = co_await request;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || !self->isOpen())
        co_return;
    if (error) {
        showFailure("reset code request", error);
    } else if (sent) {
        if (PageStack *pages = PageStack::of(this); pages && pages->top() == this)
            pages->pushNamed(QStringLiteral("reset_password_form"));
    } else {
        showMessage(QStringLiteral("Invalid email address"), false);
    }
    setBusy(false);
}
