#pragma once

#include <QHBoxLayout>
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

// One line of a contact card (customers, suppliers, employees): the icon of
// what it holds and its text, in the card's text colour, with room for a
// chip at its end. The line lays out `text`, which keeps its object name.
class ContactLine : public QHBoxLayout
{
public:
    enum class Kind { Address, Mobile, Email };
    // The icon's side, and the box it stands in.
    static constexpr int kIconSize = 18;
    static constexpr int kIconBox = 24;

    ContactLine(Kind kind, QLabel *text, QWidget *trailing = nullptr);
    void applyTheme(const QColor &ink);

private:
    Kind m_kind;
    QLabel *m_icon;
};

namespace contact_card {
// The ground and the text colour of a contact card in the theme.
void paint(QWidget *card, const ThemeData &theme);
} // namespace contact_card
