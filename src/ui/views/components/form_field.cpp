#include "views/components/form_field.h"

#include "constants/theme_style.h"
#include "widget/controls.h"
#include "widget/scaling_view.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const QMargins kBoxMargins(12, 6, 12, 8);
// The room a QLineEdit keeps between its edge and its text.
constexpr int kLineEditInset = 2;
} // namespace

FormField::FormField(const QString &label, const QString &name, Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_box(new QFrame(this))
    , m_label(new QLabel(label, m_box))
    , m_edit(new QLineEdit(m_box))
    , m_error(new QLabel(this))
{
    setObjectName(name + QStringLiteral("Field"));
    m_box->setObjectName(name + QStringLiteral("Box"));
    m_edit->setObjectName(name);
    m_error->setObjectName(name + QStringLiteral("Error"));

    m_label->setTextFormat(Qt::PlainText);
    applyLook(false);
    theme_style::setFont(m_label, 12);
    m_edit->setFrame(false);
    theme_style::setFont(m_edit, 16);
    m_edit->setAccessibleName(label);

    switch (kind) {
    case Kind::Text:
        break;
    case Kind::Email:
        m_edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        break;
    case Kind::Password:
        m_edit->setEchoMode(QLineEdit::Password);
        m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                    Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        break;
    case Kind::Number:
        m_edit->setInputMethodHints(Qt::ImhPreferNumbers);
        break;
    }

    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    theme_style::setFont(m_error, 12);
    m_error->hide();
    setErrorColor(theme_style::color(theme_style::Role::FieldError));

    // Dense: small padding inside the box.
    auto *inner = new QVBoxLayout(m_box);
    inner->setContentsMargins(kBoxMargins);
    inner->setSpacing(2);
    inner->addWidget(m_label);
    inner->addWidget(m_edit);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    outer->addWidget(m_box);
    outer->addWidget(m_error);

    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::returnPressed, this, &FormField::returnPressed);
}

QString FormField::label() const
{
    return m_label->text();
}

QString FormField::text() const
{
    return m_edit->text();
}

void FormField::bind(const QString &text, std::function<void(const QString &)> onChange)
{
    m_edit->setText(text);
    connect(m_edit, &QLineEdit::textChanged, this,
            [onChange = std::move(onChange)](const QString &changed) {
                if (onChange)
                    onChange(changed);
            });
}

bool FormField::validate()
{
    const QString message = m_validator ? m_validator(m_edit->text()) : QString();
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    m_edit->setAccessibleDescription(message);
    return message.isEmpty();
}

bool FormField::validateAll(const QList<FormField *> &fields)
{
    bool valid = true;
    FormField *firstFailed = nullptr;
    for (FormField *field : fields) {
        if (field->validate())
            continue;
        valid = false;
        if (!firstFailed && scaling_view::isStop(field->edit()))
            firstFailed = field;
    }
    if (firstFailed)
        firstFailed->edit()->setFocus(Qt::OtherFocusReason);
    return valid;
}

QString FormField::errorText() const
{
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void FormField::clear()
{
    // setText drops the edit history too, clear() would keep it for undo.
    m_edit->setText(QString());
    m_error->clear();
    m_error->hide();
    m_edit->setAccessibleDescription(QString());
}

void FormField::setErrorColor(const QColor &color)
{
    m_error->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
}

void FormField::setTheme(const ThemeData &theme)
{
    setErrorColor(theme_style::color(theme, theme_style::Role::ErrorText));
    m_pageInk = theme_style::pageTextColor(theme);
    if (isReadOnly())
        applyLook(true);
}

void FormField::setReadOnly(bool readOnly)
{
    if (readOnly == isReadOnly())
        return;
    m_edit->setReadOnly(readOnly);
    // A shown value is no stop of the Tab chain (it draws no focus ring);
    // a click still reaches it to select its text, and a screen reader still
    // reads its name and text.
    m_edit->setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
    applyLook(readOnly);
}

bool FormField::isReadOnly() const
{
    return m_edit->isReadOnly();
}

void FormField::applyLook(bool readOnly)
{
    // A read-only value stands on the page itself, in the page's ink
    // (setTheme), its text where the other fields' boxes start; a field is
    // a box with a grey caption over black text.
    const QString caption = theme_style::css(
        readOnly ? m_pageInk : theme_style::color(theme_style::Role::FieldCaption));
    const QString text = readOnly ? theme_style::css(m_pageInk) : QStringLiteral("black");
    if (readOnly) {
        m_box->setProperty(controls::kControlProperty, QVariant());
        m_box->setStyleSheet(QStringLiteral("#%1 { background: transparent; border: none; }")
                                 .arg(m_box->objectName()));
    } else {
        controls::setField(m_box);
    }
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(caption));
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none;"
                       " color: %2; padding: 0px;"
                       " selection-background-color: %1;"
                       " selection-color: black; }")
            .arg(theme_style::css(theme_style::color(theme_style::Role::TextSelection)), text));
    if (m_box->layout())
        m_box->layout()->setContentsMargins(
            readOnly ? QMargins(0, kBoxMargins.top(), 0, kBoxMargins.bottom()) : kBoxMargins);
    // A line edit sets its text a fixed 2 px in from its edge: a read-only
    // value is drawn from the caption's left edge instead.
    m_edit->setTextMargins(readOnly ? -kLineEditInset : 0, 0, 0, 0);
}
