#pragma once

#include "views/components/screen.h"

#include <QPointer>
#include <QTimer>

class MessageCount;
class QScrollArea;
class QToolButton;

// The top customers and the help card with the feedback form.
class DashboardThirdColumn : public QWidget
{
    Q_OBJECT
public:
    DashboardThirdColumn(Providers &providers, bool wideMargin, QWidget *parent = nullptr);
    void openFeedback();

private:
    Providers &m_providers;
};

// The home route's screen: the top row, the summary tiles, the five-day
// charts, the latest invoices, the most sold products and, at the bottom
// (narrow) or on the right (above 1200), the third column. Every block is
// made anew at each build and loads its own figures; a block that is gone
// when its figure arrives changes nothing. Builds on show, on store and
// theme changes and once a resize has settled. The unread-message badge is
// kept across builds, and so is the keyboard focus: the control that had it
// has it again on the new page.
class Dashboard : public Screen
{
    Q_OBJECT
public:
    // The page's blocks stand this far from the side bar and the window's edges.
    static constexpr int kPageInset = 16;
    // The narrowest a tile of the wide top strip gets before the strip scrolls.
    // (Five of them, four gaps and the insets fit a page 801 wide.)
    static constexpr int kNarrowestTile = 144;
    // The room between two tiles of a strip, so that no two panels touch.
    static constexpr int kTileGap = 8;

    Dashboard(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    void openDrawer();
    int builds() const { return m_builds; }
    QWidget *page() const { return m_page; }
    // A resize is waiting to settle before the page follows it.
    bool resizePending() const { return m_resizeSettled.isActive(); }

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Where the keyboard focus is on the page: a control's name and its place
    // among the page's widgets of that name (index -1: not on the page).
    struct FocusPlace
    {
        QString name;
        int index = -1;
    };
    FocusPlace focusPlace() const;
    void restoreFocus(const FocusPlace &place);
    // Once a block has loaded: the control still waited for takes the focus,
    // unless the user has put it elsewhere meanwhile.
    void blockLoaded(QObject *block);
    bool focusWaits() const;
    void build();
    // A row of tiles, `inset` from its sides (the main column insets its own).
    QWidget *tileStrip(const QList<QWidget *> &tiles, int width, int inset = 0);
    // Sizes the tiles of a wide strip to the page's present width.
    void fitTiles(QScrollArea *strip, int width);

    QScrollArea *m_scroll;
    QPointer<QWidget> m_page;
    MessageCount *m_messageCount;
    QTimer m_resizeSettled;
    // The control that had the focus before a build, while its block loads
    // (index -1: none waited for).
    FocusPlace m_waitedFocus;
    int m_builtWidth = -1;
    int m_builds = 0;
};
