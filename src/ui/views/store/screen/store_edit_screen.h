#pragma once

#include "schema/store_schema.h"
#include "views/components/profile_form.h"

#include "widget/image_chooser.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class LogoPicker;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;

// "/store_edit_screen": the store profile. The form edits a private copy of
// the current store; nothing reaches the store, the service or the database
// until "Update store" succeeds. The sign-in e-mail and password are the
// owner's: an employee sees the e-mail read-only and no password panel.
class StoreEditScreen : public ProfileForm
{
    Q_OBJECT
public:
    static constexpr int kMaxPassword = 35;

    StoreEditScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    // The edited copy.
    const StoreSchema &record() const { return *m_record; }
    // True while the signed-in user is the store's owner.
    bool forOwner() const { return m_owner; }
    bool hasLogoBytes() const { return m_logoBytes.has_value(); }

    // The picked country's native name becomes the record's country.
    void countryPicker(const QString &code);

signals:
    // The download of the stored logo is over, taken or not.
    void logoDownloadEnded();

protected:
    void submit() override;

private:
    void fillCopy();
    void buildForm();
    void startLogoDownload(const QString &url);
    QCoro::Task<> downloadLogo(QString url);
    QCoro::Task<> pickLogo(ImageChooser::Source source);
    void takeLogo(const QByteArray &bytes, const std::optional<QString> &file);
    void readFields();
    QCoro::Task<> submitForm();
    QCoro::Task<> onBackPressed();

    std::shared_ptr<StoreSchema> m_record;
    std::shared_ptr<StoreSchema> m_loaded; // the current store as the form opened
    bool m_owner = true;
    std::optional<QByteArray> m_logoBytes;
    std::optional<QString> m_logoFile;
    // A stored logo the form could not turn into a picture (an address): the
    // save leaves it as it is.
    std::optional<QString> m_keptLogo;

    FormField *m_fullName = nullptr;
    FormField *m_mobile = nullptr;
    FormField *m_storeName = nullptr;
    LogoPicker *m_logo = nullptr;
    FormField *m_email = nullptr;
    QComboBox *m_country = nullptr;
    FormField *m_state = nullptr;
    FormField *m_city = nullptr;
    FormField *m_street = nullptr;
    QComboBox *m_gender = nullptr;
    FormField *m_footer = nullptr;
    FormField *m_paypalID = nullptr;
    FormField *m_paystackKey = nullptr;
    QCheckBox *m_usePaypal = nullptr;
    QCheckBox *m_usePaystack = nullptr;
    FormField *m_currency = nullptr;
    QPlainTextEdit *m_delivery = nullptr;
    QPlainTextEdit *m_about = nullptr;
    FormField *m_password = nullptr;
};
