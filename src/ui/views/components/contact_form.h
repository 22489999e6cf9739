#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class FormField;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// The texts that tell one contact form from another.
struct ContactFormTexts
{
    QString nameLabel;      // "Customer Name"
    QString nameObject;     // object name of the name input, "customerName"
    QString addressLabel;   // "Customer Address"
    QString nameMissing;    // message of an empty name
    QString addressMissing; // message of an empty address
};

// The form of a contact record, a customer's or a supplier's: a title row
// with a back button, the name, mobile, email and address fields (each
// refuses only empty text; blanks are a value), any further widgets and the
// submit button, in a centred block that scrolls.
class ContactForm
{
public:
    explicit ContactForm(const ContactFormTexts &texts);

    QToolButton *const back;
    QLabel *const title;
    FormField *const name;
    FormField *const mobile;
    FormField *const email;
    FormField *const address;
    QPushButton *const submit;

    QList<FormField *> fields() const { return {name, mobile, email, address}; }
    // The record's values in the four fields.
    void fill(const std::optional<QString> &nameText, const std::optional<QString> &mobileText,
              const std::optional<QString> &emailText, const std::optional<QString> &addressText);
    // Checks every field, each showing its own message; true when all pass.
    bool validate() const;
    // Lays the form out on the screen: extra follows the fields; Enter in a
    // field calls onReturn.
    void layOut(QWidget *screen, const QList<QWidget *> &extra,
                const std::function<void()> &onReturn) const;
};
