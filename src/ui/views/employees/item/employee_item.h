#pragma once

#include "schema/employee_schema.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class ContactLine;
class CoverImage;
class QLabel;
class QToolButton;
class ThemeProvider;

// The face of one employee card: the name (up to two lines) with the
// permission (open lock) and edit (pencil) actions, a rule, the photo and the address, phone and
// e-mail lines.
class EmployeeItem : public QWidget
{
    Q_OBJECT
public:
    enum class Photo { Placeholder, Base64, Network };

    explicit EmployeeItem(const ThemeProvider &theme, QWidget *parent = nullptr);

    void setEmployee(std::shared_ptr<EmployeeSchema> employee);
    std::shared_ptr<EmployeeSchema> employee() const { return m_employee; }
    void setPhoto(const QImage &image);
    QImage photo() const;
    void applyTheme();

    // Where the photo of a record comes from.
    static Photo photoOf(const EmployeeSchema &employee);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void editRequested(const QString &employeeID);
    void permissionRequested(const QString &employeeID);

private:
    QLabel *line(const QString &name);
    // The name as the label's width holds it (its whole text is the tool tip).
    void showName();

    const ThemeProvider &m_theme;
    std::shared_ptr<EmployeeSchema> m_employee;
    QLabel *m_name;
    QToolButton *m_permission;
    QToolButton *m_edit;
    QWidget *m_rule;
    CoverImage *m_photo;
    QList<ContactLine *> m_lines;
    QLabel *m_address;
    QLabel *m_mobile;
    QLabel *m_email;
};
