/*
 * Decides whether an input event is the system back action: the Back key, Escape with no modifier,
 * exactly Alt+Left, or the mouse back button.
 */
#include "app/back_action.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace back_action {

bool isBackEvent(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // The keypad flag is dropped, so a keypad arrow or Escape still matches.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Back)
            return true;
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier)
            return true;
        return key->key() == Qt::Key_Left && mods == Qt::AltModifier;
    }
    case QEvent::MouseButtonPress:
        return static_cast<const QMouseEvent *>(event)->button() == Qt::BackButton;
    default:
        return false;
    }
}

} // namespace back_action
