#pragma once

#include "views/components/screen.h"

class QLabel;
class QVBoxLayout;

// A screen that shows its title until the screen itself is built.
class PlaceholderScreen : public Screen
{
    Q_OBJECT
public:
    PlaceholderScreen(Providers &providers, const QString &title, ChangeRoute changeRoute,
                      QVariantMap routeData, QWidget *parent = nullptr);

    QString title() const;

protected:
    QVBoxLayout *m_layout;
    QLabel *m_title;
};
