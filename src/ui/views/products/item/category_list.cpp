/*
 * Fills a picker row with one entry per category, by name, and puts the product's category or
 * kHint on its face.
 */
#include "views/products/item/category_list.h"

#include <QPushButton>

CategoryList::CategoryList(CategoryRecords categories, std::optional<QString> category,
                           std::function<void(const QString &)> onSelected,
                           std::function<void()> onAdd, QWidget *parent)
    : PickerRow(tr("Category"), QStringLiteral("categoryDropDown"),
                QStringLiteral("categoryAddButton"), std::move(onSelected), std::move(onAdd),
                parent)
{
    setObjectName(QStringLiteral("categoryList"));
    addButton()->setAccessibleName(tr("Add category"));
    QStringList names;
    // A record without a name still adds an empty entry, so there is one entry for each record.
    for (const CategoryPtr &record : categories)
        names << record->category.value_or(QString());
    // No selected value: the face shows the product's category name, or the hint.
    setNames(names, category ? *category : kHint);
}
