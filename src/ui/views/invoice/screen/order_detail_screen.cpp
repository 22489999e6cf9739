#include "views/invoice/screen/order_detail_screen.h"

#include "constants/constants.h"
#include "constants/theme_style.h"
#include "controllers/invoice_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/upright_image.h"
#include "views/components/title_bar.h"
#include "views/invoice/item/line_totals.h"
#include "views/invoice/item/order_action_widget_one.h"
#include "views/invoice/item/row_header.h"
#include "views/invoice/item/row_product.h"
#include "views/invoice/item/row_subtotal.h"
#include "views/invoice/item/row_tax.h"
#include "views/invoice/item/row_total.h"
#include "widget/focus_into_view.h"
#include "widget/record_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMaxPageWidth = 1000;
constexpr int kSheetExtraHeight = 1000;
const QString kNoNumber = QStringLiteral("-------");

QString textOr(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// A black text line of the sheet; outside texts stay plain text.
QLabel *sheetText(const QString &text, QWidget *parent, int pixelSize = 14, int weight = 400,
                  const QString &objectName = {})
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    theme_style::setFont(label, pixelSize, weight);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;")
            .arg(theme_style::css(theme_style::color(theme_style::Role::PaperText))));
    return label;
}

} // namespace

OrderDetailScreen::OrderDetailScreen(Providers &providers, ChangeRoute changeRoute,
                                     QVariantMap routeData, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
{
    setObjectName(QStringLiteral("orderDetailScreen"));
    m_invoice = m_routeData.value(QStringLiteral("invoice")).value<OrderPtr>();
    if (!m_invoice) {
        m_invoice = std::make_shared<InvoiceSchema>();
        m_seenSent = true; // no order: nothing to mark
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(
        QStringLiteral("Order Details"), [this] { m_changeRoute(QStringLiteral("/order"), {}); },
        this);
    column->addWidget(m_titleBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("orderSheetScroll"));
    focus_into_view::readingPane(m_scroll, QStringLiteral("Order"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("orderPage"));
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 0, 16, 16);
    m_column = new QWidget(page);
    m_column->setMaximumWidth(kMaxPageWidth);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_actionBar = new OrderActionWidgetOne(m_providers, m_invoice, m_changeRoute, m_column);
    m_columnLayout->addWidget(m_actionBar);
    m_gap = new QWidget(m_column);
    m_gap->setObjectName(QStringLiteral("sheetGap"));
    m_columnLayout->addWidget(m_gap);
    m_columnLayout->addStretch(1);
    centre->addStretch(0);
    // As wide as the space allows up to the page's width, centred beyond it.
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addWidget(m_column, 1);
    centre->addStretch(0);
    m_scroll->setWidget(page);
    column->addWidget(m_scroll, 1);

    watch(m_providers.themeProvider());
    watch(m_providers.storeProvider());
    watch(m_providers.orderProvider());
    watch(m_providers.invoiceProvider());
    refresh();
}

QList<invoice::ProductRow *> OrderDetailScreen::getInvoice(std::shared_ptr<StoreSchema> store,
                                                           OrderProvider &orderProvider)
{
    m_currencyFormat = textOr(store->currency);
    const OrderPtr order = m_invoice;
    // The seen mark goes out once per opening; the record keeps its flag and
    // number, so the sheet still shows the number it was opened with.
    if (order->seen.value_or(0) < 1 && !m_seenSent) {
        m_seenSent = true;
        fireAndForget(orderProvider.markAsSeen(*order), "order seen mark");
    }
    m_rows.clear(); // the rows built before belong to the sheet they are shown on
    const invoice::LineTotals totals = invoice::lineTotals(order->products);
    m_subtotal = totals.subTotal;
    m_tax = totals.tax;
    for (int j = 0; j < order->products.size(); ++j)
        m_rows.append(new invoice::ProductRow(order->products.at(j), j + 1, m_currencyFormat));
    return m_rows;
}

void OrderDetailScreen::refresh()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    const QColor pageColor = theme_style::pageColor(theme);
    theme_style::setBackground(this, pageColor);
    theme_style::setBackground(m_scroll->widget(), pageColor);
    m_titleBar->applyTheme(theme);

    m_store = m_providers.storeProvider().fetchCacheStore();
    getInvoice(m_store, m_providers.orderProvider());
    loadLogo();
    buildSheet();
}

void OrderDetailScreen::loadLogo()
{
    const QString logo = textOr(m_store->logo).trimmed();
    if (logo != m_logoSource) {
        m_logo = QImage(); // another store, or a new logo
        m_logoSource = logo;
    }
    if (logo.isEmpty() || !m_logo.isNull())
        return;
    if (record_picture::isAddress(logo)) {
        if (!m_logoLoading) {
            m_logoLoading = true;
            fireAndForget(downloadLogo(logo), "order sheet logo");
        }
        return;
    }
    // Base64 text; text that holds no picture gives no logo.
    const QImage image = record_picture::imageFromBase64(logo);
    if (!image.isNull())
        m_logo = image;
}

QCoro::Task<> OrderDetailScreen::downloadLogo(QString url)
{
    QPointer<OrderDetailScreen> self(this);
    QCoro::Task<std::optional<QByteArray>> download = record_picture::download(url);
    const std::optional<QByteArray> bytes = co_await download;
    if (!self)
        co_return;
    m_logoLoading = false;
    // No picture: the sheet starts with the store's name.
    const QImage image = bytes ? upright_image::decode(*bytes) : QImage();
    if (url != m_logoSource || image.isNull())
        co_return;
    m_logo = image;
    refresh();
}

void OrderDetailScreen::buildSheet()
{
    delete m_sheet;
    const InvoiceSchema &order = *m_invoice;
    auto *sheet = new QWidget(m_column);
    sheet->setObjectName(QStringLiteral("orderSheet"));
    theme_style::setBackground(sheet, theme_style::color(theme_style::Role::Paper));
    auto *paper = new QVBoxLayout(sheet);
    paper->setContentsMargins(16, 16, 16, 16);
    paper->setSpacing(0);

    // The store on the left, the order on the right.
    auto *top = new QHBoxLayout;
    auto *storeBlock = new QWidget(sheet);
    storeBlock->setFixedHeight(150);
    auto *storeLines = new QVBoxLayout(storeBlock);
    storeLines->setContentsMargins(0, 0, 0, 0);
    if (!m_logo.isNull()) {
        auto *logo = new QLabel(storeBlock);
        logo->setObjectName(QStringLiteral("sheetLogo"));
        logo->setPixmap(QPixmap::fromImage(m_logo.scaledToWidth(50, Qt::SmoothTransformation)));
        storeLines->addWidget(logo);
    }
    storeLines->addWidget(sheetText(textOr(m_store->storeName), storeBlock, 20, 500,
                                    QStringLiteral("sheetStoreName")));
    storeLines->addWidget(sheetText(textOr(m_store->address), storeBlock));
    storeLines->addWidget(sheetText(textOr(m_store->mobile), storeBlock));
    auto *orderBlock = new QWidget(sheet);
    orderBlock->setFixedHeight(100);
    auto *orderLines = new QVBoxLayout(orderBlock);
    orderLines->setContentsMargins(0, 0, 0, 0);
    QLabel *heading = sheetText(QStringLiteral("ORDER"), orderBlock, 20, 700);
    heading->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;")
            .arg(theme_style::css(theme_style::color(theme_style::Role::PaperMutedText))));
    orderLines->addWidget(heading);
    orderLines->addWidget(sheetText(QStringLiteral("Date: ") + textOr(order.createdAt), orderBlock,
                                    14, 400, QStringLiteral("orderDate")));
    orderLines->addWidget(sheetText(QStringLiteral("ID: ") + order.genInvoiceID.value_or(kNoNumber),
                                    orderBlock, 14, 400, QStringLiteral("orderNumber")));
    orderLines->addWidget(sheetText(QString(), orderBlock));
    top->addWidget(storeBlock, 3, Qt::AlignTop);
    top->addWidget(orderBlock, 2, Qt::AlignTop);
    paper->addLayout(top);

    // The customer.
    const CustomerSchema customer = order.customer.value_or(CustomerSchema{});
    paper->addSpacing(30);
    paper->addWidget(sheetText(QStringLiteral("Bill To"), sheet, 14, 600));
    paper->addSpacing(5);
    paper->addWidget(
        sheetText(textOr(customer.name), sheet, 14, 400, QStringLiteral("customerName")));
    for (const auto &[text, name] :
         {std::pair{textOr(customer.address), QStringLiteral("customerAddress")},
          std::pair{textOr(customer.mobile), QStringLiteral("customerMobile")}}) {
        if (text.isEmpty())
            continue;
        paper->addSpacing(5);
        paper->addWidget(sheetText(text, sheet, 14, 400, name));
    }
    paper->addSpacing(20);

    const QString reference = textOr(order.paymentRef);
    if (!reference.isEmpty()) {
        auto *row = new QWidget(sheet);
        row->setObjectName(QStringLiteral("paymentRefRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        line->addWidget(sheetText(QStringLiteral("Payment Ref: "), row, 14, 600));
        line->addWidget(sheetText(reference, row, 14, 400, QStringLiteral("paymentRef")), 1);
        paper->addWidget(row);
        paper->addSpacing(30);
    }

    // The lines and their totals.
    auto *header = new invoice::HeaderRow(sheet);
    theme_style::setBackground(header, theme_style::color(theme_style::Role::TableHeading));
    paper->addWidget(header);
    for (invoice::ProductRow *row : std::as_const(m_rows)) {
        row->setParent(sheet);
        paper->addWidget(row);
    }
    paper->addWidget(new invoice::SubTotalRow(m_currencyFormat, m_subtotal, sheet));
    paper->addWidget(new invoice::TaxRow(m_currencyFormat, m_tax, sheet));
    paper->addWidget(new invoice::TotalRow(m_currencyFormat,
                                           invoice::LineTotals{m_subtotal, m_tax}.total(), sheet));
    paper->addStretch(1);

    m_sheet = sheet;
    m_columnLayout->insertWidget(2, sheet);
    m_sheetWidthBand = -1;
    resizeEvent(nullptr);
}

void OrderDetailScreen::resizeEvent(QResizeEvent *event)
{
    if (event)
        Screen::resizeEvent(event);
    const QWidget *top = window();
    if (!m_sheet || !top)
        return;
    m_sheet->setMinimumHeight(top->height() + kSheetExtraHeight);
    const int band = top->width() >= Constants::kSideBarMinWidth ? 1 : 0;
    if (band != m_sheetWidthBand) {
        m_sheetWidthBand = band;
        m_gap->setFixedHeight(band ? 10 : 56);
    }
}
