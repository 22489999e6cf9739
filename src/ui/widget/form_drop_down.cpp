#include "widget/form_drop_down.h"

#include "constants/theme_style.h"
#include "widget/controls.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

FormDropDown::FormDropDown(QWidget *parent)
    : QComboBox(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    usePlainList(this);
}

void FormDropDown::usePlainList(QComboBox *dropDown)
{
    using theme_style::Role;
    dropDown->setMaxVisibleItems(kVisibleRows);
    QAbstractItemView *list = dropDown->view();
    // Made while the menu-like popup was in force, the list turned its bar off.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The open list is white in both themes, as the field's box is light:
    // black rows as high as a tap needs (Qt's were 19 px), the current one
    // in the light theme's action blue (not the platform's pale highlight).
    const QColor action = theme_style::color(Role::Action, false);
    const QString ink = theme_style::css(theme_style::color(Role::FieldText));
    const QString onAction = theme_style::css(theme_style::readableInk(action));
    // An edge as a field's, which shows on a white dialog too, and the rows'
    // text where the field's text starts (the view's inset, not the rows':
    // the drop-down's own delegate pads only the current row).
    list->setStyleSheet(
        QStringLiteral("QAbstractItemView { background: %1; color: %2; outline: 0px;"
                       " border: 1px solid %5; padding-left: %6px;"
                       " selection-background-color: %3; selection-color: %4; }"
                       " QAbstractItemView::item { min-height: 36px; color: %2; }"
                       " QAbstractItemView::item:selected { background: %3; color: %4; }")
            .arg(theme_style::css(theme_style::color(Role::Paper)), ink, theme_style::css(action),
                 onAction, theme_style::css(theme_style::color(Role::FieldEdge)))
            .arg(kListTextInset));
    // Its bar takes rules of its own, which the theme's rules for the page's
    // bars leave alone: a grey 700 handle on a grey 200 track (the dark
    // page's white handle vanished on the white list).
    QScrollBar *bar = list->verticalScrollBar();
    bar->setProperty("themedSheet", false);
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 12px; margin: 0px; }"
                       " QScrollBar::handle:vertical { background: %2; border-radius: 4px;"
                       " margin: 2px; min-height: 32px; }"
                       " QScrollBar::handle:vertical:hover { background: %3; }"
                       " QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px;"
                       " border: none; }"
                       " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(theme_style::css(theme_style::color(Role::Field)),
                 theme_style::css(theme_style::color(Role::TableText)), ink));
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

QWidget *FormDropDown::fieldBox(const QString &text, QComboBox *dropDown, QWidget *parent)
{
    using theme_style::Role;
    auto *box = new QFrame(parent);
    box->setObjectName(dropDown->objectName() + QStringLiteral("Box"));
    controls::setField(box);
    auto *caption = new QLabel(text, box);
    caption->setObjectName(dropDown->objectName() + QStringLiteral("Caption"));
    caption->setTextFormat(Qt::PlainText);
    caption->setBuddy(dropDown);
    caption->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                               .arg(theme_style::css(theme_style::color(Role::FieldCaption))));
    theme_style::setFont(caption, 12);
    dropDown->setParent(box);
    // The value in black and the face text in dark grey on the light box, in
    // both modes; the open list alike.
    QPalette p = dropDown->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::ButtonText, theme_style::color(Role::FieldText));
        p.setColor(group, QPalette::Text, theme_style::color(Role::FieldText));
        p.setColor(group, QPalette::PlaceholderText, theme_style::color(Role::FieldCaption));
        p.setColor(group, QPalette::Button, theme_style::color(Role::Field));
        p.setColor(group, QPalette::Base, theme_style::color(Role::Paper));
    }
    dropDown->setPalette(p);
    dropDown->view()->setPalette(p);
    // Flat on the box, as the text fields' input is.
    usePlainList(dropDown);
    dropDown->setStyleSheet(QStringLiteral("QComboBox { background: transparent; border: none;"
                                           " padding: 2px 0px; %1 }")
                                .arg(kPlainListRule));
    theme_style::setFont(dropDown, 16);
    dropDown->setMinimumHeight(30);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(2);
    column->addWidget(caption);
    column->addWidget(dropDown);
    return box;
}
