/*
 * Shows the store's purchase headers as a card grid that pages through a Model keyed by
 * purchaseID, with a search field, search toggle and add button in the title bar. The first page
 * and the supplier list load together; later pages come from loadPage, and each card's supplier
 * name is looked up in the supplier list. Typing three or more characters replaces the records
 * with unpaged search answers, and a serial counter drops answers that a newer search or a toggle
 * has outdated. Deleting asks for permission and a confirmation, then removes the header from the
 * provider's cache and the model. updateBody picks the loading ring, the empty label or the grid
 * from m_loaded and the model's row count.
 */
#include "views/purchases/screen/purchase_screen.h"

#include "constants/constants.h"
#include "constants/theme_style.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/delay.h"
#include "helper/fire_and_forget.h"
#include "helper/permission_helper.h"
#include "views/components/record_grid_view.h"
#include "views/components/title_bar.h"
#include "views/purchases/item/purchase_item.h"
#include "widget/app_icons.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/controls.h"
#include "widget/loading_dialog.h"
#include "widget/my_circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// A window narrower than the side bar's minimum width counts as narrow; the grid's width rule and
// resizeEvent both use this limit.
constexpr int kNarrowBelow = Constants::kSideBarMinWidth;
// Searching starts at three characters: typing "ab" sends nothing, and "abc" sends a search.
constexpr int kSearchFrom = 3;

// A deletion's answer, or the message of the error that ended it.
struct Deletion
{
    bool deleted = false;
    QString error;
};

// Catches any std::exception from delete_ and keeps its text, so deletePurchase can tell a failed
// request (its message is shown) from a refusal (deleted is false).
QCoro::Task<Deletion> deleteOnce(PurchaseProvider *purchases, QString storeID, QString genID)
{
    Deletion result;
    try {
        result.deleted = co_await purchases->delete_(storeID, genID);
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
    }
    co_return result;
}

// Reads the suppliers before the purchases and writes them through supplierList, because the
// coroutine returns only the purchase list.
QCoro::Task<PurchaseList> firstPage(SupplierProvider *suppliers, PurchaseProvider *purchases,
                                    QString storeID, SupplierList *supplierList)
{
    *supplierList = co_await suppliers->fetchCacheSuppliers(storeID);
    const PurchaseList list = co_await purchases->fetchCachePurchases(storeID);
    co_return list;
}

} // namespace

// The model keys each record by purchaseID; a header without one gets an empty key.
PurchaseScreen::PurchaseScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : ListScreen(providers, std::move(changeRoute), tr("Stock History"), QMargins(16, 8, 16, 16),
                 parent)
    , m_purchases(providers.purchaseProvider())
    , m_store(providers.storeProvider().fetchCacheStore())
    , m_model(new Model(
          [](const PurchaseProductSchema &p) { return p.purchaseID.value_or(QString()); }, this))
    , m_search(new QLineEdit(this))
    , m_searchToggle(new QToolButton(this))
    , m_add(controls::actionButton(controls::Action::Add, this))
    , m_grid(new RecordGridView(body()))
    , m_empty(new QLabel(tr("Empty stock list"), body()))
{
    setObjectName(QStringLiteral("purchaseScreen"));
    // Search and record text come from the invoice number, empty when it is missing.
    m_model->setTextOf(
        [](const PurchaseProductSchema &p) { return p.invoiceID.value_or(QString()); });

    titleLabel()->setMinimumWidth(150);
    m_search->setObjectName(QStringLiteral("searchPurchase"));
    m_search->setAccessibleName(tr("Search by invoice..."));
    m_search->setPlaceholderText(tr("Search by invoice..."));
    m_search->hide();
    m_searchToggle->setObjectName(QStringLiteral("searchToggle"));
    controls::setSearchToggle(m_searchToggle, false);
    m_add->setObjectName(QStringLiteral("addPurchase"));
    controls::setField(m_search);

    QHBoxLayout *bar = titleBar();
    bar->addWidget(m_search);
    bar->addWidget(m_searchToggle);
    bar->addSpacing(16);
    bar->addWidget(m_add);
    bar->addSpacing(16);

    m_grid->setObjectName(QStringLiteral("purchaseGrid"));
    m_grid->setAccessibleName(tr("Stock History"));
    m_grid->setRule(GridRule(grid_columns::records(), WidthTable::constant(16),
                             WidthTable{{{0, kNarrowBelow, 110}}, 100}));
    m_grid->setCardWidgets(
        [this](QWidget *parent) { return makeCard(parent); },
        [this](QWidget *card, const QModelIndex &index) { bindCard(card, index); });
    m_grid->setEndCell(new MyCircularProgressIndicator);
    m_grid->setModel(m_model);
    m_empty->setObjectName(QStringLiteral("emptyPurchases"));
    m_empty->setAlignment(Qt::AlignCenter);
    theme_style::setFont(m_empty, 22);
    body()->addWidget(m_empty);
    body()->addWidget(m_grid);

    connect(m_searchToggle, &QToolButton::clicked, this, &PurchaseScreen::toggleSearch);
    connect(m_add, &QPushButton::clicked, this, [this] { fireAndForget(add(), "add purchase"); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Each search gets a new serial, so runSearch shows only the answer to the latest text.
        if (text.size() >= kSearchFrom)
            fireAndForget(runSearch(text, ++m_searchSerial), "purchase search");
    });
    // Re-picks the body after a reset or a removal, so a deletion that leaves no rows shows the
    // empty label.
    connect(m_model, &QAbstractItemModel::modelReset, this, &PurchaseScreen::updateBody);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &PurchaseScreen::updateBody);

    watch(providers.storeProvider());
    applyTheme();
    // Until this first load lands, m_loaded stays false and updateBody shows the loading ring.
    fireAndForget(loadFirstPage(), "stock history");
}

PurchaseScreen::~PurchaseScreen() = default;

QString PurchaseScreen::currency() const
{
    return m_store->currency.value_or(QString());
}

// Returns nullopt while no suppliers are loaded, so a card can tell "not known yet" from a
// supplier that is missing or has no name, both of which read "Supplier deleted".
std::optional<QString> PurchaseScreen::supplierName(const PurchaseProductSchema &header) const
{
    if (m_suppliers.isEmpty())
        return std::nullopt;
    for (const SupplierPtr &supplier : m_suppliers) {
        if (supplier && supplier->supplierID == header.supplierID)
            return supplier->supplier.value_or(tr("Supplier deleted"));
    }
    return tr("Supplier deleted");
}

// The lambda holds only provider pointers, the store ID and a shared holder for the suppliers, so
// the request itself reads no member of the screen.
QCoro::Task<> PurchaseScreen::loadFirstPage()
{
    SupplierProvider *suppliers = &m_providers.supplierProvider();
    PurchaseProvider *purchases = &m_purchases;
    const QString storeID = m_store->storeID.value_or(QString());
    auto supplierList = std::make_shared<SupplierList>();
    const auto read = [suppliers, purchases, storeID, supplierList] {
        return firstPage(suppliers, purchases, storeID, supplierList.get());
    };
    auto request = guardedRequest("loading purchases", read);
    const std::optional<PurchaseList> list = co_await request;
    // A failed or abandoned request changes nothing; m_loaded stays as it was.
    if (!list)
        co_return;
    m_suppliers = *supplierList;
    m_loaded = true;
    showRecords(*list, true);
}

// After the await the screen may be gone, so m_suppliers is written only while self is alive.
QCoro::Task<PurchaseScreen::Model::Records> PurchaseScreen::loadPage(int offset)
{
    // The supplier list is read again before every page, as a new supplier
    // may name the purchases of that page.
    QPointer<PurchaseScreen> self(this);
    SupplierProvider *suppliers = &m_providers.supplierProvider();
    PurchaseProvider *purchases = &m_purchases;
    const QString storeID = m_store->storeID.value_or(QString());
    const SupplierList supplierList = co_await suppliers->fetchCacheSuppliers(storeID);
    if (self)
        m_suppliers = supplierList;
    // The holder answers every header loaded; the page is what came after offset.
    const PurchaseList all = co_await purchases->fetchByLimit(storeID, offset);
    // With offset 100 and 200 headers answered, the page is headers 100 to 199.
    co_return all.mid(offset);
}

// The model decides whether another page may be asked for; search answers have no page task.
void PurchaseScreen::getPurchases()
{
    // One page request at a time, and none while search answers are shown.
    if (m_model->canFetchMore({}))
        m_model->fetchMore({});
}

// With kPageSize 100, a first page of 37 headers is final, while exactly 100 leaves paging open;
// an empty list counts as final.
void PurchaseScreen::showRecords(const PurchaseList &records, bool paging)
{
    if (paging) {
        m_model->setPageTask([this](int offset, int) { return loadPage(offset); });
        // A first page short of 100 is the whole list; a full one may have more after it.
        m_model->setRecords(records, records.isEmpty() || records.size() % Model::kPageSize != 0);
    } else {
        // Search answers do not page: paging belongs to the full list.
        m_model->setPageTask(nullptr);
        m_model->setRecords(records, true);
    }
    updateBody();
}

void PurchaseScreen::updateBody()
{
    if (!m_loaded)
        body()->setCurrentWidget(ring());
    else if (m_model->rowCount() == 0)
        body()->setCurrentWidget(m_empty);
    else
        body()->setCurrentWidget(m_grid);
}

void PurchaseScreen::refresh()
{
    m_grid->viewport()->update();
}

// Leaving search reloads the first page, because the model still holds the search answers.
void PurchaseScreen::toggleSearch()
{
    m_searching = !m_searching;
    ++m_searchSerial; // an answer still on its way is not shown any more
    m_search->setVisible(m_searching);
    m_add->setVisible(!m_searching);
    applyTheme();
    if (m_searching) {
        m_search->clear();
        m_search->setFocus();
    } else {
        m_search->clear();
        fireAndForget(loadFirstPage(), "stock history");
    }
    // Passing nullptr re-lays the title bar without handing a resize to the base class.
    resizeEvent(nullptr);
}

// The answer is dropped when the serial has moved on (newer text typed or search toggled) or
// search has been closed.
QCoro::Task<> PurchaseScreen::runSearch(QString text, quint64 serial)
{
    PurchaseProvider *purchases = &m_purchases;
    const QString storeID = m_store->storeID.value_or(QString());
    const auto find = [purchases, storeID, text] { return purchases->search(storeID, text); };
    auto request = guardedRequest("searching purchases", find);
    const std::optional<PurchaseList> found = co_await request;
    if (!found || serial != m_searchSerial || !m_searching)
        co_return;
    showRecords(*found, false);
}

// An empty route map opens the purchase form for a new purchase.
QCoro::Task<> PurchaseScreen::add()
{
    const bool allowed =
        co_await permitted(PermissionHelper::kPurchase, PermissionHelper::Action::Add);
    if (allowed)
        m_changeRoute(QStringLiteral("/purchase_edit_screen"), {});
}

// Sends the header's fields as strings, empty when missing, together with the header itself.
void PurchaseScreen::openDetail(const PurchasePtr &header)
{
    if (!header)
        return;
    const PurchaseProductSchema &h = *header;
    m_changeRoute(QStringLiteral("/purchase_detail"),
                  {{QStringLiteral("purchaseID"), h.purchaseID.value_or(QString())},
                   {QStringLiteral("invoiceID"), h.invoiceID.value_or(QString())},
                   {QStringLiteral("supplierID"), h.supplierID.value_or(QString())},
                   {QStringLiteral("genID"), h.genID.value_or(QString())},
                   {QStringLiteral("date"), PurchaseItem::dayText(h.date)},
                   {QStringLiteral("purchase"), QVariant::fromValue(header)}});
}

// Always answers false, so the swipe keeps the card; self is checked after each await because the
// screen may close during the dialogs.
QCoro::Task<bool> PurchaseScreen::confirmDelete(PurchasePtr header)
{
    QPointer<PurchaseScreen> self(this);
    const bool allowed =
        co_await permitted(PermissionHelper::kPurchase, PermissionHelper::Action::Delete);
    if (!self || !allowed)
        co_return false;
    const QString title = tr("Delete ") + header->invoiceID.value_or(QString()) + QLatin1Char('?');
    const QString detail = tr("This will reverse product quantity available in store");
    const bool yes =
        co_await ConfirmDeleteDialog::ask(this, m_providers.themeProvider(), title, detail);
    if (self && yes)
        co_await deletePurchase(header);
    // The swipe never removes the card: a deleted purchase leaves through the list.
    co_return false;
}

// The pause and the later awaits may outlive the screen, hence the self check before anything is
// shown.
QCoro::Task<> PurchaseScreen::deletePurchase(PurchasePtr header)
{
    QPointer<PurchaseScreen> self(this);
    co_await delay::pause(kDeletePause);
    if (!self)
        co_return;
    PurchaseProvider *purchases = &m_purchases;
    const QString storeID = m_store->storeID.value_or(QString());
    const QString genID = header->genID.value_or(QString());
    loading_dialog::Handle progress =
        loading_dialog::showMDialog(this, m_providers.themeProvider(), tr("deleting purchase..."));
    // The holder checks the stock first and deletes nothing when some was sold.
    const auto send = [purchases, storeID, genID] { return deleteOnce(purchases, storeID, genID); };
    auto request = guardedRequest("deleting purchase", send);
    const std::optional<Deletion> answer = co_await request;
    // The progress dialog closes before any outcome is handled, so no branch can leave it open.
    progress.close();
    if (!answer)
        co_return;
    if (!answer->error.isEmpty()) {
        showMessage(answer->error, false);
        co_return;
    }
    if (!answer->deleted) {
        showMessage(tr("Cannot be deleted, you've sold from this stock"), false);
        co_return;
    }
    // Drops every cached header with this genID, then the model row by purchaseID.
    m_purchases.purchases().removeIf(
        [&](const PurchasePtr &p) { return p && p->genID.value_or(QString()) == genID; });
    m_model->remove(header->purchaseID.value_or(QString()));
    // Stock changed: the product pages and the purchase form's picker read it again.
    m_providers.productProvider().clearAllProducts();
    // Going to the purchase route again rebuilds the list from the updated cache.
    m_changeRoute(QStringLiteral("/purchase"), {});
}

void PurchaseScreen::applyTheme()
{
    ListScreen::applyTheme();
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    theme_style::setBackground(this, theme_style::pageColor(theme));
    controls::setSearchToggle(m_searchToggle, m_searching);
    // Re-themes the cards that already exist; new cards are themed in makeCard.
    for (QWidget *card : m_grid->cards()) {
        if (auto *item = qobject_cast<PurchaseItem *>(card))
            item->applyTheme(theme);
    }
}

QWidget *PurchaseScreen::makeCard(QWidget *parent)
{
    auto *item = new PurchaseItem(parent);
    item->applyTheme(m_providers.themeProvider().getTheme());
    // The card keeps its swipe as long as confirmDelete answers false, which it always does.
    item->setConfirm([this, item] { return confirmDelete(item->purchase()); });
    connect(item, &PurchaseItem::faceTapped, this, [this, item] { openDetail(item->purchase()); });
    return item;
}

void PurchaseScreen::bindCard(QWidget *card, const QModelIndex &index)
{
    // makeCard builds only PurchaseItem cards, so this cast matches every card it is given.
    auto *item = static_cast<PurchaseItem *>(card);
    const PurchasePtr header = m_model->record(index);
    item->setPurchase(header, header ? supplierName(*header) : std::nullopt, currency());
}

void PurchaseScreen::resizeEvent(QResizeEvent *event)
{
    if (event)
        ListScreen::resizeEvent(event);
    // Uses the window's width, the same measure as the grid's narrow rule.
    const int width = window()->width();
    const bool narrow = width < kNarrowBelow;
    // While searching, the title is blank so the search field takes its place.
    titleLabel()->setText(m_searching ? QString() : tr("Stock History"));
    // A narrow bar gives the search field the title's room as well.
    titleLabel()->setVisible(!(m_searching && narrow));
    fitSearchField(m_search, narrow);
}
