#include "widget/enter_key.h"

#include "widget/app_filter.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

namespace enter_key {
namespace {

// A button that Enter presses, as Space does: a push button or an on/off
// switch; not a check box or radio button, whose Enter stays with the dialog
// or form around them.
QAbstractButton *pressable(QObject *object)
{
    auto *button = qobject_cast<QAbstractButton *>(object);
    if (!button || qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
        return nullptr;
    return button;
}

class ButtonPress : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnter(key))
            return false;
        QAbstractButton *button = pressable(watched);
        // Only the button that has the keyboard focus (hasFocus also answers
        // for a page drawn in a scaled scene), not one the key passes on its
        // way to a parent.
        if (!button || !button->hasFocus())
            return false;
        // A held key presses once, as Space does.
        if (!key->isAutoRepeat() && button->isEnabled() && button->isVisible())
            button->click();
        key->accept();
        return true;
    }
};

} // namespace

void install()
{
    app_filter::installOnce<ButtonPress>();
}

bool isEnter(const QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    const Qt::KeyboardModifiers others = event->modifiers() & ~Qt::KeypadModifier;
    return others == Qt::NoModifier;
}

bool pressesCard(const QKeyEvent *event)
{
    return isEnter(event) ||
           (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier);
}

bool isField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QComboBox *>(widget);
}

} // namespace enter_key
