#pragma once

#include "views/components/placeholder_screen.h"

class QToolButton;

// Placeholder of the dashboard until the screen itself is built. Below the
// side bar's minimum window width it offers the side bar as a drawer.
class Dashboard : public PlaceholderScreen
{
    Q_OBJECT
public:
    Dashboard(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    void openDrawer();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateMenuButton();

    QToolButton *m_menuButton;
};
