/*
 * Unit picker row: setUnits fills the drop-down with each unit's name and sets the face to the
 * chosen unit's name.
 */
#include "views/products/item/input_unit_item.h"

#include <QPushButton>

namespace products {

ProductUnitList::ProductUnitList(std::function<void(const QString &)> onSelected,
                                 std::function<void()> onAdd, QWidget *parent)
    : PickerRow(tr("Unit"), QStringLiteral("unitDropDown"), QStringLiteral("unitAddButton"),
                std::move(onSelected), std::move(onAdd), parent)
{
    setObjectName(QStringLiteral("productUnitList"));
    addButton()->setAccessibleName(tr("Add unit"));
}

void ProductUnitList::setUnits(const UnitRecords &units, const std::optional<QString> &unit)
{
    QStringList names;
    for (const auto &record : units)
        names << record->unit.value_or(QString());
    // Without a unit, the face shows kHint, "Product unit".
    setNames(names, unit.value_or(kHint));
}

} // namespace products
