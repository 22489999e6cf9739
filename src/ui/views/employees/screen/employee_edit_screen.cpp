/*
 * Adds or edits one employee on a ProfileForm. When the route carries an employeeID, getEmployee
 * looks it up in the app-wide cache, copies it into m_record and only then builds the form;
 * without one, the empty form is built at once. A photo can come from the record (base64 text or a
 * download), the camera or the gallery, and takePhoto puts each one into both the record and the
 * picker. submitForm copies the fields into m_record and sends a copy with the password and any
 * picked file. On success it updates the cached record when editing or clears the cache when
 * adding, then goes back to /employees.
 */
#include "views/employees/screen/employee_edit_screen.h"

#include "controllers/employee_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "helper/permission_helper.h"
#include "helper/picked_picture.h"
#include "views/employees/screen/employee_rights.h"
#include "widget/form_drop_down.h"
#include "widget/image_chooser.h"
#include "widget/my_image_picker.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const QString kEmployees = QStringLiteral("/employees");

} // namespace

// An empty or absent "employeeID" means adding: isEditing() is then false and no lookup runs.
EmployeeEditScreen::EmployeeEditScreen(Providers &providers, ChangeRoute changeRoute,
                                       QVariantMap routeData, QWidget *parent)
    : ProfileForm(providers, std::move(changeRoute), std::move(routeData),
                  QStringLiteral("employeeEditScreen"), QStringLiteral("Add Employee"), 24,
                  kEmployees, parent)
    , m_employeeID(m_routeData.value(QStringLiteral("employeeID")).toString())
{
    if (isEditing()) {
        setTitle(QStringLiteral("Edit Employee"));
        // The form is built only once the record is found, so the fields and the gender box start
        // from its values; until then isReady() stays false.
        fireAndForget(getEmployee(), "looking up the employee");
    } else {
        buildForm();
        m_ready = true;
    }
}

QCoro::Task<> EmployeeEditScreen::getEmployee()
{
    // The guard tells whether the screen was destroyed while the lookup ran; if it was, none of
    // its members may be touched.
    QPointer<EmployeeEditScreen> self(this);
    Providers &providers = m_providers;
    auto pending = employee_rights::findEmployee(providers, m_employeeID);
    const std::shared_ptr<EmployeeSchema> found = co_await pending;
    if (!self)
        co_return;
    if (!found) {
        showMessage(QStringLiteral("Employee not found"), false);
        leaveFor(kEmployees);
        co_return;
    }
    m_cached = found;
    // m_record is a copy, so the form's edits stay out of the cached record until a save succeeds;
    // m_cached is kept for applySaved.
    m_record = *found;
    buildForm();
    m_ready = true;
    const QString photo = m_record.profileImage.value_or(QString());
    // A photo flagged as an address and containing "https" is downloaded; any other non-empty text
    // is read as base64 bytes. An empty one leaves the picker's own image.
    if (m_record.url.value_or(false) && photo.contains(QLatin1String("https")))
        fireAndForget(downloadPhoto(photo), "downloading the employee photo");
    else if (!photo.isEmpty())
        m_photo->setImageBytes(QByteArray::fromBase64(photo.toLatin1()));
}

void EmployeeEditScreen::buildForm()
{
    // Each source starts its own pick; the two lambdas differ only in the source passed to
    // pickPicture.
    const auto camera = [this] {
        fireAndForget(pickPhoto(ImageChooser::Source::Camera), "picking the employee photo");
    };
    const auto file = [this] {
        fireAndForget(pickPhoto(ImageChooser::Source::Gallery), "picking the employee photo");
    };
    m_photo = new MyImagePicker(m_providers.themeProvider(), camera, file);
    addWidget(m_photo);
    m_name = addField(QStringLiteral("Employee Name"), QStringLiteral("employeeNameField"),
                      FormField::Kind::Text, required(QStringLiteral("Enter seller's name")));
    m_mobile =
        addField(QStringLiteral("Mobile Address"), QStringLiteral("mobileField"),
                 FormField::Kind::Number, required(QStringLiteral("Enter telephone number")));
    m_email = addField(QStringLiteral("Email"), QStringLiteral("emailField"),
                       FormField::Kind::Email, required(QStringLiteral("Enter email address")));
    m_address =
        addField(QStringLiteral("Address"), QStringLiteral("addressField"), FormField::Kind::Text,
                 required(QStringLiteral("Enter employee's address")));
    m_gender = new QComboBox;
    m_gender->setObjectName(QStringLiteral("genderField"));
    m_gender->setAccessibleName(QStringLiteral("Gender"));
    m_gender->addItems({QStringLiteral("Male"), QStringLiteral("Female")});
    // Index 1 is chosen only for the exact text "Female"; an absent, empty or other gender shows
    // "Male" (index 0), which is also where the add form starts.
    m_gender->setCurrentIndex(m_record.gender.value_or(QString()) == QLatin1String("Female") ? 1
                                                                                             : 0);
    addWidget(FormDropDown::fieldBox(QStringLiteral("Gender"), m_gender, nullptr));
    // Every change of the box writes the record at once; submitForm also reads the box again
    // before sending.
    connect(m_gender, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_record.gender = text; });
    disableWhileBusy(m_gender);
    // No password panel for a colleague who holds a right the signed-in
    // employee lacks: nobody raises their own rights through a sign-in.
    if (!isEditing() || employee_rights::mayManage(m_providers, m_record))
        m_password = addPasswordPanel(isEditing(), !isEditing(),
                                      QStringLiteral("Enter employee's password"));
    if (isEditing())
        addSubmitButton(QStringLiteral("Update Employee"), QStringLiteral("Updating employee..."),
                        QStringLiteral("submitButton"));
    else
        addSubmitButton(QStringLiteral("Add Employee"), QStringLiteral("Adding employee..."),
                        QStringLiteral("submitButton"));
    // For a new employee every field stays empty, since m_record is default-made.
    showRecord();
}

void EmployeeEditScreen::showRecord()
{
    m_name->edit()->setText(m_record.employeeName.value_or(QString()));
    m_mobile->edit()->setText(m_record.mobile.value_or(QString()));
    m_email->edit()->setText(m_record.email.value_or(QString()));
    m_address->edit()->setText(m_record.address.value_or(QString()));
}

QCoro::Task<> EmployeeEditScreen::downloadPhoto(QString url)
{
    QPointer<EmployeeEditScreen> self(this);
    auto pending = func_helper::urlImageToByte(url);
    const QByteArray bytes = co_await pending;
    // Only the first arrival counts, and a photo picked meanwhile wins.
    if (!self || m_photoBytes || bytes.isEmpty())
        co_return;
    // The download becomes the photo, and profileImage becomes its base64 text. It is not stored
    // in m_pickedPhoto, so it is not uploaded as a file.
    takePhoto(bytes);
}

QCoro::Task<> EmployeeEditScreen::pickPhoto(ImageChooser::Source source)
{
    QPointer<EmployeeEditScreen> self(this);
    auto picking = pickPicture(source);
    const std::optional<PickedPictureFile> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // Only a picked photo is kept for upload. Setting m_photoBytes through takePhoto also stops a
    // download still on its way from replacing it.
    m_pickedPhoto = picked->bytes;
    takePhoto(picked->bytes);
}

void EmployeeEditScreen::takePhoto(const QByteArray &bytes)
{
    m_photoBytes = bytes;
    // The record keeps the image as base64 text, so both photo sources reach the save through
    // profileImage.
    m_record.profileImage = QString::fromLatin1(bytes.toBase64());
    m_photo->setImageBytes(bytes);
}

void EmployeeEditScreen::submit()
{
    fireAndForget(submitForm(), "saving the employee");
}

QCoro::Task<> EmployeeEditScreen::submitForm()
{
    // An invalid form stops here, before m_record changes.
    if (!validateForm())
        co_return;
    // Nor through a colleague's sign-in e-mail.
    if (isEditing() && m_email->text() != m_record.email.value_or(QString()) &&
        !employee_rights::mayManage(m_providers, m_record)) {
        showMessage(PermissionHelper::refusalText(PermissionHelper::Action::ChangePermission,
                                                  PermissionHelper::kEmployee),
                    false);
        co_return;
    }
    // The fields are copied into m_record before the request, so a failed save leaves the form
    // showing the typed values.
    m_record.employeeName = m_name->text();
    m_record.mobile = m_mobile->text();
    m_record.email = m_email->text();
    m_record.address = m_address->text();
    m_record.gender = m_gender->currentText();
    // saved is the copy that is sent. The password is put only on it, so m_record never holds the
    // typed password.
    EmployeeSchema saved = m_record;
    // An empty field leaves the stored password as it is.
    saved.password = m_password ? m_password->text() : QString();
    const bool adding = !isEditing();
    const employee_rights::Save kind =
        adding ? employee_rights::Save::Add : employee_rights::Save::Profile;
    if (adding) {
        // A new employee is filed under the cached store's identifier.
        saved.storeID = m_providers.storeProvider().fetchCacheStore()->storeID;
        if (!saved.gender || saved.gender->isEmpty())
            saved.gender = QStringLiteral("Male");
    }
    // The upload sends the bytes read at the pick, not the chosen file again.
    const auto send = [saved, kind, picked = m_pickedPhoto] {
        return picked_picture::sendWithPicture(picked, [saved, kind](std::optional<QString> file) {
            EmployeeSchema withFile = saved;
            withFile.profileImageFile = file;
            return employee_rights::save(withFile, kind);
        });
    };
    // An empty result ends the save here: the form stays open and nothing is cached.
    auto request = guardedRequest("saving the employee", send, kRequestPause);
    const std::optional<QVariantMap> result = co_await request;
    if (!result)
        co_return;
    // A false "status" shows the service's "response" text and keeps the form open.
    if (!result->value(QStringLiteral("status")).toBool()) {
        showMessage(result->value(QStringLiteral("response")).toString(), false);
        co_return;
    }
    if (const std::optional<QString> notice = employee_rights::noticeOf(*result))
        showMessage(*notice, true);
    // The typed password is cleared only after a successful save.
    if (m_password)
        m_password->clear();
    EmployeeProvider &employees = m_providers.employeeProvider();
    // Adding leaves no cached record to update. The emptied cache also makes findEmployee fetch
    // the sellers again.
    if (adding)
        employees.sellers.clear(); // the list loads anew
    else if (m_cached)
        employee_rights::applySaved(m_providers, *m_cached, saved, kind);
    leaveFor(kEmployees);
}
