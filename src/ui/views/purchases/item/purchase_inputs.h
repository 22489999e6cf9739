#pragma once

#include "helper/text_forms.h"
#include "schema/purchase_product_schema.h"
#include "views/components/form_field.h"

#include <QString>

#include <functional>
#include <optional>

struct ThemeData;

// The text fields of the purchase form. Each shows a starting text, hands
// its text to the form's setter at every change (however the text was set)
// and again when the form is saved. On submit a line's field refuses empty
// text and a number the store cannot keep (below 0, too large); text that is
// no number is left to recording the purchase, which reads the numbers.
namespace purchases {

// A line's setter: (text, the line's product identifier).
using LineSetter = std::function<void(const QString &text, const QString &productID)>;
using TextSetter = std::function<void(const QString &text)>;

// A field of the form: `required` is the message for empty text (none: optional).
class PurchaseField : public FormField
{
    Q_OBJECT
public:
    PurchaseField(const QString &label, const QString &name, Kind kind, const QString &start,
                  std::optional<QString> required, TextSetter setter, QWidget *parent = nullptr);

    // Hands the text to the setter once more (the form's save).
    void save() const;

private:
    TextSetter m_setter;
};

// A field of a purchase line, bound to the line's product for as long as its
// card stays on the form.
class LineField : public PurchaseField
{
    Q_OBJECT
public:
    // `typed`: the rule its number follows.
    LineField(const QString &label, const QString &name, const QString &start,
              std::optional<QString> required, const QString &productID, LineSetter setter,
              textform::Typed typed, QWidget *parent = nullptr);
};

class CostPriceInput : public LineField
{
    Q_OBJECT
public:
    CostPriceInput(const PurchaseProductSchema &line, LineSetter setter, QWidget *parent = nullptr);
};

class SellingPriceInput : public LineField
{
    Q_OBJECT
public:
    SellingPriceInput(const PurchaseProductSchema &line, LineSetter setter,
                      QWidget *parent = nullptr);
};

class QuantityInput : public LineField
{
    Q_OBJECT
public:
    QuantityInput(const PurchaseProductSchema &line, LineSetter setter, QWidget *parent = nullptr);
};

// The product's stock count when the line was made; read-only.
class ItemLeftInput : public LineField
{
    Q_OBJECT
public:
    ItemLeftInput(const PurchaseProductSchema &line, LineSetter setter, QWidget *parent = nullptr);
};

class TaxInput : public LineField
{
    Q_OBJECT
public:
    TaxInput(const PurchaseProductSchema &line, LineSetter setter, QWidget *parent = nullptr);
};

class AmountInput : public LineField
{
    Q_OBJECT
public:
    AmountInput(const PurchaseProductSchema &line, LineSetter setter, QWidget *parent = nullptr);
};

class InvoiceInput : public PurchaseField
{
    Q_OBJECT
public:
    InvoiceInput(const std::optional<QString> &invoiceID, TextSetter setter,
                 QWidget *parent = nullptr);
};

class NoteInput : public PurchaseField
{
    Q_OBJECT
public:
    NoteInput(const std::optional<QString> &note, TextSetter setter, QWidget *parent = nullptr);
};

// The amount still owed on an edited purchase. It shows the header's due as
// money; left alone it saves the stored due unchanged, to the last decimal
// ("12.345" stays, though it shows "$12.35"). It is drawn in the error
// colours while the header's due is above 0.
class DueInput : public PurchaseField
{
    Q_OBJECT
public:
    // The due shows as money in the store's currency; the setter gets the
    // amount without it ("$1,250.00" gives "1250.00").
    DueInput(const PurchaseProductSchema &header, const QString &currency, TextSetter setter,
             QWidget *parent = nullptr);

    bool isOwing() const { return m_owing; }
    void applyTheme(const ThemeData &theme);

private:
    bool m_owing;
};

} // namespace purchases
