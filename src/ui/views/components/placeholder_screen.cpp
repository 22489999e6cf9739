#include "views/components/placeholder_screen.h"

#include "constants/theme_style.h"
#include "widget/controls.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(Providers &providers, const QString &title,
                                     ChangeRoute changeRoute, QVariantMap routeData,
                                     QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
    , m_layout(new QVBoxLayout(this))
    , m_title(new QLabel(title, this))
{
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_title->setObjectName(QStringLiteral("screenTitle"));
    m_title->setTextFormat(Qt::PlainText);
    controls::setScreenTitle(m_title);
    m_layout->addWidget(m_title);
    m_layout->addStretch(1);
}

QString PlaceholderScreen::title() const
{
    return m_title->text();
}
