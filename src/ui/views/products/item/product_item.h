#pragma once

#include "controllers/product_provider.h"
#include "helper/change_route.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

class Providers;
class RecordPicture;
class ThemeProvider;

// The catalogue's product card and its parts. The point of sale has cards of
// the same names in a namespace of its own.
namespace products {

// Stock texts are whole numbers; a missing or unreadable one counts as 0.
qint64 stockOf(const std::optional<QString> &text);
// At or below the alert quantity, or without stock: the card offers "Add
// Stock" in place of the price and the detail warns.
bool isLowStock(const ProductSchema &product);
// "assets/images/placeholder.jpg", for products without a picture.
const QImage &placeholderImage();
// The selling price in the money format of the current store.
QString priceText(Providers &providers, const std::optional<QString> &amount);

// The card's header: the stock left and its unit, coloured by the stock level.
class TitleRow : public QLabel
{
    Q_OBJECT
public:
    TitleRow(const ThemeProvider &theme, QWidget *parent = nullptr);
    void setProduct(const ProductPtr &product);

private:
    void paint();
    const ThemeProvider &m_theme;
    ProductPtr m_product;
};

// "Add" of the products screen: opens the empty product form when the
// "Product" permission allows it.
class AddProductButton : public QPushButton
{
    Q_OBJECT
public:
    explicit AddProductButton(QWidget *parent = nullptr);
};

// One card of a product grid: header, picture, name, and the price or the
// "Add Stock" link. It shows the record object the list shares.
class ProductItem : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHeight = 281;
    static constexpr int kTitleHeight = 55;
    static constexpr int kPictureHeight = 140;
    static constexpr int kFooterHeight = 81;
    // The price or the "Add Stock" link under the name.
    static constexpr int kLastLineHeight = 26;

    ProductItem(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    void setProduct(ProductPtr product);
    const ProductPtr &product() const { return m_product; }
    TitleRow *titleRow() const { return m_title; }
    RecordPicture *picture() const { return m_picture; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *priceLabel() const { return m_price; }
    QPushButton *addStockButton() const { return m_addStock; }
    // Shows the record as it stands now.
    void refresh();
    // The product's detail page (a tap, Enter, Space or the press action).
    void openDetail();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyTheme();

    Providers &m_providers;
    ChangeRoute m_changeRoute;
    ProductPtr m_product;
    TitleRow *m_title;
    RecordPicture *m_picture;
    QLabel *m_name;
    QLabel *m_price;
    QPushButton *m_addStock;
};

} // namespace products
