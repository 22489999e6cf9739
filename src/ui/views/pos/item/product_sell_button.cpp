#include "views/pos/item/product_sell_button.h"

#include "constants/theme_style.h"
#include "controllers/invoice_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/delay.h"
#include "helper/errors.h"
#include "helper/fire_and_forget.h"
#include "helper/money_format.h"
#include "views/pos/item/customer_picker_item.h"
#include "views/pos/item/product_item.h"
#include "widget/controls.h"
#include "widget/host_window.h"
#include "widget/loading_dialog.h"
#include "widget/truthy_snackbar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <exception>

namespace {

// The quantities of the invoice's lines, by product.
QHash<QString, qint64> quantitiesOf(const InvoiceSchema &invoice)
{
    QHash<QString, qint64> quantities;
    for (const ProductSchema &line : invoice.products)
        quantities[line.productID.value_or(QString())] +=
            textform::toInt(line.itemsSelected.value_or(QString()));
    return quantities;
}

ProductList linesOf(const InvoiceSchema &invoice)
{
    ProductList lines;
    for (const ProductSchema &line : invoice.products)
        lines.append(std::make_shared<ProductSchema>(line));
    return lines;
}

QString idOf(const ProductPtr &line)
{
    return line->productID.value_or(QString());
}

} // namespace

namespace pos {

SaleState::SaleState(ProductProvider *cart)
    : QObject(cart)
    , m_session(session_guard::take(cart))
{
}

SaleState &SaleState::of(ProductProvider &cart)
{
    auto *state = cart.findChild<SaleState *>(QString(), Qt::FindDirectChildrenOnly);
    if (!state)
        return *new SaleState(&cart);
    if (!state->m_session)
        state->beginSession(cart);
    return *state;
}

void SaleState::beginSession(ProductProvider &cart)
{
    // A recorded sale not yet written back, whether its write-back failed or
    // was still under way: its store finishes it.
    keep(m_storeID, m_soldLines);
    clearRecorded();
    m_writeBackPending = false;
    m_session = session_guard::take(&cart);
    setRecording(false);
}

void SaleState::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    emit recordingChanged(recording);
}

void SaleState::setRecorded(const QString &storeID, const InvoiceSchema &invoice)
{
    m_storeID = storeID;
    m_recordedLines = quantitiesOf(invoice);
    m_soldLines = linesOf(invoice);
    m_queuedProducts = invoice.queuedProducts;
    for (const ProductPtr &line : std::as_const(m_soldLines)) {
        if (!line->storeID || line->storeID->isEmpty())
            line->storeID = storeID;
    }
}

void SaleState::clearRecorded()
{
    m_storeID.clear();
    m_recordedLines.clear();
    m_soldLines.clear();
    m_queuedProducts.clear();
}

void SaleState::keep(const QString &storeID, const ProductList &lines)
{
    if (lines.isEmpty())
        return;
    ProductList &kept = m_kept[storeID];
    for (const ProductPtr &line : lines) {
        // One write per product: its stock is read as stored when it is written.
        kept.removeIf([&](const ProductPtr &k) { return idOf(k) == idOf(line); });
        kept.append(line);
    }
}

void SaleState::forgetKept(const QString &storeID, const ProductList &written)
{
    const auto found = m_kept.find(storeID);
    if (found == m_kept.end())
        return;
    found->removeIf([&](const ProductPtr &k) { return written.contains(k); });
    if (found->isEmpty())
        m_kept.erase(found);
}

} // namespace pos

namespace {

using namespace std::chrono_literals;

const QString kRecordFailed = QStringLiteral("The sale could not be recorded. Please try again");
const QString kWriteBackFailed = QStringLiteral(
    "The sale is recorded, but the stock could not be updated. Press Sell to try again");
const QString kSold = QStringLiteral("Sales successful! Check Invoice");
const QString kNotSold = QStringLiteral(
    "Sales successful! Check Invoice. The items added since were not sold and are still in the "
    "cart: press Sell to sell them");

void tell(const QPointer<QWidget> &context, Providers *providers, const QString &text, bool ok)
{
    if (context)
        truthy_snackbar::show(context, providers->themeProvider(), text, ok);
}

// Writes the recorded sale's stock back and takes its lines out of the cart;
// true when it went through. A session that ends meanwhile leaves the
// write-back to its store's next "Sell".
QCoro::Task<bool> writeBack(Providers *providers, QPointer<QWidget> context, pos::SaleState *state,
                            session_guard::Guard session)
{
    ProductProvider &cart = providers->productProvider();
    const QString storeID = state->recordedStoreID();
    const ProductList lines = state->soldLines();
    bool written = true;
    try {
        co_await cart.resetProducts(cart, state->recordedLines(), lines, state->queuedProducts());
    } catch (const std::exception &e) {
        qWarning().noquote() << "writing back the sold stock failed:" << e.what();
        written = false;
    }
    if (!session) {
        // Written again (as stored) by the store's next session: writing it
        // twice does no harm, leaving it unwritten would.
        state->keep(storeID, lines);
        co_return false;
    }
    if (!written) {
        state->setWriteBackPending(true);
        tell(context, providers, kWriteBackFailed, false);
        co_return false;
    }
    state->setWriteBackPending(false);
    state->clearRecorded();
    emit state->recorded();
    co_return true;
}

// The message of a finished sale: lines added to the cart after it was
// recorded stay there, unsold, and the cashier is told so.
void tellSold(const QPointer<QWidget> &context, Providers *providers)
{
    if (providers->productProvider().cart().isEmpty())
        tell(context, providers, kSold, true);
    else
        tell(context, providers, kNotSold, false);
}

// Records a filled sale. Runs on whether or not the screen stays open: the
// context (the window) only hosts the progress dialog and the messages.
QCoro::Task<> recordSale(Providers *providers, QPointer<QWidget> context, InvoicePtr invoice,
                         CustomerPtr cached)
{
    ProductProvider &cart = providers->productProvider();
    pos::SaleState &state = pos::SaleState::of(cart);
    const session_guard::Guard session = session_guard::take(&cart);
    state.setRecording(true);
    co_await delay::pause(200ms);
    if (!session)
        co_return; // signed out before anything was sent: the cart went with the session
    loading_dialog::Handle progress;
    if (context)
        progress = loading_dialog::showMDialog(context, providers->themeProvider(),
                                               QStringLiteral("please wait..."));
    QString failure;
    try {
        co_await providers->invoiceProvider().insert(invoice);
    } catch (const AmountError &e) {
        // The customer's totals would pass what money holds: no retry mends that.
        failure = QString::fromUtf8(e.what());
    } catch (const DeletedHereError &e) {
        // The customer picked was deleted meanwhile: another must be picked.
        failure = e.message();
    } catch (const std::exception &e) {
        qWarning().noquote() << "recording the sale failed:" << e.what();
        failure = kRecordFailed;
    }
    if (!failure.isEmpty()) {
        // Nothing was stored: the cart, the amounts and the sale stay for another try.
        progress.close();
        if (!session)
            co_return;
        state.setRecording(false);
        tell(context, providers, failure, false);
        co_return;
    }
    const QString storeID = invoice->storeID.value_or(QString());
    if (!session) {
        // Stored, and the session is over: its store writes the stock back.
        progress.close();
        state.keep(storeID, linesOf(*invoice));
        co_return;
    }
    state.setRecorded(storeID, *invoice);
    // The cached customer takes the totals the sale stored.
    if (cached && invoice->customer && cached->name != InvoiceModel::kWalkInName) {
        cached->debt = invoice->customer->debt;
        cached->totalSpent = invoice->customer->totalSpent;
        providers->customerProvider().notifyListeners();
    }
    auto written = writeBack(providers, context, &state, session);
    const bool done = co_await written;
    progress.close();
    if (!session)
        co_return;
    state.setRecording(false);
    if (done)
        tellSold(context, providers);
}

// A stored sale whose stock write-back failed: only the write-back is tried again.
QCoro::Task<> retryWriteBack(Providers *providers, QPointer<QWidget> context)
{
    ProductProvider &cart = providers->productProvider();
    pos::SaleState &state = pos::SaleState::of(cart);
    const session_guard::Guard session = session_guard::take(&cart);
    state.setRecording(true);
    loading_dialog::Handle progress;
    if (context)
        progress = loading_dialog::showMDialog(context, providers->themeProvider(),
                                               QStringLiteral("please wait..."));
    auto written = writeBack(providers, context, &state, session);
    const bool done = co_await written;
    progress.close();
    if (!session)
        co_return;
    state.setRecording(false);
    if (done)
        tellSold(context, providers);
}

// The store's sales whose stock an earlier session left unwritten are written
// first; then "Sell" goes on with the cart.
QCoro::Task<> finishKept(Providers *providers, QPointer<ProductSellButton> bar, QString storeID)
{
    ProductProvider &cart = providers->productProvider();
    pos::SaleState &state = pos::SaleState::of(cart);
    const session_guard::Guard session = session_guard::take(&cart);
    const ProductList lines = state.kept(storeID);
    state.setRecording(true);
    const QPointer<QWidget> context = bar ? bar->window() : nullptr;
    loading_dialog::Handle progress;
    if (context)
        progress = loading_dialog::showMDialog(context, providers->themeProvider(),
                                               QStringLiteral("please wait..."));
    bool written = true;
    try {
        co_await cart.writeBackLines(lines);
    } catch (const std::exception &e) {
        qWarning().noquote() << "writing back the stock of an earlier sale failed:" << e.what();
        written = false;
    }
    if (written)
        state.forgetKept(storeID, lines);
    progress.close();
    if (!session)
        co_return;
    state.setRecording(false);
    if (!written)
        tell(context, providers, kWriteBackFailed, false);
    else if (bar)
        bar->sell();
}

} // namespace

// --- final check ---

FinalSaleCheck::FinalSaleCheck(Providers &providers, InvoicePtr pendingSale, CustomerPtr chosen,
                               std::function<void(CustomerPtr)> onChosen, RecordSale recordSale,
                               QWidget *parent)
    : DialogFrame(parent, providers.themeProvider().getTheme(), QStringLiteral("Payment"))
    , m_providers(providers)
    , m_pendingSale(std::move(pendingSale))
    , m_chosen(std::move(chosen))
    , m_onChosen(std::move(onChosen))
    , m_recordSale(std::move(recordSale))
    , m_message(nullptr)
    , m_picker(nullptr)
    , m_paid(nullptr)
    , m_due(nullptr)
    , m_part(new QLineEdit(this))
    , m_add(nullptr)
{
    setObjectName(QStringLiteral("finalSaleCheck"));
    titleLabel()->setObjectName(QStringLiteral("paymentTitle"));
    const auto store = providers.storeProvider().fetchCacheStore();
    const QString storeID = store ? store->storeID.value_or(QString()) : QString();
    const QString label = m_pendingSale->customer && m_pendingSale->customer->name
                              ? *m_pendingSale->customer->name
                              : InvoiceModel::kWalkInName;
    m_picker = new CustomerPicker(
        providers.customerProvider(), providers.themeProvider(), storeID, label,
        [this](const QString &id) { setCustomer(id); }, this);
    styleField(m_picker->dropDown());
    body()->addWidget(m_picker);

    // The three ways to pay, one under the other: the whole sum, none of it, or a part.
    m_paid = bodyButton(ButtonKind::Primary, QStringLiteral("FULLY PAID"),
                        QStringLiteral("fullyPaidButton"));
    m_due = bodyButton(ButtonKind::Secondary, QStringLiteral("FULLY DUE"),
                       QStringLiteral("fullyDueButton"));
    m_part->setObjectName(QStringLiteral("partPaymentField"));
    m_part->setAccessibleName(QStringLiteral("Part Payment"));
    m_part->setPlaceholderText(QStringLiteral("Part Payment"));
    m_part->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    styleField(m_part);
    m_add = bodyButton(ButtonKind::Secondary, QStringLiteral("Add"),
                       QStringLiteral("addPaymentButton"));
    auto *partRow = new QHBoxLayout;
    partRow->setSpacing(8);
    partRow->addWidget(m_part, 1);
    partRow->addWidget(m_add);
    body()->addSpacing(8);
    body()->addWidget(m_paid);
    body()->addWidget(m_due);
    body()->addLayout(partRow);
    // Only a part payment's own mistake is told, under its field.
    m_message = addText(QString(), QStringLiteral("paymentMessage"), Tone::Warning);
    m_message->hide();
    setFixedWidth(360);
    // Reading order: the customer, then the ways to pay.
    setTabOrder(m_picker->dropDown(), m_paid);
    setTabOrder(m_paid, m_due);
    setTabOrder(m_due, m_part);
    setTabOrder(m_part, m_add);
    // The way out records nothing: the cart and the chosen customer stay for the next "Sell".
    setTabOrder(m_add, addCloseButton());

    connect(m_paid, &QPushButton::clicked, this,
            [this] { pay(m_providers.productProvider().totalPrice()); });
    connect(m_due, &QPushButton::clicked, this, [this] { pay(Money()); });
    connect(m_add, &QPushButton::clicked, this, &FinalSaleCheck::payPart);
    // Enter in the field pays the part typed, as "Add" does; never the whole sum.
    connect(m_part, &QLineEdit::returnPressed, this, &FinalSaleCheck::payPart);

    // No button answers Enter for the dialog: each pays only when pressed
    // or focused, so a stray Enter never records the sale.
    for (QPushButton *button : {m_paid, m_due, m_add}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_picker, &CustomerPicker::loaded, this, &FinalSaleCheck::placeFocus);
    placeFocus();
}

void FinalSaleCheck::placeFocus()
{
    QComboBox *dropDown = m_picker->dropDown();
    const bool canPick = m_picker->isLoaded() && dropDown->isEnabled();
    QWidget *focus = focusWidget();
    // Once the list arrives the focus moves to it only from where the dialog
    // put it, an empty "Part Payment"; a field typed in or a button tabbed to keeps it.
    const bool untouched = !focus || focus == this || (focus == m_part && m_part->text().isEmpty());
    if (!untouched)
        return;
    if (canPick)
        dropDown->setFocus(Qt::OtherFocusReason);
    else
        m_part->setFocus(Qt::OtherFocusReason);
}

void FinalSaleCheck::setCustomer(const QString &customerID)
{
    for (const CustomerPtr &customer : m_picker->customers()) {
        if (customer->customerID.value_or(QString()) != customerID)
            continue;
        m_chosen = customer;
        m_pendingSale->customer = *customer;
        m_picker->setLabel(customer->name.value_or(QString()));
        if (m_onChosen)
            m_onChosen(customer);
        return;
    }
}

void FinalSaleCheck::payPart()
{
    const QString text = m_part->text().trimmed();
    const auto store = m_providers.storeProvider().fetchCacheStore();
    const money_format::TypedAmount part = money_format::readTakenAmount(
        text, store ? store->currency.value_or(QString()) : QString());
    if (!part.amount) {
        // Nothing is recorded and the dialog stays; the field says why.
        m_message->setText(text.isEmpty() ? QStringLiteral("Enter amount the customer paid")
                                          : part.error);
        m_message->show();
        return;
    }
    pay(*part.amount);
}

void FinalSaleCheck::pay(Money amountPaid)
{
    ProductProvider &cart = m_providers.productProvider();
    if (pos::SaleState::of(cart).isRecording())
        return;
    cart.setAmountPaid(amountPaid);
    if (m_recordSale)
        m_recordSale(m_pendingSale, m_chosen);
    accept();
}

// --- sell bar ---

ProductSellButton::ProductSellButton(Providers &providers, QWidget *parent)
    : QFrame(parent)
    , m_providers(providers)
    , m_total(new QLabel(this))
    , m_sell(new QPushButton(QStringLiteral("Sell"), this))
    , m_pending(std::make_shared<InvoiceSchema>())
{
    setObjectName(QStringLiteral("productSellButton"));
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    m_total->setObjectName(QStringLiteral("saleTotal"));
    m_total->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_total, 24);
    m_sell->setObjectName(QStringLiteral("sellButton"));
    m_sell->setAccessibleName(QStringLiteral("Sell"));
    // The screen's main action, in the primary look, inside the bar: a slab
    // as high as the bar ran into the cart panel above it, of the same blue.
    controls::setKind(m_sell, ButtonKind::Primary);
    m_sell->setFixedSize(kButtonWidth, kHeight - 2 * kInset);
    theme_style::setFont(m_sell, 20);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, kInset, kInset, kInset);
    row->addWidget(m_total, 1, Qt::AlignVCenter);
    row->addWidget(m_sell);

    connect(m_sell, &QPushButton::clicked, this, &ProductSellButton::sell);
    ProductProvider &cart = providers.productProvider();
    connect(&cart, &ChangeNotifier::changed, this, &ProductSellButton::refresh);
    connect(&providers.storeProvider(), &ChangeNotifier::changed, this,
            &ProductSellButton::refresh);
    connect(&providers.themeProvider(), &ChangeNotifier::changed, this,
            &ProductSellButton::refresh);
    connect(&pos::SaleState::of(cart), &pos::SaleState::recorded, this, [this] {
        m_pending = std::make_shared<InvoiceSchema>();
        m_chosen.reset();
    });
    refresh();
}

void ProductSellButton::refresh()
{
    const auto store = m_providers.storeProvider().fetchCacheStore();
    const QString currency = store ? store->currency.value_or(QString()) : QString();
    Money total;
    try {
        ProductProvider &cart = m_providers.productProvider();
        cart.getSalesDetails();
        total = cart.totalPrice();
    } catch (const std::exception &e) {
        qWarning().noquote() << "the cart's total cannot be read:" << e.what();
    }
    m_total->setText(money_format::format(total, currency));
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    theme_style::setBackground(this, theme_style::color(theme, theme_style::Role::Card));
}

void ProductSellButton::sell()
{
    ProductProvider &cart = m_providers.productProvider();
    pos::SaleState &state = pos::SaleState::of(cart);
    if (state.isRecording())
        return;
    if (state.isWriteBackPending()) {
        fireAndForget(retryWriteBack(&m_providers, QPointer<QWidget>(window())),
                      "writing back the sold stock");
        return;
    }
    const auto store = m_providers.storeProvider().fetchCacheStore();
    const QString storeID = store ? store->storeID.value_or(QString()) : QString();
    if (state.hasKept(storeID)) {
        fireAndForget(finishKept(&m_providers, QPointer<ProductSellButton>(this), storeID),
                      "writing back the stock of an earlier sale");
        return;
    }
    try {
        cart.getSalesDetails();
    } catch (const std::exception &e) {
        truthy_snackbar::show(window(), m_providers.themeProvider(), QString::fromUtf8(e.what()),
                              false);
        return;
    }
    // A price below 0 (from the service or an older file) is no sale the
    // cashier meant: it is mended in the cell before anything is recorded.
    for (const ProductPtr &line : cart.cart()) {
        if (textform::toInt(line->itemsSelected.value_or(QString())) > 0 &&
            Money::parse(line->sellingPrice.value_or(QString())) < Money()) {
            truthy_snackbar::show(window(), m_providers.themeProvider(),
                                  QStringLiteral("The price of %1 is below 0: correct it first")
                                      .arg(line->productName.value_or(QString())),
                                  false);
            return;
        }
    }
    if (cart.totalPrice() == Money()) {
        truthy_snackbar::show(window(), m_providers.themeProvider(),
                              QStringLiteral("Select an item"), false);
        return;
    }
    showAlertDialog();
}

void ProductSellButton::showAlertDialog()
{
    if (m_check)
        return;
    // A new opening starts with the pending sale's customer as chosen.
    QPointer<ProductSellButton> self(this);
    auto *check = new FinalSaleCheck(
        m_providers, m_pending, m_chosen,
        [self](CustomerPtr chosen) {
            if (self)
                self->m_chosen = chosen;
        },
        [self](InvoicePtr invoice, CustomerPtr customer) {
            if (self)
                self->addNewInvoice(invoice, customer);
        },
        // Centred over the real window, also where the screen stands in a
        // scaled scene (its window() would be the scene's page).
        hostWindow(this));
    check->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog stands over the window; it goes when the point of sale does.
    connect(this, &QObject::destroyed, check, &QDialog::reject);
    m_check = check;
    check->open();
}

void ProductSellButton::addNewInvoice(InvoicePtr invoice, CustomerPtr customer)
{
    try {
        recordInvoice(std::move(invoice), std::move(customer));
    } catch (const AmountError &e) {
        // A balance or a customer's total beyond what money holds: nothing is recorded.
        truthy_snackbar::show(window(), m_providers.themeProvider(), e.message(), false);
    }
}

void ProductSellButton::recordInvoice(InvoicePtr invoice, CustomerPtr customer)
{
    ProductProvider &cart = m_providers.productProvider();
    const Money total = cart.totalPrice();
    const Money paid = cart.amountPaid();
    const Money balance = total - paid;
    // Every figure is computed before the sale is touched.
    std::optional<CustomerSchema> raised;
    if (invoice->customer && customer) {
        raised = *customer;
        raised->addToTotals(total, balance);
    }
    invoice->products.clear();
    for (const ProductPtr &line : cart.cart()) {
        if (textform::toInt(line->itemsSelected.value_or(QString())) > 0)
            invoice->products.append(*line);
    }
    invoice->amount = total;
    invoice->totalPaid = paid;
    invoice->balanceLeft = balance;
    const auto store = m_providers.storeProvider().fetchCacheStore();
    invoice->employeeID = store ? store->employeeID : std::nullopt;
    invoice->storeID = store ? store->storeID : std::nullopt;

    // The raised totals travel on a copy; the cached record takes the stored
    // ones once the sale is stored.
    CustomerPtr cached;
    if (raised) {
        invoice->customer = *raised;
        cached = customer;
    }
    fireAndForget(recordSale(&m_providers, QPointer<QWidget>(window()), invoice, cached),
                  "recording the sale");
}
