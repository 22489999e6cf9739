/*
 * Builds the product grid card and the stock helpers it shares with its title row. stockOf and
 * isLowStock decide whether stock is low; that choice picks the title's color and whether the
 * footer shows the price or "Add Stock". setProduct stores the record and refresh repaints every
 * part, while theme changes repaint colors through applyTheme and TitleRow::paint. A click,
 * Return, Enter, Space or the accessible press action opens the product's detail route, and "Add
 * Stock" opens the purchase form with the product.
 */
#include "views/products/item/product_item.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "helper/money_format.h"
#include "helper/text_forms.h"
#include "widget/app_icons.h"
#include "widget/asset_image.h"
#include "widget/controls.h"
#include "widget/focus_ring.h"
#include "widget/record_picture.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace products {

qint64 stockOf(const std::optional<QString> &text)
{
    // Missing text counts as 0, and text toInt cannot read falls back to 0.
    return text ? textform::toInt(*text, 0) : 0;
}

bool isLowStock(const ProductSchema &product)
{
    const qint64 left = stockOf(product.itemsLeft);
    // Example: 5 left with an alert of 5 is low; 6 left is not. Without an alert quantity the
    // alert is 0, so only 0 or negative stock is low.
    return left == 0 || left <= stockOf(product.alertQuantity);
}

QString priceText(Providers &providers, const std::optional<QString> &amount)
{
    const auto store = providers.storeProvider().fetchCacheStore();
    // Without a cached store the currency is empty, and money_format formats the amount with no
    // currency.
    const QString currency = store ? store->currency.value_or(QString()) : QString();
    return money_format::format(amount.value_or(QString()), currency);
}

const QImage &placeholderImage()
{
    return asset_image::placeholder();
}

TitleRow::TitleRow(const ThemeProvider &theme, QWidget *parent)
    : QLabel(parent)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("productTitleRow"));
    // Plain text makes a unit name containing markup show literally.
    setTextFormat(Qt::PlainText);
    setContentsMargins(4, 4, 4, 4);
    theme_style::setFont(this, 14, 500);
    // Repaints on a theme change so the stock color follows the theme.
    connect(&m_theme, &ChangeNotifier::changed, this, &TitleRow::paint);
}

void TitleRow::setProduct(const ProductPtr &product)
{
    m_product = product;
    paint();
}

void TitleRow::paint()
{
    if (!m_product) {
        clear();
        return;
    }
    // Example: 12 left with no unit reads "12 pieces".
    const QString unit = m_product->unit.value_or(QStringLiteral("pieces"));
    // A missing or unreadable stock counts as 0, and shows so.
    setText(QString::number(stockOf(m_product->itemsLeft)) + QLatin1Char(' ') + unit);
    const ThemeData &data = m_theme.getTheme();
    // In the dark theme the stock always takes the StockGood color; only the light theme shows low
    // stock in errorColor.
    const QColor ink = data.dark || !isLowStock(*m_product)
                           ? theme_style::color(data, theme_style::Role::StockGood)
                           : data.errorColor;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ink);
    setPalette(p);
}

AddProductButton::AddProductButton(QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("addProductButton"));
    controls::setAction(this, controls::Action::Add);
}

ProductItem::ProductItem(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : QFrame(parent)
    , m_providers(providers)
    , m_changeRoute(std::move(changeRoute))
    , m_title(new TitleRow(providers.themeProvider(), this))
    , m_picture(new RecordPicture(this))
    , m_name(new QLabel(this))
    , m_price(new QLabel(this))
    , m_addStock(new QPushButton(QStringLiteral("Add Stock"), this))
{
    setObjectName(QStringLiteral("productItem"));
    // Every card has the same fixed height, kHeight, so the grid can lay rows out evenly.
    setFixedHeight(kHeight);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The card opens the product's detail: a tap, Enter or Space while it
    // has the focus, or the press action of assistive technology.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Laid over the card, so that the picture (as wide as the card) does
    // not cover the ring's sides.
    focus_ring::attach(this, this, 0);

    m_title->setFixedHeight(kTitleHeight);
    m_picture->setObjectName(QStringLiteral("productPicture"));
    m_picture->setAccessibleName(QStringLiteral("Product details"));
    m_picture->setFixedHeight(kPictureHeight);
    // A mouse release on the picture is caught in eventFilter and opens the detail, as a release
    // on the card does.
    m_picture->installEventFilter(this);
    m_picture->setPlaceholder(placeholderImage());

    m_name->setObjectName(QStringLiteral("productName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setWordWrap(true);
    m_name->setMaximumHeight(44);
    theme_style::setFont(m_name, 16);
    m_price->setObjectName(QStringLiteral("productPrice"));
    m_price->setTextFormat(Qt::PlainText);
    m_price->setAlignment(Qt::AlignCenter);
    theme_style::setFont(m_price, 14, 600);
    m_addStock->setObjectName(QStringLiteral("addStockButton"));
    // A link in the warning red, bold and underlined: low stock, and the
    // action that mends it.
    controls::setLink(m_addStock, controls::LinkTone::Alert);
    // The price and the link take one height, so that the name above stands
    // at the same place on every card of a row.
    for (QWidget *last : {static_cast<QWidget *>(m_price), static_cast<QWidget *>(m_addStock)})
        last->setFixedHeight(kLastLineHeight);
    // The product goes along as route data, so the purchase form opens for it.
    connect(m_addStock, &QPushButton::clicked, this, [this] {
        if (m_product)
            m_changeRoute(QStringLiteral("/purchase_edit_screen"),
                          {{QStringLiteral("product"), QVariant::fromValue(m_product)}});
    });

    auto *footer = new QWidget(this);
    footer->setFixedHeight(kFooterHeight);
    auto *footerColumn = new QVBoxLayout(footer);
    // Room for two lines of the name over the price or the link.
    footerColumn->setContentsMargins(4, 2, 4, 2);
    footerColumn->setSpacing(0);
    footerColumn->addStretch(1);
    footerColumn->addWidget(m_name);
    footerColumn->addSpacing(4);
    footerColumn->addWidget(m_price, 0, Qt::AlignHCenter);
    footerColumn->addWidget(m_addStock, 0, Qt::AlignHCenter);
    footerColumn->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_title);
    column->addWidget(m_picture);
    column->addWidget(footer);

    connect(&providers.themeProvider(), &ChangeNotifier::changed, this, &ProductItem::applyTheme);
    applyTheme();
}

void ProductItem::setProduct(ProductPtr product)
{
    m_product = std::move(product);
    refresh();
}

void ProductItem::refresh()
{
    // The title is given the product even when it is null, and then clears itself.
    m_title->setProduct(m_product);
    if (!m_product) {
        m_picture->setPictureText(std::nullopt);
        m_name->clear();
        return;
    }
    const QString name = m_product->productName.value_or(QString());
    m_name->setText(name);
    m_name->setToolTip(name);
    m_picture->setPictureText(m_product->image);
    const bool low = isLowStock(*m_product);
    // Only one of the two is visible; both have the same fixed height, so the name does not move.
    m_price->setVisible(!low);
    m_addStock->setVisible(low);
    // The accessible name joins the link text with the product name, which tells one card's "Add
    // Stock" from another's.
    m_addStock->setAccessibleName(accessibility::forRecord(m_addStock->text(), name));
    // The price is formatted only when it is shown.
    if (!low)
        m_price->setText(priceText(m_providers, m_product->sellingPrice));
    // Heard as the card reads: name, stock, then the price or "Add Stock".
    QStringList heard{name, m_title->text() + QStringLiteral(" left")};
    heard << (low ? m_addStock->text() : m_price->text());
    // Registers the card as a button whose press action runs openDetail, like a click.
    accessibility::setElement(this, QAccessible::Button, heard.join(QStringLiteral(", ")),
                              [this] { openDetail(); });
}

void ProductItem::openDetail()
{
    if (m_product)
        m_changeRoute(QStringLiteral("/product_detail"),
                      {{QStringLiteral("product"), QVariant::fromValue(m_product)},
                       {QStringLiteral("page"), QStringLiteral("product")}});
}

// Only a release on the picture is consumed; every other event goes on to QFrame.
bool ProductItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        openDetail();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void ProductItem::mouseReleaseEvent(QMouseEvent *event)
{
    // A release opens the detail only for the left button still inside the card, so dragging off
    // the card cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openDetail();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void ProductItem::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        openDetail();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void ProductItem::applyTheme()
{
    const ThemeData &data = m_providers.themeProvider().getTheme();
    // The dark theme uses primaryColor for the card and the light theme primaryColorLight.
    theme_style::setBackground(this, data.dark ? data.primaryColor : data.primaryColorLight);
    theme_style::setBackground(m_picture, theme_style::color(data, theme_style::Role::PictureArea));
    QPalette p = m_name->palette();
    p.setColor(QPalette::WindowText, theme_style::pageTextColor(data));
    m_name->setPalette(p);
    // The price takes the name's palette, so both share the page text color.
    m_price->setPalette(p);
}

} // namespace products
