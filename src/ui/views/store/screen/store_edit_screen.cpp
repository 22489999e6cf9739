/*
 * Edits the store profile: the form copies the current store into a working record, fills its
 * fields from that record, takes logo picks and downloads, and saves through a store provider of
 * its own. fillCopy must run before buildForm, because the form reads the record, the owner flag
 * and the decoded logo bytes that fillCopy sets. Logo state is spread over m_logoBytes (a picture
 * the form can show), m_keptLogo (stored text it could not read) and the record's logo and
 * logoFile, and takeLogo sets them together. Submitting reads the fields, saves a copy, then
 * reloads the store and leaves.
 */
#include "views/store/screen/store_edit_screen.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "helper/picked_picture.h"
#include "helper/settings.h"
#include "views/register/item/image_picker.h"
#include "widget/country_list.h"
#include "widget/form_drop_down.h"
#include "widget/image_chooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The picture read from the Qt resources when a store is saved with no logo text.
const QString kPlaceholder = QStringLiteral(":/assets/images/placeholder.jpg");

// An absent value reads as an empty string.
QString textOf(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// An empty string counts the same as an absent one.
bool holdsText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// A logo text that names a picture elsewhere: never decoded as base64.
bool isAddress(const QString &logo)
{
    return logo.contains(QLatin1String("http"));
}

// Decoding stops at any character outside base64, and an empty result also counts as no picture,
// so the caller keeps the text instead.
std::optional<QByteArray> decodeLogo(const QString &logo)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(logo.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

// A missing or unreadable file gives nullopt, while an empty file gives empty bytes, which callers
// must check for themselves.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The label takes the row's stretch and the box sits at its right; the buddy link lets the label
// hand focus to the box.
QCheckBox *checkRow(QWidget *panel, QVBoxLayout *rows, const QString &text, const QString &name)
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(text, panel);
    label->setTextFormat(Qt::PlainText);
    auto *box = new QCheckBox(panel);
    box->setObjectName(name);
    box->setAccessibleName(text);
    label->setBuddy(box);
    row->addWidget(label, 1);
    row->addWidget(box);
    rows->addLayout(row);
    return box;
}

// The logo steps of a profile save: a picked or downloaded file goes as the
// part "logo"; a base64 logo is written to a file first; a store without a
// logo gets the placeholder; a stored logo the form could not read (an
// address) stays as it is and no logo part goes.
QCoro::Task<> prepareLogo(std::shared_ptr<StoreSchema> record, std::optional<QString> kept)
{
    // A file that is already set is uploaded as it is, with nothing left to prepare.
    if (holdsText(record->logoFile))
        co_return;
    // A kept text goes back into the record, and the file is dropped so that no logo part is sent.
    if (kept) {
        record->logo = kept;
        record->logoFile.reset();
        co_return;
    }
    // If the placeholder cannot be read, the logo stays as it was and is still passed on below.
    if (!holdsText(record->logo)) {
        QFile placeholder(kPlaceholder);
        if (placeholder.open(QIODevice::ReadOnly))
            record->logo = QString::fromLatin1(placeholder.readAll().toBase64());
    }
    // The base64 text is written to a file, and that file's path becomes the upload.
    auto pending = func_helper::base64ToImage(record->logo);
    record->logoFile = co_await pending;
}

// Returns the row count reported by the provider's insert or update.
QCoro::Task<qint64> saveStore(std::shared_ptr<StoreSchema> record, std::optional<QString> kept)
{
    StoreProvider saver; // a holder of its own for this save
    // A record without a store ID is inserted as it stands, skipping the logo steps.
    if (!holdsText(record->storeID)) {
        auto inserting = saver.insert(record);
        co_return co_await inserting;
    }
    // Taken before prepareLogo changes logoFile: it is true only when the file will be made from
    // base64 text rather than picked or downloaded.
    const bool writesLogo = !holdsText(record->logoFile) && !kept;
    auto preparing = prepareLogo(record, kept);
    co_await preparing;
    // A logo file written for this save goes once the save has ended.
    const auto written = writesLogo && holdsText(record->logoFile)
                             ? std::make_shared<picked_picture::UploadFile>(*record->logoFile)
                             : nullptr;
    auto updating = saver.update(record);
    co_return co_await updating;
}

} // namespace

StoreEditScreen::StoreEditScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : ProfileForm(providers, std::move(changeRoute), {}, QStringLiteral("storeEditScreen"),
                  QStringLiteral("Edit Store"), 24, QStringLiteral("/"), parent)
    , m_record(std::make_shared<StoreSchema>())
{
    fillCopy();
    buildForm();
    // Only a logo flagged as an address is downloaded; in that case fillCopy has left the record's
    // logo unset and kept the address.
    if (m_loaded->url.value_or(false) && holdsText(m_loaded->logo))
        startLogoDownload(*m_loaded->logo);
    watch(m_providers.storeProvider());
}

void StoreEditScreen::fillCopy()
{
    // A store that is not loaded yet gives an empty schema, so every field falls back to its
    // default below.
    const std::shared_ptr<StoreSchema> current = m_providers.storeProvider().store;
    // m_loaded is a snapshot: later changes to the provider's store do not reach it.
    m_loaded = std::make_shared<StoreSchema>(current ? *current : StoreSchema());
    const StoreSchema &s = *m_loaded;
    StoreSchema &r = *m_record;
    r.storeID = s.storeID;
    // Currency and gender fall back to their defaults when empty, but the footer only when absent,
    // so an empty footer stays empty.
    r.currency = holdsText(s.currency) ? *s.currency : QStringLiteral("$");
    r.invoiceFooter =
        s.invoiceFooter ? *s.invoiceFooter : QStringLiteral("Thanks for your patronage");
    r.gender = holdsText(s.gender) ? *s.gender : QStringLiteral("Male");
    r.usePaypal = s.usePaypal.value_or(0);
    r.usePaystack = s.usePaystack.value_or(0);
    // Each of these text fields is copied through member pointers, with an absent value turned
    // into an empty string.
    for (auto field :
         {&StoreSchema::address, &StoreSchema::country, &StoreSchema::city, &StoreSchema::state,
          &StoreSchema::email, &StoreSchema::storeName, &StoreSchema::mobile, &StoreSchema::owner,
          &StoreSchema::about, &StoreSchema::paypalClientID, &StoreSchema::paystackKey,
          &StoreSchema::deliveryPolicy})
        r.*field = textOf(s.*field);
    r.password = QString();

    // An empty signed-in ID never makes the user the owner, even against an empty store ID.
    const QString signedIn = settings::value(settings::kId);
    m_owner = !signedIn.isEmpty() && signedIn == textOf(s.storeID);

    const QString logo = textOf(s.logo);
    if (s.url.value_or(false)) {
        // Downloaded below; until a picture arrives the stored address stays.
        if (!logo.isEmpty())
            m_keptLogo = logo;
        return;
    }
    r.logo = s.logo;
    // The text "null" counts as no logo, the same as an empty one.
    if (logo.isEmpty() || logo == QLatin1String("null")) {
        r.logo.reset();
        return;
    }
    // Address text is never decoded, so m_logoBytes stays empty and the text is kept below.
    if (!isAddress(logo))
        m_logoBytes = decodeLogo(logo);
    if (!m_logoBytes)
        m_keptLogo = logo; // an address, or text that is not a picture
}

void StoreEditScreen::buildForm()
{
    const StoreSchema &r = *m_record;
    m_fullName = addField(QStringLiteral("Full Name"), QStringLiteral("fullNameField"),
                          FormField::Kind::Text, required(QStringLiteral("Enter full name")));
    m_mobile =
        addField(QStringLiteral("Mobile Address"), QStringLiteral("mobileField"),
                 FormField::Kind::Number, required(QStringLiteral("Enter telephone number")));
    m_storeName = addField(QStringLiteral("Store Name"), QStringLiteral("storeNameField"),
                           FormField::Kind::Text, required(QStringLiteral("Enter store's name")));

    QWidget *logoPanel = addPanel(QStringLiteral("logoPanel"));
    auto *logoRows = new QVBoxLayout(logoPanel);
    logoRows->setContentsMargins(10, 10, 10, 10);
    auto *logoHeading = new QLabel(QStringLiteral("Store Logo"), logoPanel);
    logoHeading->setObjectName(QStringLiteral("logoHeading"));
    logoHeading->setTextFormat(Qt::PlainText);
    QFont headingFont = logoHeading->font();
    headingFont.setPixelSize(16);
    headingFont.setWeight(QFont::DemiBold);
    logoHeading->setFont(headingFont);
    // Each button starts a pick that runs on its own; the result arrives later through pickLogo.
    const auto camera = [this] {
        fireAndForget(pickLogo(ImageChooser::Source::Camera), "picking the store logo");
    };
    const auto file = [this] {
        fireAndForget(pickLogo(ImageChooser::Source::Gallery), "picking the store logo");
    };
    // The picker starts out showing the bytes decoded in fillCopy, if there are any.
    m_logo = new LogoPicker(m_providers.themeProvider(), camera, file, m_logoBytes, logoPanel);
    logoRows->addWidget(logoHeading);
    logoRows->addWidget(m_logo);

    m_email = addField(QStringLiteral("Email"), QStringLiteral("emailField"),
                       FormField::Kind::Email, required(QStringLiteral("Enter email address")));
    // The e-mail is the owner's sign-in and recovery address.
    m_email->setReadOnly(!m_owner);

    m_country = new QComboBox;
    m_country->setObjectName(QStringLiteral("countryPicker"));
    m_country->setAccessibleName(QStringLiteral("Country"));
    // Each item shows the name and dial code and carries the country code as data, which
    // countryPicker looks up.
    for (const country_list::Country &c : country_list::countries())
        m_country->addItem(QStringLiteral("%1 (+%2)").arg(c.name).arg(c.dialCode), c.code);
    addWidget(FormDropDown::fieldBox(QStringLiteral("Country"), m_country, nullptr));

    m_state = addField(QStringLiteral("State"), QStringLiteral("stateField"), FormField::Kind::Text,
                       required(QStringLiteral("Enter state address")));
    m_city = addField(QStringLiteral("City"), QStringLiteral("cityField"), FormField::Kind::Text,
                      required(QStringLiteral("Enter city address")));
    m_street = addField(QStringLiteral("Street"), QStringLiteral("streetField"),
                        FormField::Kind::Text, required(QStringLiteral("Enter street address")));

    m_gender = new QComboBox;
    m_gender->setObjectName(QStringLiteral("genderField"));
    m_gender->setAccessibleName(QStringLiteral("Gender"));
    m_gender->addItems({QStringLiteral("Male"), QStringLiteral("Female")});
    addWidget(FormDropDown::fieldBox(QStringLiteral("Gender"), m_gender, nullptr));

    m_footer = addField(QStringLiteral("Invoice Footer"), QStringLiteral("invoiceFooterField"),
                        FormField::Kind::Text);

    QWidget *payment = addPanel(QStringLiteral("paymentPanel"));
    auto *paymentRows = new QVBoxLayout(payment);
    paymentRows->setContentsMargins(10, 10, 10, 10);
    paymentRows->setSpacing(12);
    auto *paymentHeading =
        new QLabel(QStringLiteral("Payment Gateway settings (optional)"), payment);
    paymentHeading->setTextFormat(Qt::PlainText);
    QFont paymentFont = paymentHeading->font();
    paymentFont.setPixelSize(18);
    paymentFont.setWeight(QFont::DemiBold);
    paymentHeading->setFont(paymentFont);
    paymentRows->addWidget(paymentHeading);
    m_paypalID =
        new FormField(QStringLiteral("Paypal Client ID"), QStringLiteral("paypalClientIDField"),
                      FormField::Kind::Text, payment);
    m_paystackKey =
        new FormField(QStringLiteral("Paystack Key"), QStringLiteral("paystackKeyField"),
                      FormField::Kind::Text, payment);
    paymentRows->addWidget(m_paypalID);
    paymentRows->addWidget(m_paystackKey);
    m_usePaypal = checkRow(payment, paymentRows, QStringLiteral("Use Paypal"),
                           QStringLiteral("usePaypalBox"));
    m_usePaystack = checkRow(payment, paymentRows, QStringLiteral("Use Paystack"),
                             QStringLiteral("usePaystackBox"));

    m_currency = addField(QStringLiteral("Currency Symbol"), QStringLiteral("currencyField"),
                          FormField::Kind::Text);
    m_delivery =
        addTextArea(QStringLiteral("Delivery Policy"), QStringLiteral("deliveryPolicyField"), 5);
    m_about = addTextArea(QStringLiteral("About"), QStringLiteral("aboutField"), 5);
    // Without the owner's panel, readFields sends an empty password.
    if (m_owner)
        m_password = addPasswordPanel(true, false);
    addSubmitButton(QStringLiteral("Update store"), QStringLiteral("Updating store..."),
                    QStringLiteral("updateStoreButton"));

    // What the copy holds, into the fields.
    const auto put = [](FormField *field, const std::optional<QString> &value) {
        field->edit()->setText(textOf(value));
    };
    put(m_fullName, r.owner);
    put(m_mobile, r.mobile);
    put(m_storeName, r.storeName);
    put(m_email, r.email);
    put(m_state, r.state);
    put(m_city, r.city);
    put(m_street, r.address);
    put(m_footer, r.invoiceFooter);
    put(m_paypalID, r.paypalClientID);
    put(m_paystackKey, r.paystackKey);
    put(m_currency, r.currency);
    m_delivery->setPlainText(textOf(r.deliveryPolicy));
    m_about->setPlainText(textOf(r.about));
    // Any gender text other than "Female" shows as the first entry, Male.
    m_gender->setCurrentIndex(textOf(r.gender) == QLatin1String("Female") ? 1 : 0);
    // Any flag of 1 or more shows as checked.
    m_usePaypal->setChecked(r.usePaypal.value_or(0) >= 1);
    m_usePaystack->setChecked(r.usePaystack.value_or(0) >= 1);
    // The picker shows its first country until one is chosen; the record
    // keeps its own text (maybe none) until then.
    m_country->setCurrentIndex(qMax(0, country_list::indexOf(textOf(r.country))));

    // These connections keep the record in step with the drop-downs and boxes, while the text
    // fields are read only at submit.
    connect(m_gender, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_record->gender = text; });
    connect(m_usePaypal, &QCheckBox::toggled, this,
            [this](bool on) { m_record->usePaypal = on ? 1 : 0; });
    connect(m_usePaystack, &QCheckBox::toggled, this,
            [this](bool on) { m_record->usePaystack = on ? 1 : 0; });
    // activated fires only on a user's choice, not on setCurrentIndex, so the initial index writes
    // no country into the record.
    connect(m_country, &QComboBox::activated, this,
            [this](int index) { countryPicker(m_country->itemData(index).toString()); });
    disableWhileBusy(m_country);
    disableWhileBusy(m_gender);
}

void StoreEditScreen::countryPicker(const QString &code)
{
    // An unknown code leaves both the record and the picker unchanged.
    const int at = country_list::indexOf(code);
    if (at < 0)
        return;
    // The record keeps the country's name, not its code.
    m_record->country = country_list::countries().at(at).name;
    // The guard skips setting the index when the picker already shows that country.
    if (m_country->currentIndex() != at)
        m_country->setCurrentIndex(at);
}

void StoreEditScreen::startLogoDownload(const QString &url)
{
    // The download runs on its own and signals its end through logoDownloadEnded.
    fireAndForget(downloadLogo(url), "downloading the store logo");
}

QCoro::Task<> StoreEditScreen::downloadLogo(QString url)
{
    // The QPointer lets the coroutine notice that the screen was destroyed while it waited.
    QPointer<StoreEditScreen> self(this);
    auto pending = func_helper::urlToImage(url);
    QString file;
    // A failure is only logged: the file stays empty, readFile then finds nothing, and the signal
    // below still fires.
    try {
        file = co_await pending;
    } catch (const std::exception &e) {
        qWarning("The store logo could not be downloaded: %s", e.what());
    }
    if (!self)
        co_return;
    // A logo chosen meanwhile wins.
    if (!m_logoBytes) {
        // An empty downloaded file is ignored, the same as an unreadable one.
        if (const std::optional<QByteArray> bytes = readFile(file); bytes && !bytes->isEmpty())
            takeLogo(*bytes, file);
    }
    // Emitted whether or not a picture was taken.
    emit logoDownloadEnded();
}

QCoro::Task<> StoreEditScreen::pickLogo(ImageChooser::Source source)
{
    QPointer<StoreEditScreen> self(this);
    auto picking = pickPicture(source);
    const std::optional<PickedPictureFile> picked = co_await picking;
    // A cancelled pick, or a screen that is gone, changes nothing.
    if (!self || !picked)
        co_return;
    // No file: the save writes these bytes for the upload, not the chosen
    // file read again.
    takeLogo(picked->bytes, std::nullopt);
}

// Clearing the kept text makes the save use this picture. A downloaded logo passes its file, which
// prepareLogo then uploads directly; a picked logo passes none, so prepareLogo writes the base64
// text to a file.
void StoreEditScreen::takeLogo(const QByteArray &bytes, const std::optional<QString> &file)
{
    m_logoBytes = bytes;
    m_keptLogo.reset();
    m_record->logo = QString::fromLatin1(bytes.toBase64());
    m_logoFile = file;
    m_record->logoFile = file;
    m_logo->setImageBytes(bytes);
}

// Gender is read again here even though the connection already tracks it; country and payment
// flags come only from their connections.
void StoreEditScreen::readFields()
{
    StoreSchema &r = *m_record;
    r.owner = m_fullName->text();
    r.mobile = m_mobile->text();
    r.storeName = m_storeName->text();
    // A non-owner's e-mail comes from the loaded copy, not from the read-only field.
    r.email = m_owner ? m_email->text() : textOf(m_loaded->email);
    r.state = m_state->text();
    r.city = m_city->text();
    r.address = m_street->text();
    r.gender = m_gender->currentText();
    r.invoiceFooter = m_footer->text();
    r.paypalClientID = m_paypalID->text();
    r.paystackKey = m_paystackKey->text();
    r.currency = m_currency->text();
    r.deliveryPolicy = m_delivery->toPlainText();
    r.about = m_about->toPlainText();
    r.password = m_password ? m_password->text() : QString();
}

void StoreEditScreen::submit()
{
    fireAndForget(submitForm(), "saving the store");
}

QCoro::Task<> StoreEditScreen::submitForm()
{
    // The country is checked first because the picker is not a validated field and the record only
    // gets a country after a user's choice.
    if (!holdsText(m_record->country)) {
        showMessage(QStringLiteral("Select a country"), false);
        co_return;
    }
    if (!validateForm())
        co_return;
    readFields();
    // The save works on a copy, so the form's record keeps its own logo state.
    const auto record = std::make_shared<StoreSchema>(*m_record);
    const std::optional<QString> kept = m_keptLogo;
    // The password is cleared from the form's record right after the copy is taken, so it lives on
    // only in the save.
    m_record->password = QString();
    // The send captures the copy and the kept text by value, so it does not depend on the form's
    // record.
    const auto send = [record, kept] { return saveStore(record, kept); };
    // A save counts as stored only when it touched at least one row.
    const auto stored = [](qint64 rows) { return rows > 0; };
    auto request = guardedSave("saving the store", send, stored, kRequestPause);
    const std::optional<qint64> result = co_await request;
    if (!result || *result <= 0)
        co_return; // a result of 0 shows no message
    // The reload and the leave each run on their own; onBackPressed fetches the store once more
    // before leaving.
    fireAndForget(m_providers.storeProvider().getStore(), "reloading the store");
    fireAndForget(onBackPressed(), "leaving the store form");
}

QCoro::Task<> StoreEditScreen::onBackPressed()
{
    QPointer<StoreEditScreen> self(this);
    StoreProvider &stores = m_providers.storeProvider();
    // Any failure of the fetch is caught so that the form always goes on to leave.
    try {
        auto pending = stores.fetchStore();
        co_await pending;
    } catch (const std::exception &e) {
        // The store is saved: the form leaves all the same, never stuck busy.
        qWarning().noquote() << "store not read back:" << e.what();
    }
    // The route changes only if the screen still exists after the wait.
    if (self)
        leaveFor(QStringLiteral("/"));
}
