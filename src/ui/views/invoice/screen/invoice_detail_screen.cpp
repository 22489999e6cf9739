#include "views/invoice/screen/invoice_detail_screen.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/config.h"
#include "helper/func_helper.h"
#include "helper/permission_helper.h"
#include "helper/upright_image.h"
#include "views/components/title_bar.h"
#include "views/invoice/item/line_totals.h"
#include "views/invoice/item/row_header.h"
#include "views/invoice/item/row_product.h"
#include "views/invoice/item/row_subtotal.h"
#include "views/invoice/item/row_tax.h"
#include "views/invoice/item/row_total.h"
#include "views/invoice/screen/invoice_customer.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"
#include "widget/record_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Between the store's column and the "INVOICE" column of the sheet's top band.
constexpr int kBandGap = 24;

QLabel *paperLabel(QWidget *parent, const QString &name, const QString &text, int pixelSize = 14,
                   int weight = 400)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    theme_style::setFont(label, pixelSize, weight);
    return label;
}

bool isNetworkLogo(const StoreSchema &store)
{
    const QString logo = store.logo.value_or(QString());
    return store.url.value_or(false) && !logo.isEmpty() && logo.contains(QStringLiteral("https"));
}

} // namespace

InvoiceDetailScreen::InvoiceDetailScreen(Providers &providers, ChangeRoute changeRoute,
                                         QVariantMap routeData, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
{
    setObjectName(QStringLiteral("invoiceDetailScreen"));
    m_invoice = m_routeData.value(QStringLiteral("invoice")).value<InvoicePtr>();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar(
        QStringLiteral("Invoice"), [this] { m_changeRoute(QStringLiteral("/invoice"), {}); }, this);
    auto *bar = qobject_cast<QHBoxLayout *>(m_titleBar->layout());
    m_edit = new QToolButton(m_titleBar);
    m_edit->setObjectName(QStringLiteral("editInvoiceButton"));
    controls::setAction(m_edit, controls::Action::Edit);
    bar->addWidget(m_edit);
    m_print = new QToolButton(m_titleBar);
    m_print->setObjectName(QStringLiteral("printInvoiceButton"));
    controls::setIconKind(m_print, QIcon(), QStringLiteral("Print"));
    bar->addWidget(m_print);
    connect(m_edit, &QToolButton::clicked, this, [this] { edit(); });
    connect(m_print, &QToolButton::clicked, this, [this] { print(); });
    layout->addWidget(m_titleBar);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("invoicePaperScroll"));
    focus_into_view::readingPane(m_scroll, QStringLiteral("Invoice"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);

    if (!m_invoice) {
        // Opened without an invoice: back to the list once the route is in place.
        QTimer::singleShot(0, this, [this] { m_changeRoute(QStringLiteral("/invoice"), {}); });
        return;
    }
    watch(m_providers.storeProvider());
    watch(m_providers.themeProvider());
    refresh();
}

void InvoiceDetailScreen::updateLogo()
{
    const StoreSchema &store = *m_providers.storeProvider().fetchCacheStore();
    const QString logo = store.logo.value_or(QString());
    if (isNetworkLogo(store)) {
        if (m_logo.isNull() && !m_logoAsked) {
            m_logoAsked = true;
            downloadLogo(logo);
        }
    } else if (!logo.isEmpty() && !logo.contains(QStringLiteral("https")) &&
               !logo.contains(QStringLiteral("://"))) {
        // Base64 text; text that holds no picture gives no logo.
        m_logo = record_picture::imageFromBase64(logo);
    }
}

QCoro::Task<> InvoiceDetailScreen::downloadLogo(QString url)
{
    QPointer<InvoiceDetailScreen> self(this);
    QByteArray bytes;
    try {
        bytes = co_await func_helper::urlImageToByte(url);
    } catch (const std::exception &e) {
        qWarning("The store logo could not be downloaded: %s", e.what());
    }
    if (!self)
        co_return;
    const QImage image = upright_image::decode(bytes);
    if (!image.isNull()) {
        m_logo = image;
        refresh();
    }
    emit logoArrived();
}

invoice_detail_screen::PdfContent InvoiceDetailScreen::pdfContent() const
{
    invoice_detail_screen::PdfContent content;
    content.store = *m_providers.storeProvider().fetchCacheStore();
    if (m_invoice)
        content.invoice = *m_invoice;
    content.logo = m_logo;
    return content;
}

void InvoiceDetailScreen::refresh()
{
    if (!m_invoice)
        return;
    updateLogo();
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    m_titleBar->applyTheme(theme);
    const QColor ink = theme_style::pageTextColor(theme);
    m_print->setIcon(app_icons::icon(app_icons::Role::Print, ink));
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, #invoicePaperFrame { background: %1; }")
                                .arg(theme_style::css(theme_style::pageColor(theme))));
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("invoicePaperFrame"));
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(16, 16, 16, 16);
    m_paper = buildPaper();
    m_paper->setMinimumWidth(480);
    m_paper->setMaximumWidth(1000);
    frameLayout->addWidget(m_paper, 1, Qt::AlignTop | Qt::AlignHCenter);
    m_scroll->setWidget(frame); // the previous sheet goes with its frame
    updatePaperHeight();
}

void InvoiceDetailScreen::updatePaperHeight()
{
    // The sheet stands as tall as the window plus 1000; a longer invoice
    // makes it taller rather than cutting lines off.
    if (m_paper)
        m_paper->setMinimumHeight(window()->height() + kPaperExtraHeight);
}

QWidget *InvoiceDetailScreen::buildPaper()
{
    const StoreSchema &store = *m_providers.storeProvider().fetchCacheStore();
    const InvoiceSchema &inv = *m_invoice;
    const QString currency = store.currency.value_or(QString());
    auto *paper = new QWidget;
    paper->setObjectName(QStringLiteral("invoicePaper"));
    paper->setAttribute(Qt::WA_StyledBackground);
    paper->setStyleSheet(
        QStringLiteral("#invoicePaper { background: %1; } QLabel { color: %2; }")
            .arg(theme_style::css(theme_style::color(theme_style::Role::Paper)),
                 theme_style::css(theme_style::color(theme_style::Role::PaperText))));
    auto *column = new QVBoxLayout(paper);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    auto *band = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    if (!m_logo.isNull()) {
        auto *logo = new QLabel(paper);
        logo->setObjectName(QStringLiteral("invoiceLogo"));
        logo->setPixmap(QPixmap::fromImage(m_logo.scaledToWidth(50, Qt::SmoothTransformation)));
        left->addWidget(logo);
    }
    left->addWidget(paperLabel(paper, QStringLiteral("storeName"),
                               store.storeName.value_or(QString()), 20, 500));
    left->addWidget(
        paperLabel(paper, QStringLiteral("storeAddress"), store.address.value_or(QString())));
    left->addWidget(
        paperLabel(paper, QStringLiteral("storeMobile"), store.mobile.value_or(QString())));
    // The web address wraps after any of its slashes rather than running
    // into the "INVOICE" column on a narrow sheet.
    const QString webshop =
        config::webshopUrl() + QLatin1Char('/') + store.storeSlug.value_or(QString());
    QString breakable = webshop;
    breakable.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    QLabel *webshopLabel = paperLabel(paper, QStringLiteral("storeWebshop"), breakable);
    webshopLabel->setWordWrap(true);
    webshopLabel->setAccessibleName(webshop);
    left->addWidget(webshopLabel);
    auto *right = new QVBoxLayout;
    QLabel *heading =
        paperLabel(paper, QStringLiteral("invoiceHeading"), QStringLiteral("INVOICE"), 20, 700);
    heading->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(theme_style::css(theme_style::color(theme_style::Role::PaperMutedText))));
    right->addWidget(heading);
    right->addWidget(paperLabel(paper, QStringLiteral("invoiceDate"),
                                QStringLiteral("Date: ") + inv.createdAt.value_or(QString())));
    right->addWidget(paperLabel(paper, QStringLiteral("invoiceNumber"),
                                QStringLiteral("ID: ") + inv.genInvoiceID.value_or(QString())));
    band->setSpacing(kBandGap);
    band->addLayout(left, 3);
    band->addLayout(right, 2);
    column->addLayout(band);

    const CustomerSchema customer = inv.customer.value_or(CustomerSchema());
    column->addSpacing(30);
    column->addWidget(
        paperLabel(paper, QStringLiteral("billTo"), QStringLiteral("Bill To"), 14, 600));
    column->addSpacing(5);
    column->addWidget(
        paperLabel(paper, QStringLiteral("customerName"), customer.name.value_or(QString())));
    if (customer.address)
        column->addSpacing(5);
    column->addWidget(
        paperLabel(paper, QStringLiteral("customerAddress"), customer.address.value_or(QString())));
    if (customer.mobile)
        column->addSpacing(5);
    column->addWidget(
        paperLabel(paper, QStringLiteral("customerMobile"), customer.mobile.value_or(QString())));
    column->addSpacing(20);
    if (!inv.paymentRef.value_or(QString()).isEmpty()) {
        auto *ref = new QHBoxLayout;
        ref->addWidget(paperLabel(paper, QStringLiteral("paymentRefLabel"),
                                  QStringLiteral("Payment Ref,"), 14, 600));
        ref->addWidget(paperLabel(paper, QStringLiteral("paymentRef"), *inv.paymentRef), 1);
        column->addLayout(ref);
        column->addSpacing(30);
    }

    auto *header = new invoice::HeaderRow(paper);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(
        QStringLiteral("#headerRow { background: %1; }")
            .arg(theme_style::css(theme_style::color(theme_style::Role::TableHeading))));
    column->addWidget(header);
    for (int i = 0; i < inv.products.size(); ++i)
        column->addWidget(new invoice::ProductRow(inv.products.at(i), i + 1, currency, paper));
    const invoice::LineTotals totals = invoice::lineTotals(inv.products);
    column->addWidget(new invoice::SubTotalRow(currency, totals.subTotal, paper));
    column->addWidget(new invoice::TaxRow(currency, totals.tax, paper));
    column->addWidget(new invoice::TotalRow(currency, totals.total(), paper));
    column->addSpacing(50);
    QLabel *footer = paperLabel(paper, QStringLiteral("invoiceFooter"),
                                store.invoiceFooter.value_or(QString()), 14, 600);
    QFont italic = footer->font();
    italic.setItalic(true);
    footer->setFont(italic);
    footer->setAlignment(Qt::AlignCenter);
    footer->setWordWrap(true);
    column->addWidget(footer);
    column->addStretch(1);
    return paper;
}

QCoro::Task<> InvoiceDetailScreen::edit()
{
    QPointer<InvoiceDetailScreen> self(this);
    Providers &providers = m_providers;
    const std::shared_ptr<StoreSchema> store = providers.storeProvider().fetchCacheStore();
    const bool allowed =
        co_await PermissionHelper::hasPermission(providers, store, PermissionHelper::kInvoice);
    if (!self)
        co_return;
    if (!allowed) {
        showMessage(PermissionHelper::refusalText(PermissionHelper::Action::Edit,
                                                  PermissionHelper::kInvoice),
                    false);
        co_return;
    }
    // The form lowers the debt of the customer's current record; a walk-in
    // sale has none.
    const InvoicePtr invoice = m_invoice;
    auto lookup = invoice_customer::recordOf(providers, invoice);
    const CustomerPtr customer = co_await lookup;
    if (!self)
        co_return;
    QVariantMap data{{QStringLiteral("invoice"), QVariant::fromValue(invoice)}};
    if (customer)
        data.insert(QStringLiteral("customer"), QVariant::fromValue(customer));
    m_changeRoute(QStringLiteral("/invoice_edit_screen"), data);
}

QCoro::Task<bool> InvoiceDetailScreen::print()
{
    QPointer<InvoiceDetailScreen> self(this);
    const invoice_detail_screen::PdfContent content = pdfContent();
    const QByteArray bytes = invoice_detail_screen::writePdf(content);
    if (!invoice_detail_screen::saveFile(invoice_detail_screen::pdfPath(), bytes)) {
        qWarning("invoice.pdf could not be written");
        showMessage(QStringLiteral("The invoice could not be saved as a PDF"), false);
        co_return false;
    }
    invoice_print::PrintJob job;
    job.jobName = QStringLiteral("Document");
    job.suggestedLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    job.render = [content](QPagedPaintDevice &printer) {
        invoice_detail_screen::printTo(content, printer);
    };
    auto printing = invoice_print::printer().print(this, job);
    co_await printing;
    if (self)
        emit printed();
    co_return true;
}

void InvoiceDetailScreen::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    updatePaperHeight();
}

void InvoiceDetailScreen::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    updatePaperHeight();
}
