/*
 * Builds the read-only page for one product, taken from the route data's "product" entry, and
 * renders Markdown descriptions without loading anything. The constructor lays out a title bar, a
 * large picture with up to four thumbnails, the low-stock link, the category and a six-row facts
 * table, then calls applyTheme and refresh. Refresh fills every widget from the shared record. A
 * thumbnail click goes through eventFilter to selectImage, which refreshes again. Edit and Delete
 * run as coroutines that first ask for the permission, and they leave the screen only through the
 * route callback.
 */
#include "views/products/screen/product_detail_screen.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "views/products/item/product_item.h"
#include "widget/app_icons.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"
#include "widget/loading_dialog.h"
#include "widget/record_picture.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace products {

MarkdownView::MarkdownView(QWidget *parent)
    : QTextBrowser(parent)
{
    // Links are neither followed inside the view nor opened externally, so a link in user text
    // does nothing when clicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A stop for the keys only while the text runs longer than the box.
    focus_into_view::readingPane(this);
}

void MarkdownView::setMarkdownText(const QString &text)
{
    // GitHub-flavoured syntax is parsed, and MarkdownNoHTML keeps raw HTML in the text from being
    // rendered as markup. Each call replaces the whole document.
    document()->setMarkdown(text,
                            QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                            QTextDocument::MarkdownNoHTML));
}

QVariant MarkdownView::loadResource(int, const QUrl &)
{
    // An empty QVariant for every type and name, so images and style sheets referenced by the
    // Markdown are never fetched.
    return {};
}

} // namespace products

namespace {
// Row labels of the facts table, top to bottom. They are also the keys of m_values, and refresh
// fills them by index, so index 0 must stay the expiry date and index 5 the cost price.
const QStringList kFactLabels{QStringLiteral("Expiry Date"),   QStringLiteral("Views"),
                              QStringLiteral("Items Left"),    QStringLiteral("Items Left Alert"),
                              QStringLiteral("Selling Price"), QStringLiteral("Cost Price")};

// Plain text format, so a product name or category containing markup is shown literally rather
// than parsed as rich text.
QLabel *plainLabel(const QString &text, QWidget *parent, int size, int weight)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    theme_style::setFont(label, size, weight);
    return label;
}
} // namespace

ProductDetailScreen::ProductDetailScreen(Providers &providers, ChangeRoute changeRoute,
                                         QVariantMap routeData, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
    , m_product(m_routeData.value(QStringLiteral("product")).value<ProductPtr>())
    , m_back(new QToolButton(this))
    , m_title(plainLabel(QString(), this, 24, 600))
    , m_edit(new QToolButton(this))
    , m_delete(new QToolButton(this))
{
    setObjectName(QStringLiteral("productDetailScreen"));
    // A route without a product still gets an empty record, so refresh and the actions can
    // dereference m_product; every field then shows empty.
    if (!m_product)
        m_product = std::make_shared<ProductSchema>();

    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setAccessibleName(QStringLiteral("Back"));
    m_edit->setObjectName(QStringLiteral("editProductButton"));
    controls::setAction(m_edit, controls::Action::Edit);
    m_delete->setObjectName(QStringLiteral("deleteProductButton"));
    m_delete->setAccessibleName(QStringLiteral("Delete"));
    // Back and Delete use their accessible name as the icon's text; the icons themselves are set
    // in applyTheme so that they follow theme changes.
    for (QToolButton *b : {m_back, m_delete})
        controls::setIconKind(b, QIcon(), b->accessibleName());
    m_title->setObjectName(QStringLiteral("screenTitle"));
    // Back always returns to the product list, with no route data.
    connect(m_back, &QToolButton::clicked, this,
            [this] { m_changeRoute(QStringLiteral("/product"), {}); });
    connect(m_edit, &QToolButton::clicked, this,
            [this] { fireAndForget(edit(), "editing a product"); });
    connect(m_delete, &QToolButton::clicked, this,
            [this] { fireAndForget(remove(), "deleting a product"); });
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_edit);
    bar->addWidget(m_delete);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("productDetailScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page is read, not worked: below the title bar's buttons its facts
    // and a description too short to scroll hold no stop, so while the page
    // runs past the window it is a stop of its own, scrolled by the keys.
    focus_into_view::readingPane(scroll, QStringLiteral("Product details"));
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    m_large = new RecordPicture(page);
    m_large->setObjectName(QStringLiteral("productLargePicture"));
    m_large->setFixedHeight(350);
    // Its height counts in the page's (a picture ignores its size hint, which
    // left the page 350 short and drew the facts over the picture).
    m_large->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_large->setPlaceholder(products::placeholderImage());
    column->addWidget(m_large);
    column->addSpacing(8);
    m_thumbRow = new QWidget(page);
    auto *thumbs = new QHBoxLayout(m_thumbRow);
    thumbs->setContentsMargins(0, 0, 0, 0);
    thumbs->setSpacing(8);
    thumbs->addStretch(1);
    // Four thumbnails, one per picture slot, numbered 1 to 4 in their names and in slotText. The
    // filter installed on each lets eventFilter turn a mouse release on it into a selection.
    for (int slot = 1; slot <= 4; ++slot) {
        auto *thumb = new RecordPicture(m_thumbRow);
        thumb->setObjectName(QStringLiteral("productThumbnail%1").arg(slot));
        thumb->setAccessibleName(QStringLiteral("Picture %1").arg(slot));
        thumb->setFixedSize(80, 80);
        // A picture ignores its size hint; between the row's stretches that
        // left it no width, and the thumbnails were drawn over each other.
        thumb->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        thumb->setFrameShape(QFrame::Box);
        thumb->setCursor(Qt::PointingHandCursor);
        thumb->installEventFilter(this);
        thumbs->addWidget(thumb);
        m_thumbs.append(thumb);
    }
    thumbs->addStretch(1);
    column->addWidget(m_thumbRow);
    column->addSpacing(30);

    m_lowStock = new QPushButton(QStringLiteral("Stock is low, click here to add Stock!"), page);
    m_lowStock->setObjectName(QStringLiteral("lowStockLink"));
    m_lowStock->setAccessibleName(m_lowStock->text());
    // The same action as a product card's "Add Stock", in its look.
    controls::setLink(m_lowStock, controls::LinkTone::Alert);
    theme_style::setFont(m_lowStock, 18, 600);
    // Opens the purchase form with this same record object as its route data.
    connect(m_lowStock, &QPushButton::clicked, this, [this] {
        m_changeRoute(QStringLiteral("/purchase_edit_screen"),
                      {{QStringLiteral("product"), QVariant::fromValue(m_product)}});
    });
    column->addWidget(m_lowStock, 0, Qt::AlignLeft);
    column->addSpacing(24);

    m_categoryLabel = plainLabel(QStringLiteral("CATEGORY"), page, 14, 600);
    m_category = plainLabel(QString(), page, 16, 400);
    m_category->setObjectName(QStringLiteral("productCategory"));
    column->addWidget(m_categoryLabel);
    column->addWidget(m_category);
    column->addSpacing(20);

    auto *table = new QFrame(page);
    table->setObjectName(QStringLiteral("productFacts"));
    // The facts in a grey frame (applyTheme), every text semi-bold.
    table->setFrameShape(QFrame::Box);
    table->setLineWidth(2);
    m_table = new QGridLayout(table);
    m_table->setSpacing(0);
    // Each row's value label is stored in m_values under its label text, so facts() and refresh
    // reach it by name rather than by grid position.
    for (int row = 0; row < kFactLabels.size(); ++row) {
        QLabel *label = plainLabel(kFactLabels.at(row), table, 14, 600);
        QLabel *value = plainLabel(QString(), table, 14, 600);
        value->setObjectName(QStringLiteral("fact%1").arg(row));
        for (QLabel *cell : {label, value}) {
            // The label's own margin: contents margins were dropped when the
            // style polished the label, and the name ran into its value.
            cell->setMargin(16);
            cell->setMinimumWidth(120);
        }
        m_table->addWidget(label, row, 0);
        m_table->addWidget(value, row, 1);
        m_values.insert(kFactLabels.at(row), value);
    }
    column->addWidget(table, 0, Qt::AlignLeft);
    column->addSpacing(30);

    m_descriptionLabel = plainLabel(QStringLiteral("DESCRIPTION"), page, 14, 600);
    m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    m_description = new products::MarkdownView(page);
    m_description->setObjectName(QStringLiteral("productDescription"));
    m_description->setAccessibleName(QStringLiteral("Description"));
    m_description->setFixedHeight(400);
    column->addWidget(m_descriptionLabel);
    column->addWidget(m_description);
    // The stretch takes any spare height when the page is shorter than the viewport, keeping the
    // content at the top.
    column->addStretch(1);
    scroll->setWidget(page);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 0);
    outer->addLayout(bar);
    outer->addWidget(scroll, 1);

    // applyTheme runs again on every theme change, so the icons and palettes it sets follow the
    // theme.
    connect(&m_providers.themeProvider(), &ChangeNotifier::changed, this,
            &ProductDetailScreen::applyTheme);
    applyTheme();
    refresh();
}

// Slots are numbered from 1 here: 1 is image, 2 imageTwo, 3 imageThree, and any other value, 4
// included, imageFour.
std::optional<QString> ProductDetailScreen::slotText(int slot) const
{
    switch (slot) {
    case 1:
        return m_product->image;
    case 2:
        return m_product->imageTwo;
    case 3:
        return m_product->imageThree;
    default:
        return m_product->imageFour;
    }
}

void ProductDetailScreen::refresh()
{
    // Everything is read from the shared record, so each run also shows edits made elsewhere to
    // the same object.
    const ProductSchema &p = *m_product;
    m_title->setText(p.productName.value_or(QString()));
    m_large->setPictureText(slotText(m_selectedImage));
    for (int slot = 1; slot <= 4; ++slot) {
        RecordPicture *thumb = m_thumbs.at(slot - 1);
        const std::optional<QString> text = slotText(slot);
        // The first slot shows whenever it has a text, even an empty one; the others need a
        // non-empty text. With image and imageTwo both set to an empty string, thumbnail 1 shows
        // and thumbnail 2 hides.
        const bool shown = slot == 1 ? text.has_value() : text && !text->isEmpty();
        thumb->setVisible(shown);
        if (shown)
            thumb->setPictureText(text);
        // A 3-pixel box marks the selected thumbnail; the others draw no frame line.
        thumb->setLineWidth(slot == m_selectedImage ? 3 : 0);
    }
    m_lowStock->setVisible(products::isLowStock(p));
    m_category->setText(p.categoryName.value_or(QString()));
    m_values[kFactLabels[0]]->setText(p.expiryDate.value_or(QString()));
    m_values[kFactLabels[1]]->setText(p.views ? QString::number(*p.views) : QString());
    // Amount and unit are joined by a space: "12" and "kg" give "12 kg". With both missing, the
    // cell holds a single space.
    m_values[kFactLabels[2]]->setText(p.itemsLeft.value_or(QString()) + QLatin1Char(' ') +
                                      p.unit.value_or(QString()));
    m_values[kFactLabels[3]]->setText(p.alertQuantity.value_or(QString()));
    m_values[kFactLabels[4]]->setText(products::priceText(m_providers, p.sellingPrice));
    m_values[kFactLabels[5]]->setText(products::priceText(m_providers, p.costPrice));
    // An absent or empty description hides both its heading and its view; the Markdown is parsed
    // only when it will be shown.
    const bool described = p.description && !p.description->isEmpty();
    m_descriptionLabel->setVisible(described);
    m_description->setVisible(described);
    if (described)
        m_description->setMarkdownText(*p.description);
}

QMap<QString, QString> ProductDetailScreen::facts() const
{
    // QMap orders by key, so the result lists the facts alphabetically ("Cost Price" first), not
    // in table order.
    QMap<QString, QString> result;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        result.insert(it.key(), it.value()->text());
    return result;
}

bool ProductDetailScreen::showsLowStock() const
{
    // isHidden reflects only an explicit hide, so the answer is right even before the screen
    // itself is shown, when isVisible would be false.
    return !m_lowStock->isHidden();
}

bool ProductDetailScreen::showsDescription() const
{
    return !m_descriptionLabel->isHidden();
}

void ProductDetailScreen::selectImage(int slot)
{
    // Out-of-range slots are clamped: 0 selects 1 and 7 selects 4. The refresh then moves the
    // large picture and the selection frame.
    m_selectedImage = qBound(1, slot, 4);
    refresh();
}

bool ProductDetailScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // The cast only serves the pointer comparison. A watched object that is not a thumbnail
        // gives -1 and falls through to the base filter.
        const int index = m_thumbs.indexOf(static_cast<RecordPicture *>(watched));
        if (index >= 0) {
            selectImage(index + 1);
            // Returning true consumes the release, so no other handler sees it.
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}

QCoro::Task<> ProductDetailScreen::edit()
{
    // The guarded pointer tracks the screen across the await. If a route change deletes the screen
    // while the permission is being asked, self turns null and no member is touched.
    QPointer<ProductDetailScreen> self(this);
    QCoro::Task<bool> asking =
        permitted(PermissionHelper::kProduct, PermissionHelper::Action::Edit);
    const bool granted = co_await asking;
    // Any page value other than "purchase" makes the edit form return to the product list after
    // saving.
    if (self && granted)
        m_changeRoute(QStringLiteral("/product_edit_screen"),
                      {{QStringLiteral("product"), QVariant::fromValue(m_product)},
                       {QStringLiteral("page"), QStringLiteral("product")}});
}

QCoro::Task<> ProductDetailScreen::remove()
{
    // Three awaited steps: the permission, then a confirmation titled with the product's name
    // ("Delete Rice?"), then the delete. self is checked after each await because the screen may
    // be gone by then.
    QPointer<ProductDetailScreen> self(this);
    QCoro::Task<bool> asking =
        permitted(PermissionHelper::kProduct, PermissionHelper::Action::Delete);
    const bool granted = co_await asking;
    if (!self || !granted)
        co_return;
    const QString title =
        QStringLiteral("Delete %1?").arg(m_product->productName.value_or(QString()));
    QCoro::Task<bool> confirming =
        ConfirmDeleteDialog::ask(this, m_providers.themeProvider(), title);
    const bool confirmed = co_await confirming;
    if (!self || !confirmed)
        co_return;
    QCoro::Task<> deleting = deleteProduct();
    co_await deleting;
}

QCoro::Task<> ProductDetailScreen::deleteProduct()
{
    QPointer<ProductDetailScreen> self(this);
    // The progress dialog opens before the pause and closes on every path.
    loading_dialog::Handle progress = loading_dialog::showMDialog(
        this, m_providers.themeProvider(), QStringLiteral("deleting product..."));
    ProductProvider &holder = m_providers.productProvider();
    // The record is copied, so the request sends the product as it is now, whatever happens to the
    // shared object while the request waits.
    const ProductSchema product = *m_product;
    const auto send = [&holder, product] { return holder.delete_(product, holder); };
    // guardedRequest gets the description, the sending callable and the 200 ms kDeletePause. Its
    // awaited result is tested below as a success flag.
    auto request = guardedRequest("deleting a product", send, kDeletePause);
    const auto done = co_await request;
    progress.close();
    // A failed delete has shown "An error occurred": the product stays on screen.
    if (self && done)
        m_changeRoute(QStringLiteral("/product"), {});
}

void ProductDetailScreen::applyTheme()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    // Dark themes draw the back arrow in the general icon colour, light themes in the primary icon
    // colour.
    const QColor icon = theme.dark ? theme.iconColor : theme.primaryIconColor;
    m_back->setIcon(app_icons::icon(app_icons::Role::ArrowBack, icon));
    m_delete->setIcon(app_icons::icon(app_icons::Role::Delete, theme.errorColor, 18));
    theme_style::setBackground(this, theme_style::pageColor(theme));
    // grey 600 read at 4.2:1 on the light page; grey 700 reads
    const QColor grey = theme.dark ? theme_style::color(theme_style::Role::Outline, true)
                                   : theme_style::color(theme_style::Role::FieldCaption);
    for (QLabel *label : {m_categoryLabel, m_descriptionLabel}) {
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, grey);
        label->setPalette(lp);
    }
    // The frame draws in its palette's text colour; its cells keep the page's.
    QWidget *table = m_table->parentWidget();
    QPalette frame = table->palette();
    frame.setColor(QPalette::WindowText,
                   theme_style::color(theme, theme_style::Role::DialogBorder));
    table->setPalette(frame);
    // Both the label and the value cells get the page's text colour explicitly; without this they
    // would inherit the border colour just set on the frame's palette.
    for (QLabel *cell : table->findChildren<QLabel *>()) {
        QPalette cp = cell->palette();
        cp.setColor(QPalette::WindowText, theme_style::pageTextColor(theme));
        cell->setPalette(cp);
    }
}
