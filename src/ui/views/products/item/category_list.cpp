#include "views/products/item/category_list.h"

#include "widget/app_icons.h"
#include "widget/form_drop_down.h"

#include <QHBoxLayout>
#include <QPushButton>

CategoryList::CategoryList(CategoryRecords categories, std::optional<QString> category,
                           std::function<void(const QString &)> onSelected,
                           std::function<void()> onAdd, QWidget *parent)
    : QWidget(parent)
    , m_onSelected(std::move(onSelected))
    , m_onAdd(std::move(onAdd))
    , m_dropDown(new FormDropDown(this))
    , m_add(new QPushButton(tr("Add"), this))
{
    setObjectName(QStringLiteral("categoryList"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    m_dropDown->setObjectName(QStringLiteral("categoryDropDown"));
    m_dropDown->setAccessibleName(tr("Category"));
    // No selected value: the face shows the product's category name, or the hint.
    m_dropDown->setPlaceholderText(category ? *category : kHint);
    for (const CategoryPtr &record : categories) {
        const QString name = record->category.value_or(QString());
        m_dropDown->addItem(name, name);
    }
    m_dropDown->setCurrentIndex(-1);
    connect(m_dropDown, &QComboBox::activated, this, [this](int index) {
        const QString name = m_dropDown->itemData(index).toString();
        // The face changes only when the form builds the row again.
        m_dropDown->setCurrentIndex(-1);
        if (m_onSelected)
            m_onSelected(name);
    });

    m_add->setObjectName(QStringLiteral("categoryAddButton"));
    m_add->setAccessibleName(tr("Add"));
    m_add->setIcon(
        app_icons::icon(app_icons::Role::Add, m_add->palette().color(QPalette::ButtonText)));
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_onAdd)
            m_onAdd();
    });

    row->addWidget(m_dropDown, 1);
    row->addStretch(0);
    row->addWidget(m_add, 0, Qt::AlignRight);
}

QString CategoryList::faceText() const
{
    return m_dropDown->faceText();
}
