#include "widget/form_drop_down.h"

#include <QEvent>

FormDropDown::FormDropDown(QWidget *parent)
    : QComboBox(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString FormDropDown::faceText() const
{
    return currentIndex() < 0 ? placeholderText() : currentText();
}

void FormDropDown::showEvent(QShowEvent *event)
{
    QComboBox::showEvent(event);
    window()->installEventFilter(this);
    followWindowWidth();
}

bool FormDropDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::Resize)
        followWindowWidth();
    return QComboBox::eventFilter(watched, event);
}

void FormDropDown::followWindowWidth()
{
    setMaximumWidth(qMax(120, window()->width() - kWindowInset));
}
