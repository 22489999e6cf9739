#include "views/purchases/screen/purchase_edit_screen.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/errors.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "helper/permission_helper.h"
#include "helper/text_forms.h"
#include "views/components/edit_form_header.h"
#include "views/components/form_block.h"
#include "views/purchases/item/pick_rows.h"
#include "views/purchases/item/purchase_inputs.h"
#include "views/purchases/item/purchase_line_card.h"
#include "views/purchases/item/purchase_pickers.h"
#include "widget/controls.h"
#include "widget/date_picker_dialog.h"
#include "widget/dialog_answer.h"
#include "widget/focus_into_view.h"
#include "widget/image_chooser.h"
#include "widget/my_circular_progress_indicator.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using purchases::DatePicker;
using purchases::DueInput;
using purchases::FilePickerInput;
using purchases::InvoiceInput;
using purchases::LineCard;
using purchases::NoteInput;
using purchases::PurchaseField;

namespace {

const QString kProductKey = QStringLiteral("product");
const QString kPurchaseKey = QStringLiteral("purchase");

QString orEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// A product's value as a line starts with it; a column left empty reads "null".
std::optional<QString> productValue(const std::optional<QString> &value)
{
    if (value && *value == QLatin1String("null"))
        return std::nullopt;
    return value;
}

// What a failed save tells the user. A number that cannot be read names the
// text; an empty one says so; any other refusal says its own words.
QString failureText(const std::exception &error)
{
    if (const auto *tooLarge = dynamic_cast<const AmountError *>(&error))
        return tooLarge->message();
    if (const auto *format = dynamic_cast<const FormatError *>(&error)) {
        const QString message = format->message();
        const qsizetype open = message.indexOf(QLatin1Char('"'));
        const qsizetype close = message.lastIndexOf(QLatin1Char('"'));
        if (open < 0 || close <= open)
            return message;
        const QString number = message.mid(open + 1, close - open - 1).trimmed();
        return number.isEmpty() ? QStringLiteral("A number was left empty")
                                : QStringLiteral("Invalid number: ") + number;
    }
    return QString::fromUtf8(error.what());
}

struct SaveOutcome
{
    bool refused = false; // the permission check said no
    bool done = false;
    QString error;
};

struct SaveRequest
{
    Providers *providers;
    std::shared_ptr<StoreSchema> store;
    PurchaseSchema purchase;
    bool editing;
    std::optional<QString> total;
};

QCoro::Task<SaveOutcome> savePurchase(SaveRequest r)
{
    SaveOutcome outcome;
    const bool allowed = co_await PermissionHelper::hasPermission(*r.providers, r.store,
                                                                  PermissionHelper::kPurchase);
    if (!allowed) {
        outcome.refused = true;
        outcome.error = r.editing ? QStringLiteral("You do not have permission to edit purchase")
                                  : QStringLiteral("You do not have permission to add purchase");
        co_return outcome;
    }
    const QString storeID = orEmpty(r.store->storeID);
    const QString employeeID = orEmpty(r.store->employeeID);
    const PurchaseSchema &p = r.purchase;
    try {
        // A holder of its own: the stock history's list is read again afterwards.
        PurchaseProvider holder;
        if (r.editing) {
            // The purchase's genID, which its lines carry.
            const QString genID =
                p.products.isEmpty() ? QString() : orEmpty(p.products.first().genID);
            const QVariantMap answer = co_await holder.update(
                storeID, employeeID, orEmpty(p.purchaseID), genID, orEmpty(p.invoiceID), r.total,
                orEmpty(p.due), orEmpty(p.note), orEmpty(p.supplierID), orEmpty(p.date), p.file,
                std::nullopt);
            outcome.done = answer.value(QStringLiteral("status")).toBool();
            if (!outcome.done)
                outcome.error = answer.value(QStringLiteral("response")).toString();
        } else {
            const int stored = co_await holder.insert(
                storeID, employeeID, orEmpty(p.supplierID), orEmpty(p.invoiceID), orEmpty(p.date),
                p.products, orEmpty(p.file), std::nullopt, orEmpty(p.note));
            // Stock and prices changed: product pages and the picker read them again.
            r.providers->productProvider().clearAllProducts();
            outcome.done = stored > 0;
        }
    } catch (const std::exception &e) {
        outcome.error = failureText(e);
    }
    co_return outcome;
}

QWidget *ringSlot(QStackedWidget *slot, QWidget *content)
{
    slot->addWidget(new MyCircularProgressIndicator(slot));
    slot->addWidget(content);
    return slot;
}

} // namespace

PurchaseEditScreen::PurchaseEditScreen(Providers &providers, ChangeRoute changeRoute,
                                       QVariantMap routeData, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
    , m_store(providers.storeProvider().fetchCacheStore())
    , m_purchase(std::make_shared<PurchaseSchema>())
    , m_header(new EditFormHeader(providers.themeProvider(), QString(), [this] { goBack(); }))
    , m_title(m_header->titleLabel())
    , m_supplierSlot(new QStackedWidget)
    , m_lines(new QVBoxLayout)
{
    setObjectName(QStringLiteral("purchaseEditScreen"));
    // The ways in.
    if (const auto carried = m_routeData.value(kPurchaseKey).value<PurchaseDraftPtr>())
        m_purchase = carried;
    const QVariant purchaseID = m_routeData.value(QStringLiteral("purchaseID"));
    if (!m_purchase->purchaseID && purchaseID.isValid() && !purchaseID.isNull())
        m_purchase->purchaseID = purchaseID.toString();
    const QVariant linked = m_routeData.value(kProductKey);
    m_fromProduct = linked.isValid() && !linked.isNull();
    if (const auto product = linked.value<ProductPtr>()) {
        m_product = product;
        PurchaseProductSchema line;
        line.productID = product->productID;
        line.productName = product->productName;
        line.available = productValue(product->itemsLeft);
        line.costPrice = productValue(product->costPrice);
        line.sellingPrice = productValue(product->sellingPrice);
        line.quantity = line.tax = line.amountPaid = QStringLiteral("0");
        m_purchase->products.append(line);
    }
    if (isEditing())
        getPurchase();

    // The back arrow and the title as on every form.
    m_header->backButton()->setObjectName(QStringLiteral("back"));
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setText(isEditing() ? tr("Edit Stock") : tr("Add Stock"));

    m_supplierList = new purchases::SupplierList(
        [this](SupplierPtr s) { setSuppliers(std::move(s)); },
        [this] { fireAndForget(pushToSupplierEditScreen(), "adding a supplier"); });
    ringSlot(m_supplierSlot, m_supplierList);
    if (!isEditing() && !m_fromProduct) {
        m_productSlot = new QStackedWidget;
        m_productList =
            new purchases::ProductList([this](ProductPtr p) { setProducts(std::move(p)); });
        ringSlot(m_productSlot, m_productList);
    }
    m_date = new DatePicker([this] { fireAndForget(_pickDate(), "picking the date"); });
    m_invoice =
        new InvoiceInput(m_purchase->invoiceID, [this](const QString &t) { setInvoice(t); });
    m_file = new FilePickerInput([this] { fireAndForget(_pickFile(), "picking the invoice"); });
    m_note = new NoteInput(m_purchase->note, [this](const QString &t) { setNote(t); });
    if (isEditing() && m_purchaseFromDetail)
        m_due = new DueInput(*m_purchaseFromDetail, currency(),
                             [this](const QString &t) { setDue(t); });
    m_submit = new QPushButton(isEditing() ? tr("Updating Stock Details") : tr("Add Stock"));
    m_submit->setObjectName(QStringLiteral("submit"));
    m_submit->setAccessibleName(m_submit->text());
    controls::setKind(m_submit, ButtonKind::Primary);
    setBusyButton(m_submit, isEditing() ? tr("Updating purchase...") : tr("Adding stock..."));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // The margins of the other edit forms: the header brings its own room above.
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(16);
    column->addWidget(m_header);
    column->addWidget(m_supplierSlot);
    if (m_productSlot)
        column->addWidget(m_productSlot);
    m_lines->setSpacing(12);
    column->addLayout(m_lines);
    if (!isEditing()) {
        for (const PurchaseProductSchema &line : std::as_const(m_purchase->products))
            addCard(line);
    }
    column->addWidget(m_date);
    column->addWidget(m_invoice);
    column->addWidget(m_file);
    column->addWidget(m_note);
    if (m_due)
        column->addWidget(m_due);
    column->addWidget(m_submit);
    column->addStretch(1);
    auto *block = new FormBlock(FormBlock::kEditMaxWidth);
    block->setContent(content);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("purchaseFormScroll"));
    focus_into_view::follow(scroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(block);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    m_date->setDate(m_purchase->date);
    m_file->setFile(m_purchase->file, m_filePath);
    connect(m_submit, &QPushButton::clicked, this, &PurchaseEditScreen::_submitForm);
    connect(m_invoice, &FormField::returnPressed, this, &PurchaseEditScreen::_submitForm);

    watch(providers.themeProvider());
    watch(providers.productProvider());
    watch(providers.supplierProvider());
    applyTheme();
    fireAndForget(loadSuppliers(), "purchase form suppliers");
    if (m_productList)
        fireAndForget(loadProducts(), "purchase form products");
}

PurchaseEditScreen::~PurchaseEditScreen() = default;

QString PurchaseEditScreen::storeID() const
{
    return orEmpty(m_store->storeID);
}

QString PurchaseEditScreen::currency() const
{
    return m_store ? orEmpty(m_store->currency) : QString();
}

LineCard *PurchaseEditScreen::cardOf(const QString &productID) const
{
    return m_cards.value(productID);
}

void PurchaseEditScreen::refresh()
{
    applyTheme();
    fireAndForget(loadSuppliers(), "purchase form suppliers");
    if (m_productList)
        fireAndForget(loadProducts(), "purchase form products");
}

void PurchaseEditScreen::getPurchase()
{
    m_purchaseFromDetail =
        m_routeData.value(QStringLiteral("purchaseFromDetail")).value<PurchasePtr>();
    if (!m_purchaseFromDetail) {
        auto blank = std::make_shared<PurchaseProductSchema>();
        blank->available = blank->quantity = blank->costPrice = blank->sellingPrice = blank->tax =
            blank->amountPaid = blank->total = blank->due = QStringLiteral("0");
        m_purchaseFromDetail = blank;
        return;
    }
    const PurchaseProductSchema &header = *m_purchaseFromDetail;
    m_purchase->date = header.date;
    m_purchase->supplierID = header.supplierID;
    m_purchase->invoiceID = header.invoiceID;
    m_purchase->note = header.note;
    m_purchase->due = header.due;
    if (const SupplierPtr supplier =
            m_providers.supplierProvider().getSupplier(orEmpty(header.supplierID)))
        m_purchase->supplier = supplier->supplier;
    if (!m_purchase->purchaseID)
        m_purchase->purchaseID = header.purchaseID;
    if (header.url.value_or(false)) {
        m_filePath = header.file;
        const QString address = orEmpty(header.file);
        if (!address.isEmpty()) {
            const qsizetype jpg = address.indexOf(QStringLiteral(".jpg"));
            fireAndForget(
                loadInvoiceImage((jpg < 0 ? address : address.left(jpg)) + QStringLiteral(".jpg")),
                "invoice image");
        }
    } else {
        m_purchase->file = header.file;
    }
    m_isLoaded = true;
    m_total = header.total;
}

QCoro::Task<> PurchaseEditScreen::loadInvoiceImage(QString address)
{
    QPointer<PurchaseEditScreen> self(this);
    const PurchaseDraftPtr purchase = m_purchase;
    QByteArray bytes;
    try {
        bytes = co_await func_helper::urlImageToByte(address);
    } catch (const std::exception &e) {
        qWarning().noquote() << "invoice image not loaded:" << e.what();
        co_return; // the purchase keeps no image unless one is picked
    }
    if (bytes.isEmpty())
        co_return;
    purchase->file = QString::fromLatin1(bytes.toBase64());
    if (self)
        m_file->setFile(m_purchase->file, m_filePath);
}

QCoro::Task<> PurchaseEditScreen::loadSuppliers()
{
    QPointer<PurchaseEditScreen> self(this);
    SupplierProvider &holder = m_providers.supplierProvider();
    ::SupplierList list;
    try {
        list = co_await holder.fetchSuppliers(storeID());
    } catch (const std::exception &e) {
        qWarning().noquote() << "suppliers not loaded:" << e.what();
    }
    if (!self)
        co_return;
    m_loadedSuppliers = list;
    showSupplierName();
    m_supplierSlot->setCurrentWidget(m_supplierList);
}

void PurchaseEditScreen::showSupplierName()
{
    // An edited purchase names its supplier by identifier.
    if (orEmpty(m_purchase->supplier).isEmpty() && !orEmpty(m_purchase->supplierID).isEmpty()) {
        for (const SupplierPtr &s : std::as_const(m_loadedSuppliers)) {
            if (s && s->supplierID == m_purchase->supplierID) {
                m_purchase->supplier = s->supplier;
                break;
            }
        }
    }
    m_supplierList->setSuppliers(m_loadedSuppliers, m_purchase->supplier, !isEditing());
}

QCoro::Task<> PurchaseEditScreen::loadProducts()
{
    QPointer<PurchaseEditScreen> self(this);
    ProductProvider &holder = m_providers.productProvider();
    ::ProductList list;
    try {
        list = co_await holder.fetchAllProducts(storeID());
    } catch (const std::exception &e) {
        qWarning().noquote() << "products not loaded:" << e.what();
    }
    if (!self)
        co_return;
    m_loadedProducts = list;
    m_productList->setProducts(m_loadedProducts, m_selectedProductName);
    m_productSlot->setCurrentWidget(m_productList);
}

void PurchaseEditScreen::setSuppliers(SupplierPtr supplier)
{
    if (!supplier)
        return;
    m_purchase->supplierID = supplier->supplierID;
    m_purchase->supplier = supplier->supplier;
    showSupplierName();
}

void PurchaseEditScreen::setProducts(ProductPtr product)
{
    if (!product)
        return;
    m_product = product;
    m_selectedProductID = product->productID;
    m_selectedProductName = product->productName;
    const QString productID = orEmpty(product->productID);
    m_purchase->products.removeIf(
        [&](const PurchaseProductSchema &l) { return orEmpty(l.productID) == productID; });
    PurchaseProductSchema line;
    line.productID = product->productID;
    line.productName = product->productName;
    line.available = productValue(product->itemsLeft);
    line.costPrice = productValue(product->costPrice);
    line.sellingPrice = productValue(product->sellingPrice);
    line.tax = productValue(product->tax);
    // Left empty, so that the quantity bought must be typed: a line that
    // kept the stock count would double the stock unnoticed.
    line.quantity = QString();
    line.amountPaid = QStringLiteral("0");
    m_purchase->products.append(line);
    // A card already on the form stays, with the texts it shows, and moves to the end.
    LineCard *card = cardOf(productID);
    if (card) {
        m_lines->removeWidget(card);
        m_lines->addWidget(card);
        orderLineCards();
    } else {
        addCard(line);
    }
    m_productList->setProducts(m_loadedProducts, m_selectedProductName);
}

LineCard *PurchaseEditScreen::addCard(const PurchaseProductSchema &line)
{
    LineCard::Setters setters;
    setters.costPrice = [this](const QString &t, const QString &id) { setCostPrice(t, id); };
    setters.sellingPrice = [this](const QString &t, const QString &id) { setSellingPrice(t, id); };
    setters.quantity = [this](const QString &t, const QString &id) { setQuantity(t, id); };
    setters.itemLeft = [this](const QString &t, const QString &id) { setItemLeft(t, id); };
    setters.tax = [this](const QString &t, const QString &id) { setTax(t, id); };
    setters.amount = [this](const QString &t, const QString &id) { setAmount(t, id); };
    auto *card =
        new LineCard(line, currency(), setters, [this](const QString &id) { removeLine(id); });
    card->applyTheme(m_providers.themeProvider().getTheme());
    m_cards.insert(card->productID(), card);
    m_lines->addWidget(card);
    orderLineCards();
    return card;
}

void PurchaseEditScreen::orderLineCards()
{
    // A card built after the form joins the end of the Tab chain; its place is
    // below the pickers, in the order the cards show. Qt's chain follows the
    // order widgets were made in, in a scaled page and in a window alike:
    // the form that adds a line is the one that knows where it shows.
    QWidget *previous = m_productList ? static_cast<QWidget *>(m_productList->comboBox())
                                      : m_supplierList->addButton();
    for (int i = 0; i < m_lines->count(); ++i) {
        auto *card = qobject_cast<LineCard *>(m_lines->itemAt(i)->widget());
        if (!card)
            continue;
        // A field moves whole, with its box: left behind, the field would
        // still hand Tab to its box through its focus proxy, after the form's
        // last stop. (setTabOrder moves no widget of Qt::NoFocus; Tab itself
        // goes by the proxy's policy.)
        QList<QWidget *> stops{card->removeButton()};
        for (PurchaseField *field : card->fields()) {
            field->setFocusPolicy(Qt::TabFocus);
            stops.append(field);
        }
        for (QWidget *stop : std::as_const(stops)) {
            setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

void PurchaseEditScreen::removeLine(const QString &productID)
{
    m_purchase->products.removeIf(
        [&](const PurchaseProductSchema &l) { return orEmpty(l.productID) == productID; });
    if (LineCard *card = m_cards.take(productID)) {
        card->hide();
        card->deleteLater();
    }
}

void PurchaseEditScreen::setLineText(std::optional<QString> PurchaseProductSchema::*field,
                                     const QString &text, const QString &productID)
{
    for (PurchaseProductSchema &line : m_purchase->products) {
        if (orEmpty(line.productID) == productID)
            line.*field = text;
    }
}

void PurchaseEditScreen::setCostPrice(const QString &text, const QString &productID)
{
    setLineText(&PurchaseProductSchema::costPrice, text, productID);
}

void PurchaseEditScreen::setSellingPrice(const QString &text, const QString &productID)
{
    setLineText(&PurchaseProductSchema::sellingPrice, text, productID);
}

void PurchaseEditScreen::setQuantity(const QString &text, const QString &productID)
{
    setLineText(&PurchaseProductSchema::quantity, text, productID);
}

void PurchaseEditScreen::setItemLeft(const QString &text, const QString &productID)
{
    setLineText(&PurchaseProductSchema::available, text, productID);
}

void PurchaseEditScreen::setTax(const QString &text, const QString &productID)
{
    setLineText(&PurchaseProductSchema::tax, text, productID);
}

void PurchaseEditScreen::setAmount(const QString &text, const QString &productID)
{
    setLineText(&PurchaseProductSchema::amountPaid, text, productID);
}

void PurchaseEditScreen::setInvoice(const QString &text)
{
    m_purchase->invoiceID = text;
}

void PurchaseEditScreen::setNote(const QString &text)
{
    m_purchase->note = text;
}

void PurchaseEditScreen::setDue(const QString &text)
{
    m_purchase->due = text;
}

QCoro::Task<> PurchaseEditScreen::_pickDate()
{
    QPointer<PurchaseEditScreen> self(this);
    QPointer<DatePickerDialog> dialog = new DatePickerDialog(
        QDate::currentDate(), kFirstDay, kLastDay, this, m_providers.themeProvider().getTheme());
    dialog->setObjectName(QStringLiteral("purchaseDateDialog"));
    dialog->setAccessibleName(tr("Purchase date"));
    QCalendarWidget *calendar = dialog->calendar();
    calendar->setObjectName(QStringLiteral("purchaseCalendar"));
    calendar->setAccessibleName(tr("Purchase date"));
    dialog->findChild<QPushButton *>(QStringLiteral("datePickerOk"))
        ->setObjectName(QStringLiteral("ok"));
    dialog->findChild<QPushButton *>(QStringLiteral("datePickerCancel"))
        ->setObjectName(QStringLiteral("cancel"));
    dialog->open();
    const int answer = co_await dialogAnswer(dialog.data());
    if (!self || !dialog)
        co_return;
    const QDate day = calendar->selectedDate();
    dialog->deleteLater();
    if (answer != QDialog::Accepted || !day.isValid())
        co_return;
    m_purchase->date = day.toString(QStringLiteral("yyyy-MM-dd"));
    m_date->setDate(m_purchase->date);
}

QCoro::Task<> PurchaseEditScreen::_pickFile()
{
    QPointer<PurchaseEditScreen> self(this);
    auto picking = pickPicture(ImageChooser::Source::Gallery);
    const std::optional<PickedPictureFile> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // The save uploads these bytes (written to a file of its own), never the
    // chosen file read again.
    m_filePath = picked->path;
    m_purchase->file = QString::fromLatin1(picked->bytes.toBase64());
    m_file->setFile(m_purchase->file, m_filePath);
}

QCoro::Task<> PurchaseEditScreen::pushToSupplierEditScreen()
{
    QPointer<PurchaseEditScreen> self(this);
    const bool allowed =
        co_await PermissionHelper::hasPermission(m_providers, m_store, PermissionHelper::kSupplier);
    if (!self)
        co_return;
    if (!allowed) {
        showMessage(tr("You do not have permission to add supplier"), false);
        co_return;
    }
    // Everything typed is in the purchase already: it goes and comes back whole.
    m_changeRoute(QStringLiteral("/supplier_edit_screen"),
                  {{QStringLiteral("type"), -1},
                   {kPurchaseKey, QVariant::fromValue(m_purchase)},
                   {QStringLiteral("page"), QStringLiteral("purchase")}});
}

QList<PurchaseField *> PurchaseEditScreen::fields() const
{
    QList<PurchaseField *> all;
    for (int i = 0; i < m_lines->count(); ++i) {
        if (auto *card = qobject_cast<LineCard *>(m_lines->itemAt(i)->widget()))
            all += card->fields();
    }
    all << m_invoice << m_note;
    if (m_due)
        all << m_due;
    return all;
}

void PurchaseEditScreen::_submitForm()
{
    if (isBusy())
        return;
    const QList<PurchaseField *> all = fields();
    bool valid = true;
    for (PurchaseField *field : all)
        valid = field->validate() && valid;
    if (!valid)
        return;
    for (PurchaseField *field : all)
        field->save();
    if (orEmpty(m_purchase->supplierID).isEmpty()) {
        showMessage(tr("You have not selected a supplier"), false);
        return;
    }
    if (!isEditing() && m_purchase->products.isEmpty()) {
        showMessage(tr("You have not selected a product"), false);
        return;
    }
    if (orEmpty(m_purchase->date).isEmpty()) {
        showMessage(tr("Choose purchase date"), false);
        return;
    }
    fireAndForget(save(), "saving the purchase");
}

QCoro::Task<> PurchaseEditScreen::save()
{
    if (!m_purchase->file)
        m_purchase->file = QString();
    // The total as the due was checked against it.
    const SaveRequest request{&m_providers, m_store, *m_purchase, isEditing(),
                              m_due ? m_due->totalText() : m_total};
    const auto send = [request] { return savePurchase(request); };
    const auto stored = [](const SaveOutcome &o) { return o.done && o.error.isEmpty(); };
    auto guarded = guardedSave("saving the purchase", send, stored, kRequestPause);
    const std::optional<SaveOutcome> outcome = co_await guarded;
    if (!outcome)
        co_return;
    if (!outcome->refused)
        m_isSubmitted = true;
    if (!outcome->error.isEmpty()) {
        // Every entry stays, so the user can mend the text and save again.
        showMessage(outcome->error, false);
        co_return;
    }
    if (outcome->done)
        fireAndForget(_onBackPressed(), "leaving the purchase form");
}

QCoro::Task<bool> PurchaseEditScreen::_onBackPressed()
{
    QPointer<PurchaseEditScreen> self(this);
    if (m_isSubmitted) {
        // The stock history shows the purchase just saved.
        PurchaseProvider &purchases = m_providers.purchaseProvider();
        purchases.purchases().clear();
        try {
            co_await purchases.fetchPurchases(storeID());
        } catch (const std::exception &e) {
            qWarning().noquote() << "stock history not reloaded:" << e.what();
        }
        if (self)
            m_changeRoute(QStringLiteral("/purchase"), {});
        co_return true;
    }
    m_changeRoute(m_fromProduct ? QStringLiteral("/product") : QStringLiteral("/purchase"), {});
    co_return true;
}

void PurchaseEditScreen::goBack()
{
    m_changeRoute(m_fromProduct ? QStringLiteral("/product") : QStringLiteral("/purchase"), {});
}

void PurchaseEditScreen::applyTheme()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    theme_style::setBackground(this, theme_style::pageColor(theme));
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, theme_style::pageTextColor(theme));
    m_title->setPalette(title);
    m_supplierList->applyTheme(theme);
    if (m_productList)
        m_productList->applyTheme(theme);
    if (m_due)
        m_due->applyTheme(theme);
    for (const QPointer<LineCard> &card : std::as_const(m_cards)) {
        if (card)
            card->applyTheme(theme);
    }
}
