#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class FormDropDown;
class QLabel;
class QPushButton;

// A picker row of the forms: a drop-down of names in the form's field box,
// under its caption (the drop-down's label: screen readers name it by its
// purpose, not by the name it shows), and "Add" beside it. The closed
// drop-down selects nothing: it shows the given face (the record's current
// name, or the hint), and a choice is handed to onSelected by name.
class PickerRow : public QWidget
{
    Q_OBJECT
public:
    PickerRow(const QString &caption, const QString &dropDownName, const QString &addName,
              std::function<void(const QString &)> onSelected, std::function<void()> onAdd,
              QWidget *parent = nullptr);

    // The names offered, in order, and what the closed drop-down shows.
    void setNames(const QStringList &names, const QString &face);

    FormDropDown *dropDown() const { return m_dropDown; }
    QPushButton *addButton() const { return m_add; }
    QLabel *caption() const { return m_caption; }
    QString faceText() const;

private:
    std::function<void(const QString &)> m_onSelected;
    std::function<void()> m_onAdd;
    FormDropDown *m_dropDown;
    QPushButton *m_add;
    QLabel *m_caption;
};
