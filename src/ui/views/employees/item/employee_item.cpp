#include "views/employees/item/employee_item.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "widget/app_icons.h"
#include "widget/cover_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Role = app_icons::Role;

QToolButton *chip(const QString &name, const QString &accessible, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    button->setToolTip(accessible);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

EmployeeItem::EmployeeItem(const ThemeProvider &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_name(new QLabel(this))
    , m_permission(
          chip(QStringLiteral("permissionButton"), QStringLiteral("Change permission"), this))
    , m_edit(chip(QStringLiteral("editButton"), QStringLiteral("Edit"), this))
    , m_rule(new QWidget(this))
    , m_photo(new CoverImage(this))
{
    setObjectName(QStringLiteral("employeeItem"));
    setAttribute(Qt::WA_StyledBackground, true);
    m_name->setObjectName(QStringLiteral("employeeName"));
    m_name->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_name, 20, 500);
    m_rule->setFixedHeight(1);
    m_rule->setObjectName(QStringLiteral("employeeRule"));
    m_rule->setAttribute(Qt::WA_StyledBackground, true);
    m_photo->setObjectName(QStringLiteral("employeePhoto"));
    m_photo->setFixedSize(100, 100);

    auto *top = new QHBoxLayout;
    top->addWidget(m_name, 1);
    top->addWidget(m_permission);
    top->addWidget(m_edit);
    m_address = line(int(Role::Place), QStringLiteral("employeeAddress"));
    m_mobile = line(int(Role::Phone), QStringLiteral("employeeMobile"));
    m_email = line(int(Role::Mail), QStringLiteral("employeeEmail"));
    auto *lines = new QVBoxLayout;
    for (QLabel *label : {m_address, m_mobile, m_email}) {
        auto *row = new QHBoxLayout;
        for (const auto &[icon, role] : std::as_const(m_icons)) {
            if (icon->property("line").value<QObject *>() == label)
                row->addWidget(icon);
        }
        row->addWidget(label, 1);
        lines->addLayout(row);
    }
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    bottom->addWidget(m_photo, 0, Qt::AlignTop);
    bottom->addLayout(lines, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addLayout(top);
    layout->addWidget(m_rule);
    layout->addLayout(bottom, 1);

    connect(m_edit, &QToolButton::clicked, this, [this] {
        if (m_employee)
            emit editRequested(m_employee->employeeID.value_or(QString()));
    });
    connect(m_permission, &QToolButton::clicked, this, [this] {
        if (m_employee)
            emit permissionRequested(m_employee->employeeID.value_or(QString()));
    });
    applyTheme();
}

QLabel *EmployeeItem::line(int icon, const QString &name)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    auto *iconLabel = new QLabel(this);
    iconLabel->setFixedSize(26, 26);
    iconLabel->setAlignment(Qt::AlignCenter);
    iconLabel->setProperty("line", QVariant::fromValue<QObject *>(label));
    m_icons.append({iconLabel, icon});
    return label;
}

QImage EmployeeItem::photo() const
{
    return m_photo->image();
}

EmployeeItem::Photo EmployeeItem::photoOf(const EmployeeSchema &employee)
{
    const QString image = employee.profileImage.value_or(QString());
    if (image.isEmpty())
        return Photo::Placeholder;
    if (employee.url.value_or(false) && image.contains(QLatin1String("https")))
        return Photo::Network;
    return Photo::Base64;
}

void EmployeeItem::setEmployee(std::shared_ptr<EmployeeSchema> employee)
{
    m_employee = std::move(employee);
    if (!m_employee)
        return;
    const EmployeeSchema &e = *m_employee;
    setObjectName(QStringLiteral("employeeItem_") + e.employeeID.value_or(QString()));
    m_name->setText(e.employeeName.value_or(QString()));
    setAccessibleName(e.employeeName.value_or(QString()));
    m_edit->setAccessibleName(accessibility::forRecord(QStringLiteral("Edit"), m_name->text()));
    m_permission->setAccessibleName(
        accessibility::forRecord(QStringLiteral("Change permission"), m_name->text()));
    m_address->setText(e.address.value_or(QString()));
    m_mobile->setText(e.mobile.value_or(QString()));
    m_email->setText(e.email.value_or(QString()));
}

void EmployeeItem::setPhoto(const QImage &image)
{
    m_photo->setImage(image);
}

void EmployeeItem::applyTheme()
{
    const ThemeData &theme = m_theme.getTheme();
    const bool dark = m_theme.getMode();
    const QColor text = dark ? theme.mediumTitleColor : theme.smallTitleColor;
    const QColor card = dark ? theme.primaryColor : theme.backgroundColor;
    const QColor iconColour = dark ? theme.iconColor : theme.primaryIconColor;
    setStyleSheet(
        QStringLiteral("EmployeeItem { background: %1; border-radius: 8px; }"
                       " QLabel { color: %2; } #employeeRule { background: %3; }")
            .arg(card.name(), text.name(),
                 theme_style::css(theme_style::color(theme, theme_style::Role::Outline))));
    m_permission->setIcon(app_icons::icon(Role::LockOpen, iconColour, 18));
    m_edit->setIcon(app_icons::icon(Role::Edit, iconColour, 18));
    for (const auto &[label, role] : std::as_const(m_icons))
        label->setPixmap(app_icons::icon(Role(role), iconColour, 18).pixmap(18, 18));
}
