#include "views/category/item/category_item.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "helper/text_fit.h"
#include "widget/app_icons.h"
#include "widget/asset_image.h"
#include "widget/controls.h"
#include "widget/record_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

CategoryItem::CategoryItem(const ThemeProvider &theme, std::function<void(CategoryPtr)> onEdit,
                           std::function<void(CategoryPtr)> onDelete, QWidget *parent)
    : QFrame(parent)
    , m_theme(theme)
    , m_delete(new QToolButton(this))
    , m_edit(new QToolButton(this))
    , m_picture(new RecordPicture(this))
    , m_name(new QLabel(this))
{
    setObjectName(QStringLiteral("categoryItem"));
    setFixedHeight(kHeight);
    setFrameShape(QFrame::StyledPanel);
    // A widget takes its parent's ground role unless it names one, and the
    // grid's port fills with Base: the card and its picture band fill with
    // their own grounds (applyTheme).
    setBackgroundRole(QPalette::Window);

    m_delete->setObjectName(QStringLiteral("categoryDeleteButton"));
    m_delete->setAccessibleName(tr("Delete"));
    m_delete->setToolTip(tr("Delete"));
    m_delete->setAutoRaise(true);
    m_delete->setIconSize(QSize(22, 22));
    m_delete->setCursor(Qt::PointingHandCursor);
    m_edit->setObjectName(QStringLiteral("categoryEditButton"));
    controls::setAction(m_edit, controls::Action::Edit);
    connect(m_delete, &QToolButton::clicked, this, [this, onDelete = std::move(onDelete)] {
        if (onDelete && m_category)
            onDelete(m_category);
    });
    connect(m_edit, &QToolButton::clicked, this, [this, onEdit = std::move(onEdit)] {
        if (onEdit && m_category)
            onEdit(m_category);
    });

    auto *icons = new QHBoxLayout;
    icons->setContentsMargins(8, 0, 8, 0);
    icons->addWidget(m_delete);
    icons->addStretch(1);
    icons->addWidget(m_edit);

    m_picture->setObjectName(QStringLiteral("categoryPicture"));
    m_picture->setFixedHeight(kPictureHeight);
    m_picture->setAutoFillBackground(true);
    m_picture->setBackgroundRole(QPalette::Window);
    m_picture->setPlaceholder(asset_image::placeholder());

    m_name->setObjectName(QStringLiteral("categoryName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setFixedHeight(kNameHeight);
    // The name wraps onto two lines (text_fit::twoLines); only a name longer than
    // that ends in an ellipsis, and the card's tool tip names it whole.
    m_name->setWordWrap(true);
    theme_style::setFont(m_name, 16);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *iconRow = new QWidget(this);
    iconRow->setFixedHeight(kIconRowHeight);
    iconRow->setLayout(icons);
    column->addWidget(iconRow);
    column->addWidget(m_picture);
    column->addWidget(m_name);

    connect(&m_theme, &ChangeNotifier::changed, this, &CategoryItem::applyTheme);
    applyTheme();
}

void CategoryItem::setCategory(CategoryPtr category)
{
    m_category = std::move(category);
    refresh();
}

QString CategoryItem::nameText() const
{
    return m_name->text();
}

void CategoryItem::refresh()
{
    showName();
    m_picture->setPictureText(m_category ? m_category->image : std::nullopt);
}

void CategoryItem::showName()
{
    const QString name = m_category ? m_category->category.value_or(QString()) : QString();
    m_name->setToolTip(name);
    m_name->setAccessibleName(name);
    m_delete->setAccessibleName(accessibility::forRecord(tr("Delete"), name));
    m_edit->setAccessibleName(accessibility::forRecord(tr("Edit"), name));
    m_name->setText(text_fit::twoLines(name, m_name->font(), width() - 16));
}

void CategoryItem::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    showName();
}

void CategoryItem::applyTheme()
{
    const ThemeData &data = m_theme.getTheme();
    m_delete->setIcon(app_icons::icon(app_icons::Role::Delete,
                                      theme_style::color(data, theme_style::Role::Warning), 22));
    // The one card ground of the lists, in both themes.
    theme_style::setBackground(this, theme_style::color(data, theme_style::Role::Card));
    controls::setCardButton(m_delete, theme_style::pageTextColor(data));
    theme_style::setBackground(m_picture, theme_style::color(data, theme_style::Role::PictureArea));
}
