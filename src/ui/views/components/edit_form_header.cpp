#include "views/components/edit_form_header.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "widget/app_icons.h"
#include "widget/controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

EditFormHeader::EditFormHeader(const ThemeProvider &theme, const QString &title,
                               std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_back(new QToolButton(this))
    , m_title(new QLabel(title, this))
{
    setObjectName(QStringLiteral("editFormHeader"));
    m_back->setObjectName(QStringLiteral("backButton"));
    controls::setIconKind(m_back, QIcon(), QStringLiteral("Back"));
    connect(m_back, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    m_title->setObjectName(QStringLiteral("formTitle"));
    m_title->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_title, 27, 600);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 24, 0, 24);
    row->setSpacing(12);
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
    connect(&m_theme, &ChangeNotifier::changed, this, &EditFormHeader::applyTheme);
    applyTheme();
}

QString EditFormHeader::title() const
{
    return m_title->text();
}

void EditFormHeader::applyTheme()
{
    const ThemeData &theme = m_theme.getTheme();
    m_back->setIcon(app_icons::icon(app_icons::Role::ArrowBack,
                                    theme.dark ? theme.iconColor : theme.primaryIconColor));
}
