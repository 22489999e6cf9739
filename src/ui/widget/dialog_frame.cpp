#include "widget/dialog_frame.h"

#include "constants/theme_style.h"
#include "widget/enter_key.h"
#include "widget/host_window.h"
#include "widget/plain_tool_tip.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using theme_style::Role;

DialogFrame::DialogFrame(QWidget *parent, const ThemeData &theme, const QString &title)
    : QDialog(dialogParent(parent))
    , m_theme(theme)
    , m_title(new QLabel(title, this))
    , m_header(new QHBoxLayout)
    , m_body(new QVBoxLayout)
    , m_buttons(new QHBoxLayout)
{
    closeWithContext(this, parent);
    enter_key::install();
    plain_tool_tip::install();
    setModal(true);
    setWindowTitle(title);
    setAccessibleName(title);
    // A dialog is a window of its own: it takes the theme's palette itself.
    QPalette p = theme_style::palette(theme);
    const QColor panel = theme_style::color(theme, Role::DialogPanel);
    const QColor text = theme_style::color(theme, Role::DialogText);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, panel);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Text, text);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, panel);
    setPalette(p);
    // A dialog may stand over the window rather than inside a page: it takes
    // the shared controls' style itself.
    setStyleSheet(theme_style::styleSheet(theme));
    setAutoFillBackground(true);
    setMinimumWidth(kMinimumWidth);

    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    theme_style::setFont(m_title, 20, 600);
    // Set on the label itself: under a style sheet a child does not inherit
    // the dialog's palette.
    setTone(m_title, Tone::Normal);
    m_body->setSpacing(8);
    m_buttons->setSpacing(8);
    m_buttons->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    m_header->setSpacing(8);
    m_header->addWidget(m_title, 1);
    column->addLayout(m_header);
    column->addLayout(m_body);
    column->addLayout(m_buttons);
}

QLabel *DialogFrame::addText(const QString &text, const QString &objectName, Tone tone)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    theme_style::setFont(label, 14);
    setTone(label, tone);
    m_body->addWidget(label);
    return label;
}

void DialogFrame::setTone(QLabel *label, Tone tone) const
{
    Role role = Role::DialogText;
    if (tone == Tone::Muted)
        role = Role::DialogMutedText;
    else if (tone == Tone::Warning)
        role = Role::Warning;
    // A warning in red where the red reads on the panel, in the text colour otherwise.
    const QColor ink = theme_style::inkOn(theme_style::color(m_theme, Role::DialogPanel),
                                          theme_style::color(m_theme, role));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ink);
    label->setPalette(p);
}

QPushButton *DialogFrame::addButton(ButtonKind kind, const QString &text, const QString &objectName)
{
    QPushButton *button = bodyButton(kind, text, objectName);
    m_buttons->addWidget(button);
    return button;
}

QPushButton *DialogFrame::bodyButton(ButtonKind kind, const QString &text,
                                     const QString &objectName)
{
    QPushButton *button = controls::button(kind, text, this);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setMinimumWidth(88);
    return button;
}

QPushButton *DialogFrame::addCloseButton()
{
    QPushButton *close =
        controls::iconButton(app_icons::Role::Close, QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("dialogClose"));
    // Pressed, never the answer to Enter.
    close->setAutoDefault(false);
    close->setDefault(false);
    m_header->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return close;
}

void DialogFrame::styleField(QWidget *field)
{
    const QColor box = theme_style::color(Role::Field);
    const QColor ink = theme_style::color(Role::FieldText);
    const QColor hint = theme_style::color(Role::FieldCaption);
    QPalette p = field->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, box);
        p.setColor(group, QPalette::Button, box);
        p.setColor(group, QPalette::Text, ink);
        p.setColor(group, QPalette::ButtonText, ink);
        p.setColor(group, QPalette::WindowText, ink);
        p.setColor(group, QPalette::PlaceholderText, hint);
    }
    p.setColor(QPalette::Disabled, QPalette::Base, box);
    p.setColor(QPalette::Disabled, QPalette::Button, box);
    for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, hint);
    field->setPalette(p);
    if (auto *dropDown = qobject_cast<QComboBox *>(field)) {
        // The open list in the same colours, on white.
        QPalette list = p;
        list.setColor(QPalette::Base, theme_style::color(Role::Paper));
        dropDown->view()->setPalette(list);
    }
    controls::setField(field);
    theme_style::setFont(field, 16);
}

void DialogFrame::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // A hairline keeps the panel apart from a page of nearly its colour.
    QPainter painter(this);
    painter.setPen(theme_style::color(m_theme, Role::DialogBorder));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void DialogFrame::keyPressEvent(QKeyEvent *event)
{
    // A field that has an action for Enter has taken the key by now; one
    // without lets it pass, and it stops here rather than reach the default
    // button: the dialog's default answers Enter only where no field has the focus.
    QWidget *focus = focusWidget();
    if (enter_key::isEnter(event) && focus && focus != this && enter_key::isField(focus)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
