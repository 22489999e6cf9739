#include "views/components/placeholder_form.h"

#include "app/page_stack.h"
#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/theme_provider.h"
#include "widget/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

PlaceholderForm::PlaceholderForm(Providers &providers, const QString &heading, QVariantMap args,
                                 QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_args(std::move(args))
    , m_layout(new QVBoxLayout(this))
    , m_heading(new QLabel(heading, this))
    , m_topBar(new QWidget(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(8, 8, 8, 8);
    auto *back = new QToolButton(m_topBar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    back->setIconSize(QSize(24, 24));
    bar->addWidget(back);
    bar->addStretch(1);
    connect(back, &QToolButton::clicked, this, &PlaceholderForm::closePage);

    m_heading->setObjectName(QStringLiteral("formHeading"));
    m_heading->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_heading, 27, 600);
    m_layout->addWidget(m_topBar);
    m_layout->addSpacing(20);
    m_layout->addWidget(m_heading, 0, Qt::AlignHCenter);
    m_layout->addStretch(1);

    connect(&m_providers.themeProvider(), &ChangeNotifier::changed, this,
            &PlaceholderForm::refresh);
    refresh();
}

QString PlaceholderForm::heading() const
{
    return m_heading->text();
}

void PlaceholderForm::closePage()
{
    if (PageStack *pages = PageStack::of(this); pages && pages->top() == this)
        pages->pop();
}

void PlaceholderForm::refresh()
{
    // Form pages take the light primary colour in light mode, the dark primary in dark mode.
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    const QColor page = theme.dark ? theme.primaryColorDark : theme.primaryColorLight;
    theme_style::setBackground(this, page);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, theme.dark ? theme.mediumTitleColor : theme.smallTitleColor);
    setPalette(p);
    if (auto *back = m_topBar->findChild<QToolButton *>(QStringLiteral("backButton")))
        back->setIcon(app_icons::icon(app_icons::Role::ArrowBack,
                                      theme.dark ? theme.iconColor : theme.primaryIconColor));
}
