#pragma once

#include "helper/change_route.h"
#include "widget/app_icons.h"

#include <QList>
#include <QScrollArea>

#include <optional>

class Providers;
class QLabel;
class QVBoxLayout;
class SideBarEntry;
class StoreLogo;
class ToggleSwitch;

// The main menu: store logo and name, thirteen entries that switch the
// content area, the light/dark switch and the sign-out button.
class SideBarMenu : public QScrollArea
{
    Q_OBJECT
public:
    struct Item
    {
        QString text;
        app_icons::Role icon;
        QString route;
    };
    static const QList<Item> &items();
    static constexpr int kWidth = 250;

    // currentRoute is none in the dashboard's drawer.
    SideBarMenu(Providers &providers, ChangeRoute changeRoute, std::optional<QString> currentRoute,
                QWidget *parent = nullptr);

    void setCurrentRoute(std::optional<QString> route);
    const std::optional<QString> &currentRoute() const { return m_currentRoute; }
    const QList<SideBarEntry *> &entries() const { return m_entries; }
    SideBarEntry *entryFor(const QString &route) const;
    QColor panelColor() const;
    // Up to 900 high: the window's height, but no less than kShortestColumn
    // (and, in the drawer, its header's top margin);
    // higher: 40 less than the window.
    int columnHeight() const;
    // 700 above 900; otherwise 650, less as the window gets shorter (and by
    // the header's top margin in the drawer), down to kFewestEntryPixels.
    int entriesHeight() const;
    static constexpr int kShortestColumn = 760;
    static constexpr int kFewestEntryPixels = 540;
    int headerTopMargin() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void refreshStore();
    void updateGeometryRules();
    void updateHighlight();

    Providers &m_providers;
    ChangeRoute m_changeRoute;
    std::optional<QString> m_currentRoute;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    QWidget *m_header;
    QWidget *m_entriesBlock;
    StoreLogo *m_logo = nullptr;
    QLabel *m_storeName;
    QList<SideBarEntry *> m_entries;
    QLabel *m_modeLabel;
    ToggleSwitch *m_themeSwitch;
    QWidget *m_signOutBar;
};
