#include "views/components/contact_card_header.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "widget/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ContactCardHeader::ContactCardHeader(const QString &nameObject, const QString &editObject,
                                     QWidget *parent)
    : QWidget(parent)
    , m_name(new QLabel(this))
    , m_edit(new QPushButton(tr("Edit"), this))
    , m_bar(new QWidget(this))
{
    setObjectName(QStringLiteral("contactCardHeader"));
    m_name->setObjectName(nameObject);
    m_name->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_name, 20, 500);
    m_edit->setObjectName(editObject);
    m_edit->setAccessibleName(tr("Edit"));
    m_edit->setCursor(Qt::PointingHandCursor);
    // As wide as its caption, not stretched across the row.
    m_edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Twice its corner radius high: a taller radius than half the height
    // would be drawn square.
    m_edit->setFixedHeight(32);
    theme_style::setFont(m_edit, 14);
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
    const QColor ink = theme_style::pageTextColor(theme);
    m_edit->setIcon(app_icons::icon(app_icons::Role::Edit, ink, 14));
    m_edit->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1;"
                                         " border-radius: 16px; padding: 4px 14px; }")
                              .arg(theme_style::css(ink)));
}
