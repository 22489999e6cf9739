/*
 * Builds a content screen's title bar from a back button and a label that takes the spare width.
 * fitSearchField sizes a list's search field and then sets its stretch in whichever box layout
 * holds it, searching nested layouts under the field's parent, so the same call works however the
 * bar's buttons are grouped.
 */
#include "views/components/title_bar.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "widget/app_icons.h"
#include "widget/controls.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TitleBar::TitleBar(const QString &title, std::function<void()> back, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(16, 16, 24, 16);
    bar->setSpacing(12);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    // No icon yet: applyTheme gives the arrow in the theme's text colour.
    controls::setIconKind(m_back, QIcon(), QStringLiteral("Back"));
    connect(m_back, &QToolButton::clicked, this, [back = std::move(back)] { back(); });
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("screenTitle"));
    controls::setScreenTitle(m_title);
    bar->addWidget(m_back);
    bar->addWidget(m_title, 1);
}

void TitleBar::applyTheme(const ThemeData &theme)
{
    const QColor text = theme_style::pageTextColor(theme);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    m_back->setIcon(app_icons::icon(app_icons::Role::ArrowBack, text));
}

namespace {
// The box layout that holds `w`, among the layouts of its parent.
QBoxLayout *boxHolding(QLayout *layout, QWidget *w)
{
    if (!layout)
        return nullptr;
    // Only a box layout that holds the widget directly is returned; other layouts are searched
    // only through their children.
    if (auto *box = qobject_cast<QBoxLayout *>(layout); box && box->indexOf(w) >= 0)
        return box;
    for (int i = 0; i < layout->count(); ++i) {
        // A widget or spacer item has no layout, so the recursion returns null for it and the
        // search goes on, depth first, with the next item.
        if (QBoxLayout *box = boxHolding(layout->itemAt(i)->layout(), w))
            return box;
    }
    return nullptr;
}
} // namespace

void fitSearchField(QLineEdit *search, bool narrow)
{
    constexpr int kWideWidth = 300;
    constexpr int kNarrowMinimum = 120;
    // Far above the title's stretch: the field takes nearly all the room.
    constexpr int kTakesTheRoom = 100;
    if (narrow) {
        search->setMinimumWidth(kNarrowMinimum);
        search->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        search->setFixedWidth(kWideWidth);
    }
    // If no box layout holds the field, only the width limits above apply. Narrow, the field's
    // stretch of 100 against the title's 1 splits spare room 100 to 1, so the field grows to
    // nearly all of it.
    if (QWidget *bar = search->parentWidget())
        if (QBoxLayout *box = boxHolding(bar->layout(), search))
            box->setStretchFactor(search, narrow ? kTakesTheRoom : 0);
}
