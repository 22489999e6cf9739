#include "views/purchases/item/purchase_inputs.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/money_format.h"
#include "helper/text_forms.h"
#include "widget/controls.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace purchases {

namespace {

QString orZero(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("0"));
}

// A stored amount: as records keep it ("3000.0", "12.3456789") or, failing
// that, as the store shows and types money ("$3,000.00", "1,500"); none when
// neither reads it.
std::optional<Money> storedAmount(const std::optional<QString> &text, const QString &currency)
{
    try {
        return textform::decimalText(text);
    } catch (const FormatError &) {
    }
    return text ? money_format::readTyped(*text, currency).amount : std::nullopt;
}

// The stored text that records keep as it is; any other stored form saves as its amount.
std::optional<QString> keptText(const std::optional<QString> &text, const QString &currency)
{
    try {
        textform::decimalText(text);
        return text;
    } catch (const FormatError &) {
    }
    const std::optional<Money> amount = storedAmount(text, currency);
    return amount ? std::optional<QString>(amount->text()) : std::nullopt;
}

// How a stored due shows: as money when it reads as an amount, else as it
// is, to be mended.
QString shownDue(const std::optional<QString> &due, const QString &currency)
{
    const std::optional<Money> amount = storedAmount(due, currency);
    return amount ? money_format::format(*amount, currency) : due.value_or(QString());
}

// A whole count of items, signs and blanks around it allowed ("+3", " 3 ").
std::optional<qint64> wholeQuantity(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    if (!whole.match(t).hasMatch() || !ok)
        return std::nullopt;
    return value;
}

} // namespace

PurchaseField::PurchaseField(const QString &label, const QString &name, Kind kind,
                             const QString &start, std::optional<QString> required,
                             TextSetter setter, QWidget *parent)
    : FormField(label, name, kind, parent)
    , m_setter(std::move(setter))
{
    edit()->setText(start);
    if (required) {
        // Only empty text is refused: blanks are a value.
        setValidator([message = *required](const QString &text) {
            return text.isEmpty() ? message : QString();
        });
    }
    // Every change counts, typed or not (pasted, completed, set by the form):
    // the form keeps what the field shows.
    connect(edit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_setter && !edit()->isReadOnly())
            m_setter(text);
    });
}

void PurchaseField::save() const
{
    if (m_setter)
        m_setter(savedText());
}

LineField::LineField(const QString &label, const QString &name, const QString &start,
                     const QString &productID, LineSetter setter, QWidget *parent)
    : PurchaseField(
          label, name, Kind::Number, start, std::nullopt,
          [setter = std::move(setter), productID](const QString &text) {
              if (setter)
                  setter(text, productID);
          },
          parent)
{
}

LineField::LineField(const QString &label, const QString &name, const QString &start,
                     std::optional<QString> required, const QString &productID, LineSetter setter,
                     textform::Typed typed, QWidget *parent)
    : LineField(label, name, start, productID, std::move(setter), parent)
{
    // Empty text is refused with the field's own message, a number the store
    // cannot keep (below 0, too large) under the same rule as every typed number.
    setValidator([required = std::move(required), typed](const QString &text) {
        if (text.isEmpty())
            return required.value_or(QString());
        return textform::refusal(text, typed);
    });
}

AmountField::AmountField(const QString &label, const QString &name, const QString &start,
                         const QString &required, const PurchaseProductSchema &line,
                         const QString &currency, Reader read, LineSetter setter, QWidget *parent)
    : LineField(label, name, start, line.productID.value_or(QString()), std::move(setter), parent)
    , m_currency(currency)
    , m_read(read)
    , m_filled(start)
{
    // An amount the program stored, left as filled, reads back as it is,
    // though finer than the currency ("1.125" after a change to dollars);
    // typed text is read by the currency's rule.
    try {
        m_filledStored = textform::decimalText(start) >= Money();
    } catch (const FormatError &) {
    }
    // Blanks alone are no amount either.
    setValidator([this, required](const QString &text) {
        if (text.trimmed().isEmpty())
            return required;
        if (m_filledStored && text == m_filled)
            return QString();
        return m_read(text, m_currency).error;
    });
}

QString AmountField::savedText() const
{
    // Checked before the save: a refused text never gets here.
    const money_format::TypedAmount read = m_read(text(), m_currency);
    return read.amount ? read.amount->text() : text();
}

CostPriceInput::CostPriceInput(const PurchaseProductSchema &line, const QString &currency,
                               LineSetter setter, QWidget *parent)
    : AmountField(tr("Cost price"), QStringLiteral("costPrice"), line.costPrice.value_or(QString()),
                  tr("Enter unit cost price"), line, currency, &money_format::readTakenCost,
                  std::move(setter), parent)
{
}

SellingPriceInput::SellingPriceInput(const PurchaseProductSchema &line, const QString &currency,
                                     LineSetter setter, QWidget *parent)
    : AmountField(tr("Selling price"), QStringLiteral("sellingPrice"), orZero(line.sellingPrice),
                  tr("Enter unit selling price"), line, currency, &money_format::readTakenAmount,
                  std::move(setter), parent)
{
}

QuantityInput::QuantityInput(const PurchaseProductSchema &line, LineSetter setter, QWidget *parent)
    : LineField(tr("Quantity"), QStringLiteral("quantity"), orZero(line.quantity),
                line.productID.value_or(QString()), std::move(setter), parent)
{
    setValidator([](const QString &text) {
        if (text.trimmed().isEmpty())
            return tr("Enter quantity bought");
        // Below 0 or beyond what money holds, said as for every typed quantity.
        const QString refused = textform::refusal(text, textform::Typed::Quantity);
        if (!refused.isEmpty())
            return refused;
        return wholeQuantity(text) ? QString() : tr("Enter a whole quantity");
    });
}

QString QuantityInput::savedText() const
{
    const std::optional<qint64> quantity = wholeQuantity(text());
    return quantity ? QString::number(*quantity) : text();
}

ItemLeftInput::ItemLeftInput(const PurchaseProductSchema &line, LineSetter setter, QWidget *parent)
    : LineField(tr("Items left"), QStringLiteral("itemsLeft"), line.available.value_or(QString()),
                std::nullopt, line.productID.value_or(QString()), std::move(setter),
                textform::Typed::Count, parent)
{
    edit()->setReadOnly(true);
}

TaxInput::TaxInput(const PurchaseProductSchema &line, const QString &currency, LineSetter setter,
                   QWidget *parent)
    : AmountField(tr("Tax"), QStringLiteral("tax"), orZero(line.tax),
                  tr("Enter tax value for product unit"), line, currency,
                  &money_format::readTakenAmount, std::move(setter), parent)
{
}

AmountInput::AmountInput(const PurchaseProductSchema &line, const QString &currency,
                         LineSetter setter, QWidget *parent)
    : AmountField(tr("Amount paid"), QStringLiteral("amountPaid"), orZero(line.amountPaid),
                  tr("Enter amount paid"), line, currency, &money_format::readTakenAmount,
                  std::move(setter), parent)
{
}

InvoiceInput::InvoiceInput(const std::optional<QString> &invoiceID, TextSetter setter,
                           QWidget *parent)
    : PurchaseField(tr("Invoice number"), QStringLiteral("invoiceNumber"), Kind::Text,
                    invoiceID.value_or(QString()), tr("Enter invoice number"), std::move(setter),
                    parent)
{
}

NoteInput::NoteInput(const std::optional<QString> &note, TextSetter setter, QWidget *parent)
    : PurchaseField(tr("Note"), QStringLiteral("note"), Kind::Text, note.value_or(QString()),
                    std::nullopt, std::move(setter), parent)
{
}

DueInput::DueInput(const PurchaseProductSchema &header, const QString &currency, TextSetter setter,
                   QWidget *parent)
    : PurchaseField(tr("Due (Amount left to be paid)"), QStringLiteral("due"), Kind::Text,
                    shownDue(header.due, currency), std::nullopt, std::move(setter), parent)
    , m_currency(currency)
    , m_shown(edit()->text())
    , m_stored(storedAmount(header.due, currency))
    , m_kept(keptText(header.due, currency))
    // Absent, the total counts as 0, as the save reads it.
    , m_total(header.total ? storedAmount(header.total, currency) : Money())
    , m_totalText(header.total)
    , m_owing(m_stored && *m_stored > Money())
{
    setValidator([this](const QString &text) { return refusalOf(text); });
}

std::optional<QString> DueInput::totalText() const
{
    return m_total ? std::optional<QString>(m_total->text()) : m_totalText;
}

QString DueInput::savedText() const
{
    const QString text = this->text();
    // Shown rounded to the currency's decimals: left alone, the stored due is
    // kept as records keep it, whatever its decimals.
    if (m_kept && text == m_shown)
        return *m_kept;
    const money_format::TypedAmount due = money_format::readTyped(text, m_currency);
    if (due.amount && isTotalAsShown(*due.amount))
        return m_total->text();
    return due.amount ? due.amount->text() : money_format::plainAmount(text, m_currency);
}

// A cost may keep fractions of a cent, and so may the total: a due typed as
// the total shows (3 x 0.3333 shows $1.00) is the whole total.
bool DueInput::isTotalAsShown(const Money &due) const
{
    if (!m_total)
        return false;
    const money_format::TypedAmount shown =
        money_format::readTyped(money_format::format(*m_total, m_currency), m_currency);
    return shown.amount && *shown.amount == due;
}

QString DueInput::refusalOf(const QString &text) const
{
    if (text.trimmed().isEmpty())
        return tr("Enter amount left to be paid");
    std::optional<Money> due;
    if (text == m_shown) {
        // Left alone, the stored due is what the save hands on.
        if (!m_stored)
            return tr("Stored due \"%1\" is not an amount; enter it").arg(text);
        due = m_stored;
    } else {
        const money_format::TypedAmount typed = money_format::readTyped(text, m_currency);
        if (!typed.amount)
            return typed.error;
        due = typed.amount;
    }
    if (!m_total) {
        return tr("The purchase's total \"%1\" is not an amount")
            .arg(m_totalText.value_or(QString()));
    }
    // More due than the total would store a payment below 0. A due below 0
    // (paid over the total) stays the owner's to keep, within what money holds.
    if (*due > *m_total && !isTotalAsShown(*due))
        return tr("More than the purchase's total (%1)")
            .arg(money_format::format(*m_total, m_currency));
    if (!m_total->checkedAdd(Money() - *due))
        return tr("The amount paid would be beyond what can be kept");
    return {};
}

void DueInput::applyTheme(const ThemeData &theme)
{
    // The colours follow the header's due, not what is typed.
    const QColor ground = m_owing ? theme_style::color(theme, theme_style::Role::DueField)
                                  : theme_style::color(theme, theme_style::Role::Field);
    const QColor owing = theme_style::color(theme_style::Role::DueFieldText);
    const QColor ink = m_owing ? owing : theme_style::color(theme_style::Role::PaperText);
    const QColor label = m_owing ? owing : theme.primaryColor;
    if (auto *box = findChild<QFrame *>(QStringLiteral("dueBox")))
        box->setStyleSheet(
            QStringLiteral("#dueBox { background: %1; border-radius: 5px;"
                           " border: 1px solid %2; padding: 1px; }"
                           " #dueBox[%4=\"true\"] { border: 2px solid %3; padding: 0px; }")
                .arg(theme_style::css(ground),
                     theme_style::css(theme_style::color(theme, theme_style::Role::FieldEdge)),
                     theme_style::css(ink), QLatin1String(controls::kFieldFocusProperty)));
    edit()->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
            .arg(theme_style::css(ink)));
    for (QLabel *text : findChildren<QLabel *>()) {
        if (text->objectName().isEmpty() && text->text() == this->label())
            text->setStyleSheet(
                QStringLiteral("color: %1; background: transparent;").arg(theme_style::css(label)));
    }
}

} // namespace purchases
