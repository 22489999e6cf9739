/*
 * Shows the store's suppliers as a grid of SwipeToDeleteCard wrappers around SupplierItem faces,
 * backed by a RecordListModel keyed by supplier ID. The constructor builds the title bar, grid and
 * empty label, then starts load(). Loads, searches and deletions are coroutines run through
 * guardedRequest that end in showList or in direct model edits. m_searchSerial orders those
 * answers: every search and every full load bumps it, and a search answer is shown only if no
 * newer search or load has started since. Add, edit and delete each ask permitted() before routing
 * or deleting.
 */
#include "views/supplier/screen/suppliers_screen.h"

#include "constants/constants.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/delay.h"
#include "helper/fire_and_forget.h"
#include "helper/permission_helper.h"
#include "views/components/record_grid_view.h"
#include "views/components/title_bar.h"
#include "views/supplier/item/supplier_item.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/controls.h"
#include "widget/loading_dialog.h"
#include "widget/my_circular_progress_indicator.h"
#include "widget/swipe_to_delete_card.h"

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

// A window narrower than the sidebar's minimum width counts as narrow, which blanks the title
// while the search field is open.
constexpr int kNarrowBelow = Constants::kSideBarMinWidth;
// Searches start with the third character.
constexpr int kSearchFrom = 3;

using Action = PermissionHelper::Action;

// A deletion's count, or the message of the error that ended it.
struct Deletion
{
    // The value delete_ returned; a negative count is read as a supplier still linked to stock.
    int count = 0;
    // Empty when delete_ threw no std::exception.
    QString error;
};

// Turns a thrown std::exception into a message in the result, so deleteSupplier gets the failure
// as a value; exceptions of other types are not caught here.
QCoro::Task<Deletion> deleteOnce(SupplierProvider *suppliers, QString supplierID, QString storeID)
{
    Deletion result;
    try {
        result.count = co_await suppliers->delete_(supplierID, storeID);
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
    }
    co_return result;
}

} // namespace

SuppliersScreen::SuppliersScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : ListScreen(providers, std::move(changeRoute), tr("Suppliers"), QMargins(16, 8, 16, 16),
                 parent)
    , m_suppliers(providers.supplierProvider())
    , m_store(providers.storeProvider().fetchCacheStore())
    , m_model(
          new Model([](const SupplierSchema &s) { return s.supplierID.value_or(QString()); }, this))
    , m_search(new QLineEdit(this))
    , m_searchToggle(new QToolButton(this))
    , m_add(controls::actionButton(controls::Action::Add, this))
    , m_grid(new RecordGridView(body()))
    , m_empty(new QLabel(tr("Empty supplier list"), body()))
{
    setObjectName(QStringLiteral("suppliersScreen"));
    m_model->setTextOf([](const SupplierSchema &s) { return s.supplier.value_or(QString()); });

    m_search->setObjectName(QStringLiteral("searchSupplier"));
    m_search->setAccessibleName(tr("Search by supplier name..."));
    m_search->setPlaceholderText(tr("Search by supplier name..."));
    // Hidden until the toggle opens it; while it is open the Add button is hidden instead.
    m_search->hide();
    m_searchToggle->setObjectName(QStringLiteral("searchToggle"));
    controls::setSearchToggle(m_searchToggle, false);
    m_add->setObjectName(QStringLiteral("addSupplier"));
    controls::setField(m_search);

    QHBoxLayout *bar = titleBar();
    bar->addWidget(m_search);
    bar->addWidget(m_searchToggle);
    bar->addSpacing(24);
    bar->addWidget(m_add);
    bar->addSpacing(24);

    m_grid->setObjectName(QStringLiteral("supplierGrid"));
    m_grid->setAccessibleName(tr("Suppliers"));
    // Every row is as tall as a fully filled card, so cards of any content line up.
    m_grid->setRule(GridRule(grid_columns::records(), WidthTable::constant(16),
                             WidthTable::constant(SupplierItem::cardHeight())));
    // makeCard builds the widgets and bindCard puts a row's record into them.
    m_grid->setCardWidgets(
        [this](QWidget *parent) { return makeCard(parent); },
        [this](QWidget *card, const QModelIndex &index) { bindCard(card, index); });
    m_grid->setModel(m_model);
    m_empty->setObjectName(QStringLiteral("emptySuppliers"));
    m_empty->setAlignment(Qt::AlignCenter);
    QFont emptyFont = m_empty->font();
    emptyFont.setPixelSize(22);
    m_empty->setFont(emptyFont);
    // body() is the stack that showList switches between the ring, this label and the grid.
    body()->addWidget(m_empty);
    body()->addWidget(m_grid);

    connect(m_searchToggle, &QToolButton::clicked, this, &SuppliersScreen::toggleSearch);
    connect(m_add, &QPushButton::clicked, this, [this] { fireAndForget(add(), "add supplier"); });
    // Shorter text starts no search and leaves the grid as it is. Each accepted keystroke bumps
    // the serial: typing "acm" then "acme" starts searches n+1 and n+2, and the answer for n+1 is
    // dropped whenever it arrives.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.size() >= kSearchFrom)
            fireAndForget(runSearch(text, ++m_searchSerial), "supplier search");
    });

    watch(providers.themeProvider());
    applyTheme();
    // The first load; until it succeeds showList keeps the ring showing.
    fireAndForget(load(), "supplier list");
}

SuppliersScreen::~SuppliersScreen() = default;

QCoro::Task<> SuppliersScreen::load()
{
    SupplierProvider *suppliers = &m_suppliers;
    // A store without an ID asks for the suppliers of an empty store ID.
    const QString storeID = m_store->storeID.value_or(QString());
    const auto read = [suppliers, storeID] { return suppliers->fetchSuppliers(storeID); };
    auto request = guardedRequest("loading suppliers", read);
    const std::optional<SupplierList> list = co_await request;
    if (!list)
        co_return;
    ++m_searchSerial; // the full list replaces a search answer still on its way
    // Set before showList so that it picks the grid or the empty label rather than the ring.
    m_loaded = true;
    showList(*list);
}

void SuppliersScreen::showList(const SupplierList &records)
{
    // The model is filled even when the ring stays up, so a search answered before the first load
    // still lands in the model.
    m_model->setRecords(records, true);
    // Before the first successful load the ring stays up even when a search answer arrives.
    if (!m_loaded)
        body()->setCurrentWidget(ring());
    else if (records.isEmpty())
        body()->setCurrentWidget(m_empty);
    else
        body()->setCurrentWidget(m_grid);
}

void SuppliersScreen::refresh()
{
    // A change of theme is a new build: the list is asked for again.
    fireAndForget(load(), "supplier list");
}

void SuppliersScreen::toggleSearch()
{
    m_searching = !m_searching;
    m_search->setVisible(m_searching);
    // The search field and Add share the bar: exactly one of them shows.
    m_add->setVisible(!m_searching);
    controls::setSearchToggle(m_searchToggle, m_searching);
    if (m_searching)
        m_search->setFocus();
    else
        m_search->clear(); // the grid keeps the last answer until the next load
    // A null event reruns only the title and search-width part of resizeEvent, skipping the base
    // handler.
    resizeEvent(nullptr);
}

QCoro::Task<> SuppliersScreen::runSearch(QString text, quint64 serial)
{
    SupplierProvider *suppliers = &m_suppliers;
    const auto find = [suppliers, text] { return suppliers->search(text); };
    auto request = guardedRequest("searching suppliers", find);
    const std::optional<SupplierList> found = co_await request;
    // Dropped when the request failed or a newer search or load has started since this one.
    if (!found || serial != m_searchSerial)
        co_return;
    showList(*found);
}

// The "page" value "supplier" makes the edit screen's back path return to this list.
QCoro::Task<> SuppliersScreen::add()
{
    const bool granted = co_await permitted(PermissionHelper::kSupplier, Action::Add);
    if (granted)
        m_changeRoute(
            QStringLiteral("/supplier_edit_screen"),
            {{QStringLiteral("type"), 0}, {QStringLiteral("page"), QStringLiteral("supplier")}});
}

// Passes the ID the edit screen looks up in the provider; an absent ID is sent as an empty string.
QCoro::Task<> SuppliersScreen::edit(SupplierPtr supplier)
{
    const bool granted = co_await permitted(PermissionHelper::kSupplier, Action::Edit);
    if (granted)
        m_changeRoute(QStringLiteral("/supplier_edit_screen"),
                      {{QStringLiteral("supplier_id"), supplier->supplierID.value_or(QString())},
                       {QStringLiteral("type"), 1},
                       {QStringLiteral("page"), QStringLiteral("supplier")}});
}

QCoro::Task<bool> SuppliersScreen::confirmDelete(SupplierPtr supplier)
{
    // Both awaits below can outlast the screen, so it is checked through this guard after each.
    QPointer<SuppliersScreen> self(this);
    const bool granted = co_await permitted(PermissionHelper::kSupplier, Action::Delete);
    if (!self || !granted)
        co_return false;
    // For a supplier named "North Depot" the title reads "Delete North Depot?".
    const QString title = tr("Delete ") + supplier->supplier.value_or(QString()) + QLatin1Char('?');
    const bool yes = co_await ConfirmDeleteDialog::ask(this, m_providers.themeProvider(), title);
    if (self && yes)
        co_await deleteSupplier(supplier);
    // The swipe never removes the card: a deleted supplier leaves through the list.
    co_return false;
}

QCoro::Task<> SuppliersScreen::deleteSupplier(SupplierPtr supplier)
{
    QPointer<SuppliersScreen> self(this);
    // The pause comes before the guard, so a screen destroyed meanwhile stops the deletion.
    co_await delay::pause(kDeletePause);
    if (!self)
        co_return;
    SupplierProvider *suppliers = &m_suppliers;
    const QString storeID = m_store->storeID.value_or(QString());
    const QString supplierID = supplier->supplierID.value_or(QString());
    // Closed right after the request, before any branch, so the progress dialog never outlives it.
    loading_dialog::Handle progress =
        loading_dialog::showMDialog(this, m_providers.themeProvider(), tr("deleting supplier..."));
    const auto send = [suppliers, supplierID, storeID] {
        return deleteOnce(suppliers, supplierID, storeID);
    };
    auto request = guardedRequest("deleting supplier", send);
    const std::optional<Deletion> deleted = co_await request;
    progress.close();
    if (!deleted)
        co_return;
    if (!deleted->error.isEmpty()) {
        showMessage(deleted->error, false);
        co_return;
    }
    // A negative count gets the linked-stock message and nothing is removed.
    if (deleted->count < 0) {
        showMessage(tr("Supplier cannot be deleted, stock record is linked to supplier"), false);
        co_return;
    }
    // Removes the supplier both from the provider's cached list and from the model, so the list
    // needs no reload.
    m_suppliers.suppliers().removeIf(
        [&](const SupplierPtr &s) { return s && s->supplierID == supplierID; });
    m_model->remove(supplierID);
    // Deleting the last supplier switches to the empty label.
    if (m_model->rowCount() == 0)
        body()->setCurrentWidget(m_empty);
    showMessage(tr("Supplier deleted successfully"), true);
}

void SuppliersScreen::applyTheme()
{
    ListScreen::applyTheme();
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    // Only cards that already exist are restyled; makeCard themes new cards as it builds them.
    for (QWidget *card : m_grid->cards()) {
        if (auto *swipe = qobject_cast<SwipeToDeleteCard *>(card)) {
            swipe->setRevealColor(theme.errorColor);
            if (auto *item = qobject_cast<SupplierItem *>(swipe->content()))
                item->applyTheme(theme);
        }
    }
}

QWidget *SuppliersScreen::makeCard(QWidget *parent)
{
    auto *card = new SwipeToDeleteCard(parent);
    card->setObjectName(QStringLiteral("supplierCard"));
    auto *item = new SupplierItem;
    // A square face: a round ring left its corners outside.
    card->setContent(item, 0);
    card->setRevealColor(m_providers.themeProvider().getTheme().errorColor);
    item->applyTheme(m_providers.themeProvider().getTheme());
    // The confirm reads the item's supplier when the swipe happens, so a card bound to another row
    // deletes the supplier it shows at that moment.
    card->setConfirm([this, item] { return confirmDelete(item->supplier()); });
    connect(item, &SupplierItem::editRequested, this,
            [this](SupplierPtr supplier) { fireAndForget(edit(supplier), "edit supplier"); });
    return card;
}

void SuppliersScreen::bindCard(QWidget *card, const QModelIndex &index)
{
    // Static casts hold because the grid gets its cards from makeCard only.
    auto *swipe = static_cast<SwipeToDeleteCard *>(card);
    auto *item = static_cast<SupplierItem *>(swipe->content());
    item->setSupplier(m_model->record(index));
    // The card takes the accessible name its face was given in setSupplier.
    swipe->setAccessibleName(item->accessibleName());
}

void SuppliersScreen::resizeEvent(QResizeEvent *event)
{
    if (event)
        ListScreen::resizeEvent(event);
    // Narrowness is judged by the window's width, not by this screen's width.
    const int width = window()->width();
    const bool narrow = width < kNarrowBelow;
    titleLabel()->setText(m_searching && narrow ? QString() : tr("Suppliers"));
    fitSearchField(m_search, narrow);
}
