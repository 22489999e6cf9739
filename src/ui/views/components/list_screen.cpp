#include "views/components/list_screen.h"

#include "constants/constants.h"
#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/theme_provider.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/my_circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

ListScreen::ListScreen(Providers &providers, ChangeRoute changeRoute, const QString &title,
                       const QMargins &margins, QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
    , m_back(new QToolButton(this))
    , m_title(new QLabel(title, this))
    , m_bar(new QHBoxLayout)
    , m_body(new QStackedWidget(this))
    , m_ring(new MyCircularProgressIndicator(m_body))
{
    m_back->setObjectName(QStringLiteral("backButton"));
    controls::setIconKind(m_back, QIcon(), QStringLiteral("Back"));
    connect(m_back, &QToolButton::clicked, this,
            [this] { m_changeRoute(QStringLiteral("/"), {}); });
    m_title->setObjectName(QStringLiteral("screenTitle"));
    m_title->setTextFormat(Qt::PlainText);
    controls::setScreenTitle(m_title);

    m_bar->addWidget(m_back);
    m_bar->addWidget(m_title, 1);
    m_body->addWidget(m_ring);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(margins);
    column->setSpacing(controls::kTitleGap);
    column->addLayout(m_bar);
    column->addWidget(m_body, 1);

    connect(&providers.themeProvider(), &ChangeNotifier::changed, this, [this] { applyTheme(); });
}

void ListScreen::applyTheme()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    const QColor icon = theme.dark ? theme.iconColor : theme.primaryIconColor;
    m_back->setIcon(app_icons::icon(app_icons::Role::ArrowBack, icon));
    m_ring->setColor(theme.primaryColor);
}

void ListScreen::updateBackButton()
{
    m_back->setVisible(window()->width() < Constants::kSideBarMinWidth);
}

void ListScreen::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    updateBackButton();
}

void ListScreen::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    updateBackButton();
}
