/*
 * Shows the expiry date in the pick row, or a fallback text; setDate changes the text later.
 */
#include "views/products/item/input_datepicker.h"

#include <QPushButton>

namespace products {

DatePicker::DatePicker(const std::optional<QString> &date, std::function<void()> pickDate,
                       QWidget *parent)
    : PickRow(QStringLiteral("expiryDate"), QStringLiteral("Expiry Date"), pickDate, parent)
{
    // An empty std::function converts to false, which leaves the button disabled.
    button()->setEnabled(bool(pickDate));
    setDate(date);
}

void DatePicker::setDate(const std::optional<QString> &date)
{
    setText(date.value_or(QStringLiteral("No date expiry selected")));
}

} // namespace products
