/*
 * Implements the point of sale's product cell: a title with stock, a price field, a margin label
 * and a quantity stepper. The stepper and price field only forward the cashier's actions through
 * callbacks; ProductItem turns them into cart operations on the ProductProvider, each wrapped in
 * cartStep so a FormatError becomes a snackbar message. Any change in the cart, theme or store
 * calls refresh, which redraws the cell from the product and the cart. Redrawing goes through
 * showInField, so text the cashier is typing is not overwritten. A price edit records the price at
 * its start and, when the edit ends, falls back to that price if the text is unreadable or was
 * refused.
 */
#include "views/pos/item/product_item.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "helper/errors.h"
#include "helper/money_format.h"
#include "views/products/item/product_item.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/record_picture.h"
#include "widget/truthy_snackbar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

namespace {

// Unit used when a product has none, both in the stock text and in the over-stock message.
const QString kPieces = QStringLiteral("pieces");

// Holds when the shown text is no whole number or reads the same number as the value. For example,
// a typed "+3" stays against "3", and a half-typed "-" stays too, since it reads as none.
bool sameQuantity(const QString &shown, const QString &value)
{
    const auto a = typedQuantity(shown);
    return !a || a == typedQuantity(value);
}

// A price being typed is never rewritten: a cart cell's line keeps its own
// price, and rewriting it mid-edit would splice the texts together.
bool samePrice(const QString &, const QString &)
{
    return true;
}

// Builds a flat tool button with a 24-pixel icon whose accessible name and tooltip are both the
// caption; the icon itself is set later by applyTheme.
QToolButton *stepButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(caption);
    button->setToolTip(caption);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    return button;
}

// Sets both WindowText (used by labels) and Text (used by line edits), so the one helper colours
// either kind of widget.
void setInk(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

// Matches cart lines by productID alone and stops at the first match.
bool inCart(const ProductProvider &cart, const ProductPtr &product)
{
    for (const ProductPtr &line : cart.cart()) {
        if (line->productID == product->productID)
            return true;
    }
    return false;
}

} // namespace

// The pattern allows surrounding spaces and one sign. toLongLong then reports failure for numbers
// beyond qint64 (a 20-digit entry, say), which also gives none rather than a clipped value.
std::optional<qint64> typedQuantity(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

money_format::TypedAmount typedPrice(const QString &text, const QString &currency)
{
    return money_format::readTakenAmount(text, currency);
}

// Equal text returns early, leaving the cursor and the modified flag untouched. While the cashier
// is typing, sameValue decides: if it holds, the typed text wins; otherwise the value replaces it.
// Example: the field is focused and shows "3", and the cart now holds 4. sameQuantity("3", "4") is
// false, so "4" shows.
void showInField(QLineEdit *field, const QString &value,
                 const std::function<bool(const QString &, const QString &)> &sameValue)
{
    if (field->text() == value)
        return;
    const bool typing = field->hasFocus() || field->isModified();
    if (typing && sameValue(field->text(), value))
        return;
    field->setText(value); // also ends the edit's modified state
}

// --- stepper ---

ProductCountInput::ProductCountInput(const ThemeProvider &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_minus(stepButton(QStringLiteral("removeCountButton"), QStringLiteral("Remove one"), this))
    , m_field(new QLineEdit(this))
    , m_plus(stepButton(QStringLiteral("addCountButton"), QStringLiteral("Add one"), this))
{
    setObjectName(QStringLiteral("productCountInput"));
    setFixedWidth(kWidth);
    m_field->setObjectName(QStringLiteral("countField"));
    m_field->setAccessibleName(QStringLiteral("Quantity"));
    m_field->setFixedSize(60, 30);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFrame(false);
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_minus);
    row->addStretch(1);
    row->addWidget(m_field);
    row->addStretch(1);
    row->addWidget(m_plus);

    // A button that does not show (its card cut by the list's edge) steps
    // nothing, whoever presses it: the cashier would not see the change.
    connect(m_minus, &QToolButton::clicked, this, [this] {
        // shown() must read a whole number, so a field holding "abc" makes both buttons do
        // nothing. Minus pressed on 1 passes 0.
        if (const auto n = shown(); n && onRemove && m_minus->isVisible())
            onRemove(*n - 1);
    });
    connect(m_plus, &QToolButton::clicked, this, [this] {
        if (const auto n = shown(); n && onAdd && m_plus->isVisible())
            onAdd(*n + 1);
    });
    // Only what the cashier types is a step (textEdited, not textChanged).
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A typed negative number still reaches onAdd; addProductCount drops it.
        if (const auto n = typedQuantity(text); n && onAdd)
            onAdd(*n);
    });
    // Icons and colours are redone whenever the theme changes; the call below gives the first
    // look.
    connect(&m_theme, &ChangeNotifier::changed, this, &ProductCountInput::applyTheme);
    applyTheme();
}

std::optional<qint64> ProductCountInput::shown() const
{
    return typedQuantity(m_field->text());
}

// Compares with sameQuantity: a field holding a different number from the cart is rewritten even
// mid-edit, while text that reads as no number is left to the cashier.
void ProductCountInput::showQuantity(const QString &text)
{
    showInField(m_field, text, sameQuantity);
}

void ProductCountInput::nameFor(const QString &product)
{
    m_minus->setAccessibleName(accessibility::forRecord(QStringLiteral("Remove one"), product));
    m_plus->setAccessibleName(accessibility::forRecord(QStringLiteral("Add one"), product));
    m_field->setAccessibleName(accessibility::forRecord(QStringLiteral("Quantity of"), product));
}

void ProductCountInput::applyTheme()
{
    const ThemeData &theme = m_theme.getTheme();
    m_minus->setIcon(app_icons::icon(app_icons::Role::Remove,
                                     theme_style::color(theme, theme_style::Role::StepDown)));
    m_plus->setIcon(app_icons::icon(app_icons::Role::Add,
                                    theme_style::color(theme, theme_style::Role::StepUp)));
    const QColor ink = theme_style::pageTextColor(theme);
    setInk(m_field, ink);
    controls::setCardButton(m_minus, ink);
    controls::setCardButton(m_plus, ink);
    // An edge that shows on the cell, black or white and thicker with the focus.
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: 1px solid %1;"
                       " border-radius: 4px; padding: 1px; }"
                       " QLineEdit:focus { border: 2px solid %2; padding: 0px; }")
            .arg(theme_style::css(theme_style::color(theme, theme_style::Role::ControlLine)),
                 theme_style::css(ink)));
}

// --- price field ---

ProductPriceInput::ProductPriceInput(const ThemeProvider &theme, QWidget *parent)
    : QFrame(parent)
    , m_theme(theme)
    , m_icon(new QLabel(this))
    , m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("productPriceInput"));
    controls::markAsField(this);
    // 150 wide, narrower only where two cells share a tablet's width.
    setFixedHeight(35);
    setMinimumWidth(100);
    setMaximumWidth(150);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_field->setObjectName(QStringLiteral("priceField"));
    m_field->setAccessibleName(QStringLiteral("Selling price"));
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFrame(false);
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    row->addWidget(m_icon);
    row->addWidget(m_field, 1);
    // Only typing reaches onChanged: showPrice's setText does not emit textEdited, so a refresh
    // never feeds back as a price change.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (onChanged)
            onChanged(text);
    });
    connect(&m_theme, &ChangeNotifier::changed, this, &ProductPriceInput::applyTheme);
    applyTheme();
}

// samePrice always holds, so a focused or modified price field is never overwritten here;
// finishPriceEdit puts the stored price back after the edit.
void ProductPriceInput::showPrice(const QString &text)
{
    showInField(m_field, text, samePrice);
}

void ProductPriceInput::nameFor(const QString &product)
{
    m_field->setAccessibleName(
        accessibility::forRecord(QStringLiteral("Selling price of"), product));
}

void ProductPriceInput::applyTheme()
{
    const ThemeData &theme = m_theme.getTheme();
    const QColor grey = theme_style::color(theme, theme_style::Role::TableText);
    m_icon->setPixmap(app_icons::icon(app_icons::Role::Money, grey, 20).pixmap(20, 20));
    const QColor box = theme_style::color(theme, theme_style::Role::TableHeading);
    // A field's edge, black and thicker while the price is being typed.
    const QColor ink = theme_style::color(theme, theme_style::Role::PaperText);
    // %3 is the resting edge colour; %2 serves both as the thick edge colour and as the field's
    // text colour. The thicker edge applies while the frame's property named by
    // controls::kFieldFocusProperty is "true".
    setStyleSheet(
        QStringLiteral("#productPriceInput { background: %1; border-radius: 5px;"
                       " border: 1px solid %3; padding: 1px; }"
                       " #productPriceInput[%4=\"true\"] { border: 2px solid %2; padding: 0px; }"
                       "#priceField { background: transparent; color: %2; }")
            .arg(theme_style::css(box), theme_style::css(ink),
                 theme_style::css(theme_style::color(theme, theme_style::Role::FieldEdge)),
                 QLatin1String(controls::kFieldFocusProperty)));
}

// --- title ---

ProductTitle::ProductTitle(const ThemeProvider &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_name(new QLabel(this))
    , m_stock(new QLabel(this))
{
    setObjectName(QStringLiteral("productTitle"));
    m_name->setObjectName(QStringLiteral("productName"));
    m_name->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_name, 15, 500);
    m_stock->setObjectName(QStringLiteral("productStock"));
    m_stock->setTextFormat(Qt::PlainText);
    m_stock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    theme_style::setFont(m_stock, 14);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_name, 4);
    row->addWidget(m_stock, 1);
    // A theme change reruns the whole paint, elision included, not only the colours.
    connect(&m_theme, &ChangeNotifier::changed, this, &ProductTitle::paint);
}

void ProductTitle::setProduct(const ProductPtr &product)
{
    m_product = product;
    paint();
}

// The elided name and the stock's font size depend on the labels' widths, so each resize
// recomputes both.
void ProductTitle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    paint();
}

void ProductTitle::paint()
{
    if (!m_product)
        return;
    m_fullName = m_product->productName.value_or(QString());
    m_name->setText(
        m_name->fontMetrics().elidedText(m_fullName, Qt::ElideRight, qMax(20, m_name->width())));
    m_name->setToolTip(m_fullName);
    const QString stock = stockText();
    m_stock->setText(stock);
    // The font shrinks to fit, from 16 down to 12.
    int size = 16;
    // Tries 16, 15, 14 and 13 and stops at the first size that fits; if none fits, the loop ends
    // at 12 without measuring it. Example: "1250 kg" too wide at 16 and 15 but fitting at 14 gives
    // 14.
    for (; size > 12; --size) {
        QFont font = m_stock->font();
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(stock) <= qMax(1, m_stock->width()))
            break;
    }
    theme_style::setFont(m_stock, size);
    const ThemeData &theme = m_theme.getTheme();
    // Stock of 10 or less takes the warning colour, more takes the gain colour.
    const bool low = products::stockOf(m_product->itemsLeft) <= kLowStock;
    setInk(m_stock,
           theme_style::color(theme, low ? theme_style::Role::Warning : theme_style::Role::Gain));
    setInk(m_name, theme_style::pageTextColor(theme));
}

QString ProductTitle::stockText() const
{
    // With no product the text is empty; a product with no itemsLeft and no unit reads "0 pieces".
    if (!m_product)
        return {};
    return m_product->itemsLeft.value_or(QStringLiteral("0")) + QLatin1Char(' ') +
           m_product->unit.value_or(kPieces);
}

// --- cell ---

ProductItem::ProductItem(Providers &providers, double radius, std::optional<int> fromSearch,
                         ChangeRoute changeRoute, QWidget *parent)
    : QFrame(parent)
    , m_providers(providers)
    , m_radius(radius)
    , m_fromSearch(fromSearch)
    , m_changeRoute(std::move(changeRoute))
    , m_picture(new RecordPicture(this))
    , m_title(new ProductTitle(providers.themeProvider(), this))
    , m_price(new ProductPriceInput(providers.themeProvider(), this))
    , m_margin(new QLabel(this))
    , m_count(new ProductCountInput(providers.themeProvider(), this))
{
    setObjectName(QStringLiteral("posProductItem"));
    setFixedHeight(kHeight);
    m_picture->setObjectName(QStringLiteral("productPicture"));
    m_picture->setFixedWidth(kPictureWidth);
    // The Ignored vertical policy keeps the picture's own size hint out of the fixed 120-pixel
    // cell; the picture takes whatever height the row gives it.
    m_picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    m_picture->setPlaceholder(products::placeholderImage());
    m_margin->setObjectName(QStringLiteral("productMargin"));
    m_margin->setTextFormat(Qt::PlainText);
    m_margin->setFixedWidth(90);
    theme_style::setFont(m_margin, 13, 500);

    // The stepper and price field hold only callbacks; these route them into the cell's cart
    // operations.
    m_count->onAdd = [this](qint64 n) { addProductCount(n); };
    m_count->onRemove = [this](qint64 n) { removeProductCount(n); };
    m_price->onChanged = [this](const QString &text) { changePrice(text); };
    // Once an edit ends, the fields show the stored price and quantity.
    for (QLineEdit *field : {m_count->field(), m_price->field()}) {
        // finishPriceEdit runs before the modified flag is cleared and refresh is called, so it
        // can still compare the typed text with the stored price. Clearing the flag then lets
        // showInField write stored values again. A field that keeps its focus after Return is
        // still treated as being typed in.
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            if (field == m_price->field())
                finishPriceEdit();
            field->setModified(false);
            refresh();
        });
    }

    auto *controls = new QHBoxLayout;
    controls->setSpacing(0);
    controls->addWidget(m_price);
    controls->addSpacing(5);
    controls->addWidget(m_margin);
    controls->addStretch(1);
    controls->addWidget(m_count);
    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(m_title);
    column->addLayout(controls);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(m_picture);
    row->addLayout(column, 1);

    ProductProvider &cart = m_providers.productProvider();
    // The store is watched because its currency shapes the price and margin texts.
    connect(&cart, &ChangeNotifier::changed, this, &ProductItem::refresh);
    connect(&m_providers.themeProvider(), &ChangeNotifier::changed, this, &ProductItem::refresh);
    connect(&m_providers.storeProvider(), &ChangeNotifier::changed, this, &ProductItem::refresh);
}

void ProductItem::setProduct(ProductPtr product)
{
    m_product = std::move(product);
    refresh();
}

void ProductItem::refresh()
{
    if (!m_product)
        return;
    // The picture is set again when its text changed, and also while none shows, so a cell without
    // a picture tries again on each refresh.
    if (m_pictureText != m_product->image || !m_picture->hasPicture()) {
        m_pictureText = m_product->image;
        m_picture->setPictureText(m_product->image);
    }
    m_title->setProduct(m_product);
    // Refreshes from the cart do not rewrite a price being typed, because samePrice always keeps
    // the field's text.
    m_price->showPrice(shownPrice());
    // The cell is heard as one group, named by its product and stock; its
    // controls say which product they act on.
    const QString name = m_product->productName.value_or(QString());
    accessibility::setElement(this, QAccessible::Grouping,
                              name + QStringLiteral(", ") + m_title->stockText() +
                                  QStringLiteral(" left"));
    m_count->nameFor(name);
    m_price->nameFor(name);

    // A price or cost beyond what money holds (a restored 1e13), or the two
    // apart by more than it holds, leaves no margin to show: never one read as 0.
    const std::optional<Money> price =
        Money::parseShown(m_product->sellingPrice.value_or(QString()));
    const std::optional<Money> cost = Money::parseShown(m_product->costPrice.value_or(QString()));
    std::optional<Money> margin;
    // The margin is price minus cost, computed by adding the negated cost; it stays none unless
    // both prices parse. Example: price 150 and cost 100 give 50, shown as "+" and the amount in
    // the gain colour. A cost of 150 gives 0, shown without a sign in the warning colour.
    if (price && cost)
        margin = price->checkedAdd(Money() - *cost);
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    const bool gain = margin && *margin > Money();
    const QString money = margin ? money_format::format(*margin, currency()) : QStringLiteral("-");
    m_margin->setText(gain ? QLatin1Char('+') + money : money);
    setInk(m_margin,
           theme_style::color(theme, gain ? theme_style::Role::Gain : theme_style::Role::Warning));

    m_count->showQuantity(cartQuantity());
    update();
}

QString ProductItem::cartQuantity() const
{
    // A cleared cart shows 0 for every product, even one that still carries an itemsSelected
    // value.
    if (m_providers.productProvider().isCleared())
        return QStringLiteral("0");
    return m_product->itemsSelected.value_or(QStringLiteral("0"));
}

bool ProductItem::cartStep(const std::function<void()> &step)
{
    // Only FormatError is caught; any other exception passes on to the caller. A false return lets
    // callers stop the rest of their step.
    try {
        step();
        return true;
    } catch (const FormatError &e) {
        showError(QString::fromUtf8(e.what()));
        return false;
    }
}

void ProductItem::addProductCount(qint64 quantity)
{
    // Negative quantities, such as a typed "-2", are dropped.
    if (!m_product || quantity < 0)
        return;
    const auto shown = m_count->shown();
    if (!shown)
        return;
    // The limit is read from oldItemsLeft, not itemsLeft, and is compared with the quantity
    // already shown. Example: with stock 5, plus on a field showing 5 is refused with the exceeded
    // message, while plus on 4 passes 5 to the cart.
    const qint64 stock = products::stockOf(m_product->oldItemsLeft);
    if (*shown >= stock) {
        refuse(stock);
        return;
    }
    ProductProvider &cart = m_providers.productProvider();
    const ProductPtr product = m_product; // a notification may rebind the cell
    if (cart.isCleared())
        cart.setIsCleared();
    if (*shown < 1 && quantity == 0) {
        // A typed 0 takes the line out; without a line there is nothing to
        // take (the cart would otherwise gain a line of 0).
        if (inCart(cart, product))
            cartStep([&] { cart.removeFromCart(0, product); });
        return;
    }
    if (!cartStep([&] { cart.addToCart(quantity, product); }))
        return;
    // Only a cell built with fromSearch set goes back to "/pos", and only after the add succeeded;
    // a failed step has already returned.
    if (m_fromSearch && m_changeRoute)
        m_changeRoute(QStringLiteral("/pos"), {});
}

void ProductItem::removeProductCount(qint64 quantity)
{
    if (!m_product)
        return;
    const auto shown = m_count->shown();
    // Minus on an unreadable field or on 0 does nothing; qMax below also keeps the quantity passed
    // to the cart at 0 or more.
    if (!shown || *shown <= 0)
        return;
    ProductProvider &cart = m_providers.productProvider();
    const ProductPtr product = m_product;
    if (cart.isCleared())
        cart.setIsCleared();
    cartStep([&] { cart.removeFromCart(qMax<qint64>(0, quantity), product); });
}

void ProductItem::changePrice(const QString &text)
{
    if (!m_product)
        return;
    // Text on the way to a price ("1," of "1,234") changes nothing yet.
    const money_format::TypedAmount price = typedPrice(text, currency());
    if (!price.amount)
        return;
    const ProductPtr product = m_product;
    // Recorded on the first readable keystroke only; finishPriceEdit resets it, so each edit
    // remembers the price from its own start. Example: stored 100, then "1" and "12" are typed;
    // both are applied, and m_priceAtEdit stays "100".
    if (!m_priceAtEdit)
        m_priceAtEdit = product->sellingPrice.value_or(QString());
    // Each readable keystroke is applied to the cart at once. The flag keeps only the last
    // keystroke's outcome, which finishPriceEdit checks.
    m_priceRefused = !cartStep([&] {
        m_providers.productProvider().changePrice(price.amount->text(),
                                                  product->productID.value_or(QString()),
                                                  product->categoryID.value_or(QString()));
    });
}

void ProductItem::finishPriceEdit()
{
    if (!m_product)
        return;
    QLineEdit *field = m_price->field();
    const QString stored = m_product->sellingPrice.value_or(QString());
    const QString original = m_priceAtEdit.value_or(stored);
    m_priceAtEdit.reset();
    // The stored price left as it shows is no edit, whatever its decimals.
    if (field->text() == shownPrice() || field->text() == stored)
        return;
    const money_format::TypedAmount price = typedPrice(field->text(), currency());
    // A readable price that the provider accepted is kept as typed.
    if (price.amount && !m_priceRefused)
        return;
    if (!price.amount) {
        // Told once the focus has settled: the edit may end because the
        // window is closing, and then the cell goes without a word.
        QTimer::singleShot(0, this, [this, error = price.error] { showError(error); });
    }
    // The flag is cleared here because the edit is over; the next edit starts unrefused.
    m_priceRefused = false;
    // Keystrokes on the way ("1" of "1,2") were applied: the price and the
    // product go back to what they were when the edit began.
    if (original != stored) {
        const ProductPtr product = m_product;
        cartStep([&] {
            m_providers.productProvider().changePrice(original,
                                                      product->productID.value_or(QString()),
                                                      product->categoryID.value_or(QString()));
        });
    }
    // m_product is checked again because the cart notification from changePrice above may have
    // rebound the cell through setProduct.
    if (m_product)
        field->setText(shownPrice());
}

QString ProductItem::shownPrice() const
{
    // Shows the stored selling price in the currency's field form, the same text that refresh and
    // finishPriceEdit compare against.
    return money_format::fieldText(m_product->sellingPrice.value_or(QString()), currency());
}

QString ProductItem::currency() const
{
    // No cached store, or a store without a currency, gives an empty currency string.
    const auto store = m_providers.storeProvider().fetchCacheStore();
    return store ? store->currency.value_or(QString()) : QString();
}

void ProductItem::refuse(qint64 stock)
{
    // The message uses oldItemsLeft as stored and falls back to the parsed number only when it is
    // missing.
    const QString stockText = m_product->oldItemsLeft.value_or(QString::number(stock));
    // The field goes back to what the cart holds: the next minus step then
    // starts from the cart's quantity, never from the refused one.
    m_count->field()->setText(cartQuantity());
    const std::optional<QString> &unit = m_product->unit;
    // Example: stock "5" in kg gives "You have exceeded the 5 kg in your store"; stock "0" with no
    // unit gives "You have 0 piece in your store".
    if (stock != 0) {
        showError(QStringLiteral("You have exceeded the %1 %2 in your store")
                      .arg(stockText, unit.value_or(kPieces)));
    } else {
        showError(QStringLiteral("You have %1 %2 in your store")
                      .arg(stockText, unit.value_or(QStringLiteral("piece"))));
    }
}

void ProductItem::showError(const QString &text)
{
    truthy_snackbar::show(window(), m_providers.themeProvider(), text, false);
}

void ProductItem::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    // Dark themes fill with the sale-cell role colour, light themes with the primary light colour.
    const QColor fill = theme.dark ? theme_style::color(theme, theme_style::Role::SaleCell)
                                   : theme.primaryColorLight;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the antialiased edge inside the widget's rect; radius 0 draws a
    // plain rectangle.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    painter.fillPath(path, fill);
}

} // namespace pos
