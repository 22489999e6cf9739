/*
 * Shows one check box per employee_rights flag and saves the ticks for one employee. The boxes are
 * made in flags() order, so m_boxes.at(i) and flags().at(i) always refer to the same flag;
 * showFlags and toggled rely on that. getEmployee copies the cached record, shows its flags and
 * sets m_ready, and from then on each tick must pass mayChangeFlag or is turned back. submitForm
 * sends the copy as a Rights save and, on success, writes it into the cache before returning to
 * /employees.
 */
#include "views/employees/screen/employee_permission_screen.h"

#include "controllers/providers.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "helper/permission_helper.h"
#include "views/employees/screen/employee_rights.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {
const QString kEmployees = QStringLiteral("/employees");
} // namespace

EmployeePermissionScreen::EmployeePermissionScreen(Providers &providers, ChangeRoute changeRoute,
                                                   QVariantMap routeData, QWidget *parent)
    : ProfileForm(providers, std::move(changeRoute), std::move(routeData),
                  QStringLiteral("employeePermissionScreen"),
                  QStringLiteral("Update Employee Permission"), 27, kEmployees, parent)
    , m_employeeID(m_routeData.value(QStringLiteral("employeeID")).toString())
{
    const QList<employee_rights::FlagRow> &rows = employee_rights::flags();
    // The row index i is captured so that toggled knows which flag changed; for example, the third
    // box toggles invoicePerm.
    for (int i = 0; i < rows.size(); ++i) {
        QWidget *panel = addPanel(rows.at(i).name + QStringLiteral("Panel"));
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(12, 10, 12, 10);
        auto *label = new QLabel(rows.at(i).label, panel);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        auto *box = new QCheckBox(panel);
        box->setObjectName(rows.at(i).name);
        box->setAccessibleName(rows.at(i).label);
        label->setBuddy(box);
        row->addWidget(label, 1);
        row->addWidget(box);
        disableWhileBusy(box);
        // Every change of the tick counts, however it was made (pointer, keyboard
        // or a screen reader's toggle); the screen's own changes block the signal.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { toggled(i, on); });
        m_boxes.append(box);
    }
    addSubmitButton(QStringLiteral("Set permission"), QStringLiteral("Updating permission..."),
                    QStringLiteral("setPermissionButton"));
    // The boxes exist before the lookup ends, so ticks made earlier reach toggled with m_ready
    // false and are turned back.
    fireAndForget(getEmployee(), "looking up the employee");
}

QCoro::Task<> EmployeePermissionScreen::getEmployee()
{
    QPointer<EmployeePermissionScreen> self(this);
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
    m_record = *found;
    m_record.password = QString(); // never re-sent from here
    // showFlags runs before m_ready is set; its changes are signal-blocked, so toggled sees none
    // of them.
    showFlags();
    m_ready = true;
    const QString photo = m_record.profileImage.value_or(QString());
    if (m_record.url.value_or(false) && photo.contains(QLatin1String("https")))
        fireAndForget(downloadPhoto(photo), "downloading the employee photo");
}

QCoro::Task<> EmployeePermissionScreen::downloadPhoto(QString url)
{
    QPointer<EmployeePermissionScreen> self(this);
    auto pending = func_helper::urlImageToByte(url);
    const QByteArray bytes = co_await pending;
    // The download is dropped when no bytes came, or when profileImage no longer equals the
    // address it was started for.
    if (!self || bytes.isEmpty() || m_record.profileImage != url)
        co_return;
    // Sent as text with the save.
    m_record.profileImage = QString::fromLatin1(bytes.toBase64());
}

void EmployeePermissionScreen::showFlags()
{
    const QList<employee_rights::FlagRow> &rows = employee_rights::flags();
    for (int i = 0; i < rows.size(); ++i) {
        // The blocker keeps setChecked from calling toggled, which would test the right and could
        // turn the tick back.
        const QSignalBlocker shown(m_boxes.at(i));
        m_boxes.at(i)->setChecked(employee_rights::holds(m_record, rows.at(i).flag));
    }
}

void EmployeePermissionScreen::toggled(int row, bool on)
{
    const employee_rights::Flag flag = employee_rights::flags().at(row).flag;
    // A refused tick is set back to !on, its previous state. This happens under a blocker so the
    // reset does not call toggled again.
    if (!m_ready || !employee_rights::mayChangeFlag(m_providers, m_record, flag)) {
        {
            const QSignalBlocker undone(m_boxes.at(row));
            m_boxes.at(row)->setChecked(!on);
        }
        showMessage(PermissionHelper::refusalText(PermissionHelper::Action::ChangePermission,
                                                  PermissionHelper::kEmployee),
                    false);
        return;
    }
    // The flag is written through its member pointer: a tick stores 1 and an untick 0, and holds()
    // reads 1 or more as held.
    m_record.*flag = on ? 1 : 0;
}

void EmployeePermissionScreen::submit()
{
    fireAndForget(submitForm(), "saving the permissions");
}

QCoro::Task<> EmployeePermissionScreen::submitForm()
{
    // Before the lookup finishes there is no record to save.
    if (!m_ready)
        co_return;
    // The copy is captured by value, so ticks made while the request runs are not sent.
    const EmployeeSchema saved = m_record;
    const auto send = [saved] {
        return employee_rights::save(saved, employee_rights::Save::Rights);
    };
    auto request = guardedRequest("saving the permissions", send, kRequestPause);
    const std::optional<QVariantMap> result = co_await request;
    if (!result)
        co_return;
    if (!result->value(QStringLiteral("status")).toBool()) {
        showMessage(result->value(QStringLiteral("response")).toString(), false);
        co_return;
    }
    if (const std::optional<QString> notice = employee_rights::noticeOf(*result))
        showMessage(*notice, true);
    // A Rights save puts the saved flags into the cache, and the holder tells its listeners.
    if (m_cached)
        employee_rights::applySaved(m_providers, *m_cached, saved, employee_rights::Save::Rights);
    leaveFor(kEmployees);
}
