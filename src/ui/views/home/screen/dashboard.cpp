#include "views/home/screen/dashboard.h"
#include "constants/constants.h"

#include "controllers/providers.h"
#include "controllers/theme_provider.h"
#include "views/components/side_bar_drawer.h"
#include "widget/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

Dashboard::Dashboard(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Dashboard"), std::move(changeRoute), {}, parent)
    , m_menuButton(new QToolButton(this))
{
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setToolTip(QStringLiteral("Menu"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setIconSize(QSize(24, 24));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_layout->removeWidget(m_title);
    row->addWidget(m_menuButton);
    row->addWidget(m_title, 1);
    m_layout->insertLayout(0, row);
    connect(m_menuButton, &QToolButton::clicked, this, &Dashboard::openDrawer);
    auto refreshIcon = [this] {
        const ThemeData &theme = m_providers.themeProvider().getTheme();
        m_menuButton->setIcon(app_icons::icon(
            app_icons::Role::Menu, theme.dark ? theme.iconColor : theme.primaryIconColor));
    };
    connect(&m_providers.themeProvider(), &ChangeNotifier::changed, this, refreshIcon);
    refreshIcon();
}

void Dashboard::openDrawer()
{
    new SideBarDrawer(m_providers, m_changeRoute, this);
}

void Dashboard::updateMenuButton()
{
    // The logical width is the width of the window the dashboard lays out in.
    m_menuButton->setVisible(window()->width() < Constants::kSideBarMinWidth);
}

void Dashboard::resizeEvent(QResizeEvent *event)
{
    PlaceholderScreen::resizeEvent(event);
    updateMenuButton();
}

void Dashboard::showEvent(QShowEvent *event)
{
    PlaceholderScreen::showEvent(event);
    updateMenuButton();
}
