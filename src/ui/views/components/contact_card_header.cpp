#include "views/components/contact_card_header.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "widget/app_icons.h"
#include "widget/controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ContactCardHeader::ContactCardHeader(const QString &nameObject, const QString &editObject,
                                     QWidget *parent)
    : QWidget(parent)
    , m_name(new QLabel(this))
    , m_edit(controls::actionButton(controls::Action::Edit, this))
    , m_bar(new QWidget(this))
{
    setObjectName(QStringLiteral("contactCardHeader"));
    m_name->setObjectName(nameObject);
    m_name->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_name, 20, 500);
    m_edit->setObjectName(editObject);
    m_bar->setObjectName(QStringLiteral("contactCardBar"));
    m_bar->setFixedHeight(3);
    m_bar->setAutoFillBackground(true);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_name, 1);
    top->addWidget(m_edit, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(m_bar);
    connect(m_edit, &QPushButton::clicked, this, &ContactCardHeader::editClicked);
}

void ContactCardHeader::setName(const QString &name)
{
    m_name->setText(name);
    m_edit->setAccessibleName(accessibility::forRecord(tr("Edit"), name));
}

QString ContactCardHeader::name() const
{
    return m_name->text();
}

void ContactCardHeader::applyTheme(const ThemeData &theme)
{
    QPalette bar = m_bar->palette();
    bar.setColor(QPalette::Window, theme.backgroundColor);
    m_bar->setPalette(bar);
}

ContactLine::ContactLine(Kind kind, QLabel *text, QWidget *trailing)
    : m_kind(kind)
    , m_icon(new QLabel(text->parentWidget()))
{
    m_icon->setFixedSize(kIconBox, kIconBox);
    m_icon->setAlignment(Qt::AlignCenter);
    setSpacing(8);
    addWidget(m_icon);
    addWidget(text, 1);
    if (trailing)
        addWidget(trailing);
}

void ContactLine::applyTheme(const QColor &ink)
{
    app_icons::Role role = app_icons::Role::Place;
    if (m_kind == Kind::Mobile)
        role = app_icons::Role::Phone;
    else if (m_kind == Kind::Email)
        role = app_icons::Role::Mail;
    m_icon->setPixmap(app_icons::icon(role, ink, kIconSize).pixmap(kIconSize, kIconSize));
}

namespace contact_card {
void paint(QWidget *card, const ThemeData &theme)
{
    QPalette page = card->palette();
    page.setColor(QPalette::Window, theme_style::color(theme, theme_style::Role::Card));
    page.setColor(QPalette::WindowText, theme_style::pageTextColor(theme));
    card->setPalette(page);
    card->setAutoFillBackground(true);
}
} // namespace contact_card
