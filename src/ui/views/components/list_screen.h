#pragma once

#include "views/components/screen.h"

#include <QMargins>

class MyCircularProgressIndicator;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;

// A routed list screen's frame: a title bar (back arrow to "/", the title,
// then the screen's own actions) over a body that shows one page at a time,
// a progress ring first. Below the side bar's width the arrow shows; beside
// the side bar there is no way back to show.
//
// A subclass adds its actions to titleBar(), its pages to body(), and calls
// applyTheme() once its own widgets exist; the frame calls it again on every
// change of the theme.
class ListScreen : public Screen
{
    Q_OBJECT
public:
    QToolButton *backButton() const { return m_back; }

protected:
    ListScreen(Providers &providers, ChangeRoute changeRoute, const QString &title,
               const QMargins &margins, QWidget *parent = nullptr);

    QHBoxLayout *titleBar() const { return m_bar; }
    QStackedWidget *body() const { return m_body; }
    MyCircularProgressIndicator *ring() const { return m_ring; }

    // The arrow in the icon colour of the theme and the ring in its primary
    // colour; a subclass adds its own colours after calling this.
    virtual void applyTheme();

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateBackButton();

    QToolButton *m_back;
    QLabel *m_title;
    QHBoxLayout *m_bar;
    QStackedWidget *m_body;
    MyCircularProgressIndicator *m_ring;
};
