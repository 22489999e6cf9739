#pragma once

#include "controllers/category_provider.h"
#include "views/components/picker_row.h"

#include <QString>

#include <functional>
#include <optional>

// The product form's category row: a drop-down of the category names beside
// "Add". It decides nothing: the form gives it the categories, the name to
// show and the two handlers, and builds it again after a choice. Categories
// are offered and chosen by name.
class CategoryList : public PickerRow
{
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("Choose a category");

    CategoryList(CategoryRecords categories, std::optional<QString> category,
                 std::function<void(const QString &)> onSelected, std::function<void()> onAdd,
                 QWidget *parent = nullptr);
};
