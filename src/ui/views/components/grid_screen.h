#pragma once

#include "views/components/screen.h"

class MyCircularProgressIndicator;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class RecordGridView;
struct GridRule;

// A routed screen that shows a title bar over a grid of cards: a progress
// ring until its list has come, then the grid; after a failed read, what
// failed in the grid's place until the next read. The title bar has a back
// button to "/" at every width: the side bar does not list these screens
// (messages, notifications), so it is their way back to the dashboard.
//
// The screen asks for its list again at every build: when it opens, when
// the window's size changes, and when the light or dark mode or the store
// changes. A subclass reads its list in refresh() and calls showGrid(),
// showRing() or showFailure().
class GridScreen : public Screen
{
    Q_OBJECT
public:
    RecordGridView *grid() const { return m_grid; }
    QToolButton *backButton() const { return m_back; }
    bool showsRing() const;

protected:
    GridScreen(Providers &providers, ChangeRoute changeRoute, const QString &title,
               const GridRule &rule, QWidget *parent = nullptr);

    void showRing();
    void showGrid();
    // A ring would turn for ever: the text stays until the next read.
    void showFailure(const QString &text);
    // Colours of the theme in force (the base applies its own first).
    virtual void applyTheme();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *m_back;
    QLabel *m_title;
    QStackedWidget *m_body;
    MyCircularProgressIndicator *m_ring;
    QLabel *m_failure;
    RecordGridView *m_grid;
    QPointer<QWidget> m_window;
};
