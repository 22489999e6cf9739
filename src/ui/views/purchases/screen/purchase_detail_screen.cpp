#include "views/purchases/screen/purchase_detail_screen.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/permission_helper.h"
#include "views/purchases/item/purchase_rows.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"
#include "widget/image_saver.h"
#include "widget/my_circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int kSheetMaxWidth = 1000;

QString orEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

QLabel *sheetText(const QString &text, const QString &name, int pixelSize, int weight,
                  QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    theme_style::setFont(label, pixelSize, weight);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;")
            .arg(theme_style::css(theme_style::color(theme_style::Role::PaperText))));
    return label;
}

// Where the system can keep a picture from the sheet: not on Windows or macOS.
bool offersDownload()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return false;
#else
    return true;
#endif
}

} // namespace

PurchaseDetailScreen::PurchaseDetailScreen(Providers &providers, ChangeRoute changeRoute,
                                           QVariantMap routeData, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
    , m_store(providers.storeProvider().fetchCacheStore())
    , m_back(new QToolButton(this))
    , m_title(new QLabel(tr("Stock Details"), this))
    , m_edit(controls::actionButton(controls::Action::Edit, this))
    , m_body(new QStackedWidget(this))
    , m_sheet(new QWidget)
    , m_sheetLayout(new QVBoxLayout(m_sheet))
{
    setObjectName(QStringLiteral("purchaseDetailScreen"));
    m_supplierID = m_routeData.value(QStringLiteral("supplierID")).toString();
    m_date = m_routeData.value(QStringLiteral("date")).toString();
    m_genID = m_routeData.value(QStringLiteral("genID")).toString();
    m_purchaseID = m_routeData.value(QStringLiteral("purchaseID")).toString();
    m_invoiceID = m_routeData.value(QStringLiteral("invoiceID")).toString();
    m_header = m_routeData.value(QStringLiteral("purchase")).value<PurchasePtr>();
    if (!m_header)
        m_header = std::make_shared<PurchaseProductSchema>();

    m_back->setObjectName(QStringLiteral("back"));
    controls::setIconKind(m_back, app_icons::Role::ArrowBack, tr("Back"));
    m_title->setObjectName(QStringLiteral("title"));
    controls::setScreenTitle(m_title);
    m_edit->setObjectName(QStringLiteral("editPurchase"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_back);
    top->addSpacing(12);
    top->addWidget(m_title, 1);
    top->addWidget(m_edit);

    m_sheet->setObjectName(QStringLiteral("purchaseSheet"));
    m_sheetLayout->setContentsMargins(24, 24, 24, 24);
    m_sheetLayout->setSpacing(0);
    auto *paper = new QScrollArea;
    paper->setObjectName(QStringLiteral("sheetScroll"));
    focus_into_view::readingPane(paper, QStringLiteral("Purchase"));
    paper->setWidgetResizable(true);
    paper->setFrameShape(QFrame::NoFrame);
    paper->setWidget(m_sheet);
    m_body->addWidget(new MyCircularProgressIndicator(m_body));
    m_body->addWidget(paper);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->addLayout(top);
    column->addSpacing(16);
    column->addWidget(m_body, 1);
    content->setMaximumWidth(kSheetMaxWidth);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(content, 100);
    layout->addStretch(1);

    connect(m_back, &QToolButton::clicked, this,
            [this] { m_changeRoute(QStringLiteral("/purchase"), {}); });
    connect(m_edit, &QPushButton::clicked, this,
            [this] { fireAndForget(edit(), "edit purchase"); });

    watch(providers.themeProvider());
    applyTheme();
    fireAndForget(load(), "purchase detail");
}

PurchaseDetailScreen::~PurchaseDetailScreen() = default;

QCoro::Task<> PurchaseDetailScreen::load()
{
    QPointer<PurchaseDetailScreen> self(this);
    SupplierProvider &suppliers = m_providers.supplierProvider();
    PurchaseProvider &purchases = m_providers.purchaseProvider();
    const QString storeID = orEmpty(m_store->storeID);
    const QString genID = m_genID;
    QList<PurchaseProductSchema> lines;
    QString failure;
    try {
        co_await suppliers.fetchCacheSuppliers(storeID);
        if (!self)
            co_return;
        m_supplier = suppliers.getSupplier(m_supplierID);
        lines = co_await purchases.fetchPurchaseProducts(storeID, genID);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // A failed read still shows the sheet, without lines, and says why; so
    // does a sheet that cannot be built, rather than a ring forever.
    try {
        buildSheet(lines);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    m_loaded = true;
    m_body->setCurrentIndex(1);
    if (!failure.isEmpty())
        showMessage(failure, false);
}

QWidget *PurchaseDetailScreen::partiesBand()
{
    auto *band = new QWidget;
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);

    auto *from = new QWidget(band);
    from->setFixedHeight(105);
    auto *fromColumn = new QVBoxLayout(from);
    fromColumn->setContentsMargins(0, 8, 0, 0);
    fromColumn->setSpacing(3);
    fromColumn->addWidget(sheetText(tr("From"), QStringLiteral("fromLabel"), 14, 600, from));
    fromColumn->addSpacing(2);
    // A supplier no longer held is named as such, without address or number.
    const QString name = m_supplier ? orEmpty(m_supplier->supplier) : tr("Supplier deleted");
    fromColumn->addWidget(sheetText(name, QStringLiteral("supplierName"), 20, 500, from));
    if (m_supplier) {
        fromColumn->addWidget(sheetText(orEmpty(m_supplier->address),
                                        QStringLiteral("supplierAddress"), 14, 400, from));
        fromColumn->addWidget(sheetText(orEmpty(m_supplier->mobile),
                                        QStringLiteral("supplierMobile"), 14, 400, from));
    }
    fromColumn->addStretch(1);

    auto *title = new QWidget(band);
    title->setFixedHeight(100);
    auto *titleColumn = new QVBoxLayout(title);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    QLabel *heading = sheetText(tr("PURCHASE"), QStringLiteral("purchaseHeading"), 20, 700, title);
    heading->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;")
            .arg(theme_style::css(theme_style::color(theme_style::Role::PaperMutedText))));
    titleColumn->addWidget(heading);
    titleColumn->addWidget(sheetText(m_date, QStringLiteral("purchaseDay"), 14, 400, title));
    titleColumn->addWidget(sheetText(tr("Invoice: ") + m_invoiceID,
                                     QStringLiteral("purchaseInvoice"), 14, 400, title));
    titleColumn->addWidget(sheetText(QString(), QString(), 14, 400, title));

    row->addWidget(from, 3);
    row->addWidget(title, 2);
    return band;
}

void PurchaseDetailScreen::buildSheet(const QList<PurchaseProductSchema> &lines)
{
    const QString currency = orEmpty(m_store->currency);
    m_sheetLayout->addWidget(partiesBand());
    m_sheetLayout->addSpacing(30);
    m_sheetLayout->addWidget(sheetText(tr("Bill To"), QStringLiteral("billTo"), 14, 600, m_sheet));
    m_sheetLayout->addSpacing(5);
    m_sheetLayout->addWidget(
        sheetText(orEmpty(m_store->storeName), QStringLiteral("storeName"), 14, 400, m_sheet));
    // A value the store does not have leaves no gap.
    if (m_store->address) {
        m_sheetLayout->addSpacing(5);
        m_sheetLayout->addWidget(
            sheetText(*m_store->address, QStringLiteral("storeAddress"), 14, 400, m_sheet));
    }
    if (m_store->mobile) {
        m_sheetLayout->addSpacing(5);
        m_sheetLayout->addWidget(
            sheetText(*m_store->mobile, QStringLiteral("storeMobile"), 14, 400, m_sheet));
    }
    m_sheetLayout->addSpacing(20);

    m_sheetLayout->addWidget(new purchases::HeaderRow(m_sheet));
    std::optional<Money> tax = Money();
    int position = 0;
    for (const PurchaseProductSchema &line : lines) {
        m_sheetLayout->addWidget(new purchases::ProductRow(orEmpty(line.productID), line, currency,
                                                           ++position, m_sheet));
        // Each line's tax once, not times its quantity.
        const std::optional<Money> lineTax = Money::parseShown(orEmpty(line.tax));
        tax = tax && lineTax ? tax->checkedAdd(*lineTax) : std::nullopt;
    }
    const PurchaseProductSchema &h = *m_header;
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    m_sheetLayout->addWidget(
        new purchases::SubTotalRow(currency, Money::parseShown(orEmpty(h.total)), m_sheet));
    m_sheetLayout->addWidget(new purchases::TaxRow(currency, tax, m_sheet));
    m_sheetLayout->addWidget(new purchases::DueRow(currency, Money::parseShown(orEmpty(h.due)),
                                                   theme.errorColor, m_sheet));
    m_sheetLayout->addWidget(
        new purchases::TotalRow(currency, Money::parseShown(orEmpty(h.amountPaid)), tax, m_sheet));
    m_sheetLayout->addSpacing(40);

    if (!orEmpty(h.file).isEmpty() && offersDownload()) {
        auto *download = new QPushButton(tr("Download File"), m_sheet);
        download->setObjectName(QStringLiteral("downloadFile"));
        download->setAccessibleName(download->text());
        controls::setKind(download, ButtonKind::Primary);
        controls::setIcon(download, app_icons::Role::ArrowDown);
        m_sheetLayout->addWidget(download, 0, Qt::AlignHCenter);
        connect(download, &QPushButton::clicked, this, [this] {
            fireAndForget(downloadPurchaseNote(orEmpty(m_header->file)), "saving invoice image");
        });
    }
    m_sheetLayout->addStretch(1);
}

QCoro::Task<bool> PurchaseDetailScreen::downloadPurchaseNote(QString file)
{
    const bool isAddress = m_header->url.value_or(false);
    const bool saved = co_await ImageSaver::save(file, isAddress);
    co_return saved;
}

QCoro::Task<> PurchaseDetailScreen::edit()
{
    QPointer<PurchaseDetailScreen> self(this);
    const bool allowed =
        co_await PermissionHelper::hasPermission(m_providers, m_store, PermissionHelper::kPurchase);
    if (!self)
        co_return;
    if (!allowed) {
        showMessage(tr("You do not have permission to edit purchase"), false);
        co_return;
    }
    m_changeRoute(QStringLiteral("/purchase_edit_screen"),
                  {{QStringLiteral("purchaseFromDetail"), QVariant::fromValue(m_header)},
                   {QStringLiteral("invoiceID"), m_invoiceID},
                   {QStringLiteral("purchaseID"), m_purchaseID},
                   {QStringLiteral("genID"), m_genID}});
}

void PurchaseDetailScreen::applyTheme()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    theme_style::setBackground(this, theme_style::pageColor(theme));
    theme_style::setBackground(m_sheet, theme_style::color(theme_style::Role::Paper));
    const QColor ink = theme_style::pageTextColor(theme);
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, ink);
    m_title->setPalette(title);
}
