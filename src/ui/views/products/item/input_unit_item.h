#pragma once

#include "controllers/unit_provider.h"
#include "views/components/picker_row.h"

#include <functional>
#include <optional>

namespace products {

// The product form's unit row: a drop-down of the unit names (inactive ones
// too) beside "Add". Its face shows the product's unit, or "Product unit";
// a choice hands the unit's name to onSelected (a product names its unit by
// name). The form shows it again with the new unit.
class ProductUnitList : public PickerRow
{
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("Product unit");

    ProductUnitList(std::function<void(const QString &)> onSelected, std::function<void()> onAdd,
                    QWidget *parent = nullptr);

    void setUnits(const UnitRecords &units, const std::optional<QString> &unit);
};

} // namespace products
