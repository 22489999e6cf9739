#pragma once

#include "controllers/product_provider.h"
#include "helper/change_route.h"
#include "helper/money_format.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

class Providers;
class QLineEdit;
class QToolButton;
class RecordPicture;
class ThemeProvider;

// The point of sale's product cell and its parts: the cashier builds a sale
// with the cell's quantity stepper and price field. The catalogue has a card
// of the same name in namespace `products`.
namespace pos {

// A typed quantity: an optional sign and decimal digits; anything else
// (empty, "1.5", "abc") is none.
std::optional<qint64> typedQuantity(const QString &text);
// A typed price in the store's money format ("1,234", "$1,234.50"), of 0 or
// more: the amount, or none with the reason.
money_format::TypedAmount typedPrice(const QString &text, const QString &currency);

// Puts a value into a field unless the cashier is typing in it (focused or
// edited since the last refresh): such a field keeps its text while
// sameValue(shown, value) holds, so a stored "12.0" never rewrites a typed
// "12" mid-edit, while a quantity the cart changed (a sale) still shows.
void showInField(QLineEdit *field, const QString &value,
                 const std::function<bool(const QString &, const QString &)> &sameValue);

// Minus, a number field and plus. Only the cashier's own typing and the two
// buttons step; the cell's refresh of the field does not.
class ProductCountInput : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 160;

    ProductCountInput(const ThemeProvider &theme, QWidget *parent = nullptr);

    // Minus passes the shown quantity - 1, plus the shown quantity + 1, a
    // typed number the number itself.
    std::function<void(qint64)> onRemove;
    std::function<void(qint64)> onAdd;

    QLineEdit *field() const { return m_field; }
    QToolButton *minusButton() const { return m_minus; }
    QToolButton *plusButton() const { return m_plus; }
    // The quantity shown; none when the field holds no whole number.
    std::optional<qint64> shown() const;
    // The refresh from the cart (no step).
    void showQuantity(const QString &text);
    // Names the controls by the product they act on ("Add one Basmati Rice").
    void nameFor(const QString &product);

private:
    void applyTheme();

    const ThemeProvider &m_theme;
    QToolButton *m_minus;
    QLineEdit *m_field;
    QToolButton *m_plus;
};

// The selling price field: every change the cashier types goes to onChanged.
class ProductPriceInput : public QFrame
{
    Q_OBJECT
public:
    ProductPriceInput(const ThemeProvider &theme, QWidget *parent = nullptr);

    std::function<void(const QString &)> onChanged;

    QLineEdit *field() const { return m_field; }
    // The price as stored; kept out of the field while the cashier types.
    void showPrice(const QString &text);
    // "Selling price of Basmati Rice".
    void nameFor(const QString &product);

private:
    void applyTheme();

    const ThemeProvider &m_theme;
    QLabel *m_icon;
    QLineEdit *m_field;
};

// The product's name (cut with an ellipsis) and its stock with the unit.
class ProductTitle : public QWidget
{
    Q_OBJECT
public:
    // At or below this many left the stock shows in the error colour.
    static constexpr int kLowStock = 10;

    ProductTitle(const ThemeProvider &theme, QWidget *parent = nullptr);

    void setProduct(const ProductPtr &product);
    QString name() const { return m_fullName; }
    QLabel *stockLabel() const { return m_stock; }
    // The stock left with its unit ("13 kg").
    QString stockText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void paint();

    const ThemeProvider &m_theme;
    ProductPtr m_product;
    QString m_fullName;
    QLabel *m_name;
    QLabel *m_stock;
};

// One product on the point of sale: in a category tab (radius 0), in the
// cart panel (radius 8, showing the cart line) or in the search results
// (fromSearch 1: an accepted add step returns to "/pos").
class ProductItem : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHeight = 120;
    // The picture's top and the name, above the price and the stepper.
    static constexpr int kNameBand = 56;
    static constexpr int kPictureWidth = 70;

    ProductItem(Providers &providers, double radius, std::optional<int> fromSearch = std::nullopt,
                ChangeRoute changeRoute = {}, QWidget *parent = nullptr);

    void setProduct(ProductPtr product);
    const ProductPtr &product() const { return m_product; }
    double radius() const { return m_radius; }

    ProductTitle *title() const { return m_title; }
    ProductCountInput *countInput() const { return m_count; }
    ProductPriceInput *priceInput() const { return m_price; }
    QLabel *marginLabel() const { return m_margin; }
    RecordPicture *picture() const { return m_picture; }

    // The steps of the stepper and the price field.
    void addProductCount(qint64 quantity);
    void removeProductCount(qint64 quantity);
    void changePrice(const QString &text);

    // Shows the product and the cart state as they stand now.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refuse(qint64 stock);
    // An ended price edit: text that is no price, or a price refused, gives
    // way to the stored price, so that what the cell shows is what it sells.
    void finishPriceEdit();
    QString currency() const;
    // The stored price in the currency's own form, as the price field shows it.
    QString shownPrice() const;
    // The quantity the cart holds for the product, as the field shows it.
    QString cartQuantity() const;
    void showError(const QString &text);
    // Runs a cart operation; a stock or price that does not read fails with
    // FormatError, shown as an error message.
    bool cartStep(const std::function<void()> &step);

    Providers &m_providers;
    double m_radius;
    std::optional<int> m_fromSearch;
    ChangeRoute m_changeRoute;
    ProductPtr m_product;
    std::optional<QString> m_pictureText;
    RecordPicture *m_picture;
    ProductTitle *m_title;
    ProductPriceInput *m_price;
    bool m_priceRefused = false;
    // The price as it stood when the edit began: a refused edit goes back to it.
    std::optional<QString> m_priceAtEdit;
    QLabel *m_margin;
    ProductCountInput *m_count;
};

} // namespace pos
