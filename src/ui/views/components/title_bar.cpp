#include "views/components/title_bar.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "widget/app_icons.h"
#include "widget/controls.h"

#include <QHBoxLayout>
#include <QLabel>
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
