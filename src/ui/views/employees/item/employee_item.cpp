/*
 * Builds one employee card: a top row with the name and the Permissions and Edit buttons, a rule,
 * and a photo beside the address, mobile and e-mail lines. setEmployee stores the record and fills
 * the labels. The full name is kept as the name label's tooltip, and showName redraws it, fitted
 * to two lines, each time the label resizes, through the event filter. The two buttons emit the
 * employee's id, and only once a record is set. applyTheme rebuilds the style sheet from the theme
 * provider, which is held by reference, so that provider must outlive the card.
 */
#include "views/employees/item/employee_item.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "helper/text_fit.h"
#include "views/components/contact_card_header.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/cover_image.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

EmployeeItem::EmployeeItem(const ThemeProvider &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_name(new QLabel(this))
    , m_permission(new QToolButton(this))
    , m_edit(new QToolButton(this))
    , m_rule(new QWidget(this))
    , m_photo(new CoverImage(this))
{
    setObjectName(QStringLiteral("employeeItem"));
    setAttribute(Qt::WA_StyledBackground, true);
    m_name->setObjectName(QStringLiteral("employeeName"));
    m_name->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_name, 20, 500);
    // The name takes the room the actions leave it, in up to two lines
    // (showName): a long one never pushes the actions off the card.
    m_name->setWordWrap(true);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The filter sees the label's resizes, so the two-line fit follows its width.
    m_name->installEventFilter(this);
    m_rule->setFixedHeight(1);
    m_rule->setObjectName(QStringLiteral("employeeRule"));
    m_rule->setAttribute(Qt::WA_StyledBackground, true);
    m_photo->setObjectName(QStringLiteral("employeePhoto"));
    m_photo->setFixedSize(100, 100);
    // An outlined button beside Edit, with its caption, so that it reads as
    // an action and not as a mark of the employee's state.
    m_permission->setObjectName(QStringLiteral("permissionButton"));
    m_permission->setText(QStringLiteral("Permissions"));
    m_permission->setToolTip(QStringLiteral("Change permission"));
    m_permission->setAccessibleName(m_permission->text());
    m_permission->setAccessibleDescription(m_permission->toolTip());
    controls::setKind(m_permission, ButtonKind::Secondary);
    controls::setIcon(m_permission, app_icons::Role::LockOpen);
    m_permission->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_edit->setObjectName(QStringLiteral("editButton"));
    controls::setAction(m_edit, controls::Action::Edit);

    auto *top = new QHBoxLayout;
    top->addWidget(m_name, 1);
    top->addWidget(m_permission);
    top->addWidget(m_edit);
    m_address = line(QStringLiteral("employeeAddress"));
    m_mobile = line(QStringLiteral("employeeMobile"));
    m_email = line(QStringLiteral("employeeEmail"));
    m_lines = {new ContactLine(ContactLine::Kind::Address, m_address),
               new ContactLine(ContactLine::Kind::Mobile, m_mobile),
               new ContactLine(ContactLine::Kind::Email, m_email)};
    auto *lines = new QVBoxLayout;
    // Each ContactLine is a layout around one of the three labels, in address, mobile, e-mail
    // order.
    for (ContactLine *row : std::as_const(m_lines))
        lines->addLayout(row);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    bottom->addWidget(m_photo, 0, Qt::AlignTop);
    bottom->addLayout(lines, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addLayout(top);
    layout->addWidget(m_rule);
    layout->addLayout(bottom, 1);

    // A card without a record emits nothing; a record without an id emits an empty string.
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

QLabel *EmployeeItem::line(const QString &name)
{
    // Parented to the card, which therefore owns it; plain text keeps typed markup from being
    // rendered.
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QImage EmployeeItem::photo() const
{
    return m_photo->image();
}

EmployeeItem::Photo EmployeeItem::photoOf(const EmployeeSchema &employee)
{
    const QString image = employee.profileImage.value_or(QString());
    // An empty or missing image gives the placeholder. A url flag set with "https" in the text
    // gives Network, and any other non-empty text is Base64. For example, an https link with the
    // url flag false counts as Base64.
    if (image.isEmpty())
        return Photo::Placeholder;
    if (employee.url.value_or(false) && image.contains(QLatin1String("https")))
        return Photo::Network;
    return Photo::Base64;
}

void EmployeeItem::setEmployee(std::shared_ptr<EmployeeSchema> employee)
{
    m_employee = std::move(employee);
    // A null record is stored but leaves the labels showing their earlier text.
    if (!m_employee)
        return;
    const EmployeeSchema &e = *m_employee;
    // The object name carries the id, for example employeeItem_42 for the id 42.
    setObjectName(QStringLiteral("employeeItem_") + e.employeeID.value_or(QString()));
    const QString name = e.employeeName.value_or(QString());
    // The tooltip holds the full name, and showName reads it back as its source.
    m_name->setToolTip(name);
    m_name->setAccessibleName(name);
    setAccessibleName(name);
    showName();
    m_edit->setAccessibleName(accessibility::forRecord(m_edit->text(), name));
    m_permission->setAccessibleName(accessibility::forRecord(m_permission->text(), name));
    m_address->setText(e.address.value_or(QString()));
    m_mobile->setText(e.mobile.value_or(QString()));
    m_email->setText(e.email.value_or(QString()));
}

void EmployeeItem::showName()
{
    // The fit is redone from the tooltip at each resize, so a name set before layout is corrected
    // once the label has its width.
    m_name->setText(
        text_fit::twoLines(m_name->toolTip(), m_name->font(), m_name->contentsRect().width()));
}

bool EmployeeItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && event->type() == QEvent::Resize)
        showName();
    // The base filter passes the event on, so the label still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void EmployeeItem::setPhoto(const QImage &image)
{
    m_photo->setImage(image);
}

void EmployeeItem::applyTheme()
{
    const ThemeData &theme = m_theme.getTheme();
    const QColor text = theme_style::pageTextColor(theme);
    const QColor card = theme_style::color(theme, theme_style::Role::Card);
    // The style sheet targets the card by class and the rule by object name, and it is rebuilt
    // whole on each call.
    setStyleSheet(
        QStringLiteral("EmployeeItem { background: %1; border-radius: 8px; }"
                       " QLabel { color: %2; } #employeeRule { background: %3; }")
            .arg(card.name(), text.name(),
                 theme_style::css(theme_style::color(theme, theme_style::Role::Outline))));
    // The contact lines take the same text colour as the labels.
    for (ContactLine *row : std::as_const(m_lines))
        row->applyTheme(text);
}
