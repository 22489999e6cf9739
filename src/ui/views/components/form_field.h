#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
struct ThemeData;

// A text field of the form pages: a light grey box with a dark grey label
// and black text in both theme modes, and the field's message under it.
// The message changes only when the form validates (on submit), never
// while the user types.
class FormField : public QWidget
{
    Q_OBJECT
public:
    // The keyboard the field asks for; Password also hides the text.
    enum class Kind { Text, Email, Password, Number };
    // The message for a text, or an empty text when the text is accepted.
    using Validator = std::function<QString(const QString &text)>;

    // name is the object name of the input; the box and the message take
    // name + "Box" and name + "Error".
    FormField(const QString &label, const QString &name, Kind kind, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString label() const;
    QString text() const;
    void setValidator(Validator validator) { m_validator = std::move(validator); }
    // Shows the starting text, then hands every change of the text to onChange.
    void bind(const QString &text, std::function<void(const QString &)> onChange);
    // Runs the validator and shows or hides its message; a screen reader
    // hears the message as the input's description.
    bool validate();
    // Validates every field, each showing its message, and gives the first
    // that failed the keyboard focus, so that it is heard with its message
    // and can be put right at once. True when all pass.
    static bool validateAll(const QList<FormField *> &fields);
    // The message shown under the field; empty when none.
    QString errorText() const;
    // Forgets the text and the message (a typed password is not kept).
    void clear();
    void setErrorColor(const QColor &color);
    // The page's colours: the message in the theme's error ink, a read-only
    // value in the page's ink.
    void setTheme(const ThemeData &theme);
    // A value the form shows but does not take: the caption over the text,
    // both in the ink of the page, with no field box around them, so that it
    // cannot be taken for a field to type in.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

signals:
    // Enter pressed in the field.
    void returnPressed();

private:
    // The field box, or the bare caption and value of a read-only field.
    void applyLook(bool readOnly);

    QColor m_pageInk = Qt::black;
    QFrame *m_box;
    QLabel *m_label;
    QLineEdit *m_edit;
    QLabel *m_error;
    Validator m_validator;
};
