#pragma once

#include "schema/store_schema.h"
#include "views/components/form_page.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <memory>

class QLabel;
class QPushButton;

// The page "store_registration_form": a new store account from its name, the
// owner's name, the e-mail address and the password. Registration signs no
// one in: after "Registration successful" the page closes one second later.
class StoreRegistrationForm : public FormPage
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCloseDelay{1000};

    StoreRegistrationForm(Providers &providers, QVariantMap args = {}, QWidget *parent = nullptr);

    // The store record that every submission from this page hands on.
    std::shared_ptr<StoreSchema> store() const { return m_store; }
    // The product web site's page at this path ("/terms", "/privacy").
    static QUrl websitePage(const QString &path);

protected:
    void submit() override;
    void applyTheme(const ThemeData &theme) override;

private:
    QCoro::Task<> submitForm();
    void openPage(const QString &path);
    QWidget *termsLine();

    std::shared_ptr<StoreSchema> m_store;
    FormField *m_storeName;
    FormField *m_fullName;
    FormField *m_email;
    FormField *m_password;
    FormField *m_confirm;
    QLabel *m_termsText = nullptr;
    QLabel *m_andText = nullptr;
    QPushButton *m_termsLink = nullptr;
    QPushButton *m_privacyLink = nullptr;
};
