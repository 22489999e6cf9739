#pragma once

#include "views/components/screen.h"

#include <QList>
#include <QPointer>

class BackupTile;
class QGridLayout;
class QLabel;
class QScrollArea;
class QToolButton;

// "/backup": the nine backup tiles, one per data set, in a grid of 1, 2 or 3
// columns by the window's width; below the side bar's width a back button
// leads to "/".
class BackupScreen : public Screen
{
    Q_OBJECT
public:
    BackupScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    QToolButton *backButton() const { return m_back; }
    const QList<BackupTile *> &tiles() const { return m_tiles; }
    int columns() const { return m_columns; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyTheme();
    void relayout();

    QToolButton *m_back;
    QLabel *m_title;
    QLabel *m_subtitle;
    QScrollArea *m_scroll;
    QGridLayout *m_grid;
    QList<BackupTile *> m_tiles;
    QPointer<QWidget> m_window;
    int m_columns = 0;
};
