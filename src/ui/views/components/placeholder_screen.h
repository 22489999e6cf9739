#pragma once

#include "helper/change_route.h"

#include <QVariantMap>
#include <QWidget>

class Providers;
class QLabel;
class QVBoxLayout;

// A screen that shows its title until the screen itself is built.
class PlaceholderScreen : public QWidget
{
    Q_OBJECT
public:
    PlaceholderScreen(Providers &providers, const QString &title, ChangeRoute changeRoute,
                      QVariantMap routeData, QWidget *parent = nullptr);

    QString title() const;
    const ChangeRoute &changeRoute() const { return m_changeRoute; }
    const QVariantMap &routeData() const { return m_routeData; }

protected:
    Providers &m_providers;
    ChangeRoute m_changeRoute;
    QVariantMap m_routeData;
    QVBoxLayout *m_layout;
    QLabel *m_title;
};
