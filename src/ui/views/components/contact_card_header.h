#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
struct ThemeData;

// The top of a contact card (customers, suppliers): the name, "Edit" at its
// own size at the end of the row, and the thin bar under them. "Edit" is
// heard with the contact's name ("Edit Bola Buyer").
class ContactCardHeader : public QWidget
{
    Q_OBJECT
public:
    // The name label and the button take these object names.
    ContactCardHeader(const QString &nameObject, const QString &editObject,
                      QWidget *parent = nullptr);

    void setName(const QString &name);
    QString name() const;
    QPushButton *editButton() const { return m_edit; }
    void applyTheme(const ThemeData &theme);

signals:
    void editClicked();

private:
    QLabel *m_name;
    QPushButton *m_edit;
    QWidget *m_bar;
};
