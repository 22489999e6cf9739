#include "views/components/grid_screen.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "views/components/record_grid_view.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/my_circular_progress_indicator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

GridScreen::GridScreen(Providers &providers, ChangeRoute changeRoute, const QString &title,
                       const GridRule &rule, QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
    , m_back(new QToolButton(this))
    , m_title(new QLabel(title, this))
    , m_body(new QStackedWidget(this))
    , m_ring(new MyCircularProgressIndicator(m_body))
    , m_failure(new QLabel(m_body))
    , m_grid(new RecordGridView(m_body))
{
    m_back->setObjectName(QStringLiteral("backButton"));
    controls::setIconKind(m_back, QIcon(), QStringLiteral("Back"));
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_changeRoute)
            m_changeRoute(QStringLiteral("/"), {});
    });
    m_title->setObjectName(QStringLiteral("screenTitle"));
    m_title->setTextFormat(Qt::PlainText);
    controls::setScreenTitle(m_title);

    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setAccessibleName(title);
    m_grid->setRule(rule);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->viewport()->setAutoFillBackground(false);
    m_failure->setObjectName(QStringLiteral("failedRead"));
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_failure->setMargin(controls::kTitleGap);
    theme_style::setFont(m_failure, 22);
    m_body->addWidget(m_ring);
    m_body->addWidget(m_failure);
    m_body->addWidget(m_grid);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(m_back);
    titleRow->addWidget(m_title, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addLayout(titleRow);
    layout->addWidget(m_body, 1);

    watch(providers.themeProvider());
    watch(providers.storeProvider());
    connect(&providers.themeProvider(), &ChangeNotifier::changed, this, &GridScreen::applyTheme);
    applyTheme();
}

bool GridScreen::showsRing() const
{
    return m_body->currentWidget() == m_ring;
}

void GridScreen::showRing()
{
    m_body->setCurrentWidget(m_ring);
}

void GridScreen::showGrid()
{
    m_body->setCurrentWidget(m_grid);
}

void GridScreen::showFailure(const QString &text)
{
    m_failure->setText(text);
    m_body->setCurrentWidget(m_failure);
}

void GridScreen::applyTheme()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    m_failure->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme_style::pageTextColor(theme).name()));
    m_back->setIcon(app_icons::icon(app_icons::Role::ArrowBack, theme_style::pageTextColor(theme)));
    m_ring->setColor(theme.dark ? theme.mediumTitleColor : theme.primaryColor);
}

void GridScreen::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    if (m_window != window()) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        m_window->installEventFilter(this);
    }
}

bool GridScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        scheduleRefresh(); // a new size is a new build: the list is asked again
    return Screen::eventFilter(watched, event);
}
