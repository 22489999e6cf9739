#pragma once

#include "helper/change_route.h"

#include <QPointer>
#include <QWidget>

class Providers;
class SideBarMenu;

// The side bar as a drawer over its host, for windows too narrow to keep it
// beside the content. A click beside it or the back action closes it; while
// it is open, Tab goes round its own controls, from the first entry; closed,
// it gives the focus back to the widget that had it.
class SideBarDrawer : public QWidget
{
    Q_OBJECT
public:
    SideBarDrawer(Providers &providers, ChangeRoute changeRoute, QWidget *host);

    SideBarMenu *menu() const { return m_menu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;

private:
    SideBarMenu *m_menu;
    // The widget that had the focus when the drawer opened.
    QPointer<QWidget> m_opener;
};
