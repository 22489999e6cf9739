#pragma once

#include "views/purchases/item/pick_rows.h"

#include <functional>
#include <optional>

namespace products {

// The expiry-date row of the product form: the day ("yyyy-MM-dd") or "No
// date expiry selected" in a box, and "Expiry Date", which runs pickDate
// (disabled without one). The purchase form has a row of the same shape.
class DatePicker : public purchases::PickRow
{
    Q_OBJECT
public:
    DatePicker(const std::optional<QString> &date, std::function<void()> pickDate,
               QWidget *parent = nullptr);
    void setDate(const std::optional<QString> &date);
};

} // namespace products
