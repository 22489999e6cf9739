#include "widget/controls.h"

#include "constants/theme_style.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace controls {
namespace {
const char *kindName(ButtonKind kind)
{
    switch (kind) {
    case ButtonKind::Primary:
        return "primary";
    case ButtonKind::Secondary:
        return "secondary";
    case ButtonKind::Destructive:
        return "destructive";
    }
    return "primary";
}

// Draws a button's icon in its page's text colour, again whenever the
// palette (the theme) changes.
class IconInk : public QObject
{
public:
    IconInk(QAbstractButton *button, app_icons::Role role)
        : QObject(button)
        , m_role(role)
    {
        setObjectName(QStringLiteral("iconInk"));
        button->installEventFilter(this);
        paint(button);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            paint(static_cast<QAbstractButton *>(watched));
        return false;
    }

private:
    void paint(QAbstractButton *button)
    {
        const QColor ink = button->palette().color(QPalette::WindowText);
        if (ink != m_ink) {
            m_ink = ink;
            button->setIcon(app_icons::icon(m_role, ink));
        }
    }

    app_icons::Role m_role;
    QColor m_ink;
};

// A property read by a style sheet selector counts only after a new polish.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}
} // namespace

QPushButton *button(ButtonKind kind, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    setKind(b, kind);
    return b;
}

void setKind(QAbstractButton *button, ButtonKind kind)
{
    button->setProperty(kControlProperty, QString::fromLatin1(kindName(kind)));
    button->setFixedHeight(kButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    theme_style::setFont(button, 16, 500);
    if (auto *tool = qobject_cast<QToolButton *>(button)) {
        tool->setAutoRaise(false);
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    repolish(button);
}

QPushButton *iconButton(const QIcon &icon, const QString &toolTip, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    setIconKind(b, icon, toolTip);
    return b;
}

void setIconKind(QAbstractButton *button, const QIcon &icon, const QString &toolTip)
{
    // A fixed icon replaces one that followed the theme.
    delete button->findChild<QObject *>(QStringLiteral("iconInk"), Qt::FindDirectChildrenOnly);
    button->setProperty(kControlProperty, QStringLiteral("icon"));
    button->setIcon(icon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setFixedSize(kButtonHeight, kButtonHeight);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    if (auto *tool = qobject_cast<QToolButton *>(button))
        tool->setAutoRaise(true);
    repolish(button);
}

void setIconKind(QAbstractButton *button, app_icons::Role icon, const QString &toolTip)
{
    setIconKind(button, QIcon(), toolTip);
    setIcon(button, icon);
}

void setIcon(QAbstractButton *button, app_icons::Role icon)
{
    delete button->findChild<QObject *>(QStringLiteral("iconInk"), Qt::FindDirectChildrenOnly);
    new IconInk(button, icon);
}

QPushButton *iconButton(app_icons::Role icon, const QString &toolTip, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    setIconKind(b, icon, toolTip);
    return b;
}

void setField(QWidget *field)
{
    using theme_style::Role;
    field->setProperty(kControlProperty, QStringLiteral("field"));
    field->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the field alone: the widgets inside keep their own looks.
    field->setStyleSheet(QStringLiteral("%1[control=\"field\"] { background: %2; color: %3;"
                                        " border: none; border-radius: 5px; padding: %4;"
                                        " selection-background-color: %5; selection-color: %3; }")
                             .arg(QLatin1String(field->metaObject()->className()),
                                  theme_style::css(theme_style::color(Role::Field)),
                                  theme_style::css(theme_style::color(Role::FieldText)),
                                  qobject_cast<QFrame *>(field) && field->layout()
                                      ? QStringLiteral("0px")
                                      : QStringLiteral("6px 12px"),
                                  theme_style::css(theme_style::color(Role::TextSelection))));
    // A one-line input is as high as the buttons beside it.
    if (qobject_cast<QLineEdit *>(field))
        field->setFixedHeight(kButtonHeight);
}

} // namespace controls
