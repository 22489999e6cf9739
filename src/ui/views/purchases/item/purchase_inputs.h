#pragma once

#include "helper/money_format.h"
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
// text; its money is read as the till reads it (money_format::readTakenAmount)
// and refused under the field with why, and the save hands the amount's own
// text ("$1,500" saves "1500.0"). A quantity that is no whole number, below 0
// or too large is refused the same way and saves as its number ("+3" saves "3").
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

    // Hands the text to the setter once more (the form's save), as it is stored.
    void save() const;

protected:
    // What the save hands on for the shown text; the text itself unless a
    // field reads it into another form.
    virtual QString savedText() const { return text(); }

private:
    TextSetter m_setter;
};

// A field of a purchase line, bound to the line's product for as long as its
// card stays on the form.
class LineField : public PurchaseField
{
    Q_OBJECT
public:
    // `typed`: the rule its whole number follows.
    LineField(const QString &label, const QString &name, const QString &start,
              std::optional<QString> required, const QString &productID, LineSetter setter,
              textform::Typed typed, QWidget *parent = nullptr);

protected:
    // A field whose text the subclass checks (it sets the validator).
    LineField(const QString &label, const QString &name, const QString &start,
              const QString &productID, LineSetter setter, QWidget *parent);
};

// Money of a line, read in the store's currency by `read`: empty text gets
// `required`, a refused amount its reader's message; the save hands the
// amount's text. A stored amount it was filled with, left as it is, is kept
// as it is, whatever its decimals.
class AmountField : public LineField
{
    Q_OBJECT
public:
    using Reader = money_format::TypedAmount (*)(const QString &typed, const QString &currency);

    AmountField(const QString &label, const QString &name, const QString &start,
                const QString &required, const PurchaseProductSchema &line, const QString &currency,
                Reader read, LineSetter setter, QWidget *parent = nullptr);

protected:
    QString savedText() const override;

private:
    QString m_currency;
    Reader m_read;
    QString m_filled;            // the text the field was filled with
    bool m_filledStored = false; // an amount as records keep it
};

// To the millionth: a unit cost may hold fractions of a cent.
class CostPriceInput : public AmountField
{
    Q_OBJECT
public:
    CostPriceInput(const PurchaseProductSchema &line, const QString &currency, LineSetter setter,
                   QWidget *parent = nullptr);
};

// Becomes the product's price at the till: the till's rule, to the currency's decimals.
class SellingPriceInput : public AmountField
{
    Q_OBJECT
public:
    SellingPriceInput(const PurchaseProductSchema &line, const QString &currency, LineSetter setter,
                      QWidget *parent = nullptr);
};

// A whole count of items: "+3" and " 3 " save as "3"; "1.5", "3.0" and "0x10"
// are refused under the field.
class QuantityInput : public LineField
{
    Q_OBJECT
public:
    QuantityInput(const PurchaseProductSchema &line, LineSetter setter, QWidget *parent = nullptr);

protected:
    QString savedText() const override;
};

// The product's stock count when the line was made; read-only.
class ItemLeftInput : public LineField
{
    Q_OBJECT
public:
    ItemLeftInput(const PurchaseProductSchema &line, LineSetter setter, QWidget *parent = nullptr);
};

class TaxInput : public AmountField
{
    Q_OBJECT
public:
    TaxInput(const PurchaseProductSchema &line, const QString &currency, LineSetter setter,
             QWidget *parent = nullptr);
};

class AmountInput : public AmountField
{
    Q_OBJECT
public:
    AmountInput(const PurchaseProductSchema &line, const QString &currency, LineSetter setter,
                QWidget *parent = nullptr);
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
// money; left alone it saves the stored due as records keep it, to the last
// decimal ("12.345" stays, though it shows "$12.35"), and a stored due in the
// store's own form ("1,500") as its amount. A stored due that reads as no
// amount (empty, "n/a") shows as it is and is refused until it is typed over.
// Typed, it is read as the till reads money (money_format::readTyped). A due
// above the purchase's total (a payment below 0), one that makes the amount
// paid more than money holds, or one of a purchase whose total reads as no
// amount is refused, saying why. It is drawn in the error colours while the
// header's due is above 0.
class DueInput : public PurchaseField
{
    Q_OBJECT
public:
    // The due shows as money in the store's currency; the setter gets the
    // amount's text ("$1,250.00" gives "1250.0").
    DueInput(const PurchaseProductSchema &header, const QString &currency, TextSetter setter,
             QWidget *parent = nullptr);

    bool isOwing() const { return m_owing; }
    // The header's total as the due is checked against it, for the save: its
    // amount's text ("3,000" gives "3000.0"); absent counts as 0.
    std::optional<QString> totalText() const;
    void applyTheme(const ThemeData &theme);

protected:
    QString savedText() const override;

private:
    QString refusalOf(const QString &text) const;
    bool isTotalAsShown(const Money &due) const;

    QString m_currency;
    QString m_shown;                    // the stored due as first shown
    std::optional<Money> m_stored;      // its amount; none when it reads as none
    std::optional<QString> m_kept;      // what the save hands on for it left alone
    std::optional<Money> m_total;       // none when the stored total reads as none
    std::optional<QString> m_totalText; // as stored
    bool m_owing;
};

} // namespace purchases
