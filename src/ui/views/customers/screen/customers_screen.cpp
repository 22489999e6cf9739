/*
 * Shows the store's customers in a paged grid of swipe-to-delete cards, with a search mode, add
 * and edit routes, and deletion. The constructor connects the model to the grid and starts
 * loadFirstPage. showRecords gives the model the first page and a page task for later pages, and
 * updateEmptyState picks the loading, empty or grid page from m_loaded and the row count. Search
 * swaps the model's records for the results and turns paging off; m_searchSerial lets only the
 * latest answer count. Add, edit and delete all pass mayChange first, and a deletion removes the
 * record from both the provider and the model.
 */
#include "views/customers/screen/customers_screen.h"

#include "constants/constants.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/delay.h"
#include "helper/fire_and_forget.h"
#include "helper/permission_helper.h"
#include "views/components/record_grid_view.h"
#include "views/components/title_bar.h"
#include "views/customers/item/customer_item.h"
#include "widget/controls.h"
#include "widget/dialog_answer.h"
#include "widget/dialog_frame.h"
#include "widget/loading_dialog.h"
#include "widget/my_circular_progress_indicator.h"
#include "widget/swipe_to_delete_card.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Narrower windows hide the side bar: the list then shows its own back button.
constexpr int kNarrowBelow = Constants::kSideBarMinWidth;
// Searches start at two typed characters; shorter text leaves the last results on screen.
constexpr int kSearchFrom = 2;
constexpr int kGridMargin = 5;

using Action = PermissionHelper::Action;

// For example, with 200 records loaded and offset 100, all.mid(100) gives records 100 to 199.
QCoro::Task<CustomersScreen::Model::Records> pageOf(CustomerProvider *customers, QString storeID,
                                                    int offset)
{
    // The provider yields every record loaded; the page is what came after offset.
    const CustomerList all = co_await customers->fetchByLimit(storeID, offset);
    co_return all.mid(offset);
}

// The list's deletion runs on a holder of its own, as the list always did;
// the shared one then drops the record.
QCoro::Task<bool> deleteOnce(QString storeID, QString customerID)
{
    CustomerProvider customers;
    const bool deleted = co_await customers.delete_(storeID, customerID);
    co_return deleted;
}

// Any value of 1 or more counts as registered; a missing value counts as 0.
bool isRegistered(const CustomerSchema &customer)
{
    return customer.isRegistered.value_or(0) >= 1;
}

} // namespace

CustomersScreen::CustomersScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
    , m_customers(providers.customerProvider())
    , m_store(providers.storeProvider().fetchCacheStore())
    , m_model(
          new Model([](const CustomerSchema &c) { return c.customerID.value_or(QString()); }, this))
    , m_back(new QToolButton(this))
    , m_title(new QLabel(tr("Customers"), this))
    , m_search(new QLineEdit(this))
    , m_searchToggle(new QToolButton(this))
    , m_add(controls::actionButton(controls::Action::Add, this))
    , m_body(new QStackedWidget(this))
    , m_grid(new RecordGridView(m_body))
    , m_empty(new QLabel(tr("Empty customer list"), m_body))
    , m_loading(new MyCircularProgressIndicator(m_body))
{
    setObjectName(QStringLiteral("customersScreen"));
    m_model->setTextOf([](const CustomerSchema &c) { return c.name.value_or(QString()); });

    m_back->setObjectName(QStringLiteral("back"));
    controls::setIconKind(m_back, app_icons::Role::ArrowBack, tr("Back"));
    controls::setScreenTitle(m_title);
    m_search->setObjectName(QStringLiteral("searchCustomer"));
    m_search->setAccessibleName(tr("Search by customer name..."));
    m_search->setPlaceholderText(tr("Search by customer name..."));
    m_search->hide();
    m_searchToggle->setObjectName(QStringLiteral("searchToggle"));
    controls::setSearchToggle(m_searchToggle, false);
    m_add->setObjectName(QStringLiteral("addCustomer"));
    controls::setField(m_search);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_search);
    bar->addWidget(m_searchToggle);
    bar->addSpacing(24);
    bar->addWidget(m_add);
    bar->addSpacing(16);

    m_grid->setObjectName(QStringLiteral("customerGrid"));
    m_grid->setAccessibleName(tr("Customers"));
    m_grid->setRule(GridRule(grid_columns::recordsThreeAt801(), WidthTable::constant(16),
                             WidthTable::constant(CustomerItem::cardHeight()), kGridMargin));
    m_grid->setCardWidgets(
        [this](QWidget *parent) { return makeCard(parent); },
        [this](QWidget *card, const QModelIndex &index) { bindCard(card, index); });
    m_grid->setEndCell(new MyCircularProgressIndicator);
    m_grid->setModel(m_model);
    m_empty->setObjectName(QStringLiteral("emptyCustomers"));
    m_empty->setAlignment(Qt::AlignCenter);
    QFont emptyFont = m_empty->font();
    emptyFont.setPixelSize(22);
    m_empty->setFont(emptyFont);
    // The order of the pages does not matter: updateEmptyState selects them by widget.
    m_body->addWidget(m_loading);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_grid);

    auto *column = new QVBoxLayout(this);
    // The grid's margin stands above the first card too.
    column->setSpacing(controls::kTitleGap - kGridMargin);
    column->addLayout(bar);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(16, 0, 16, 0);
    body->addWidget(m_body);
    column->addLayout(body, 1);

    connect(m_back, &QToolButton::clicked, this,
            [this] { m_changeRoute(QStringLiteral("/"), {}); });
    connect(m_searchToggle, &QToolButton::clicked, this, &CustomersScreen::toggleSearch);
    connect(m_add, &QPushButton::clicked, this, [this] { fireAndForget(add(), "add customer"); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Each accepted keystroke raises the serial, so a slower, earlier search cannot overwrite
        // a later one.
        if (text.size() >= kSearchFrom)
            fireAndForget(runSearch(text, ++m_searchSerial), "customer search");
    });
    // A reset or a removal can empty the grid, so both check again which page the body shows.
    connect(m_model, &QAbstractItemModel::modelReset, this, &CustomersScreen::updateEmptyState);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CustomersScreen::updateEmptyState);

    watch(m_customers);
    watch(providers.themeProvider());
    applyTheme();
    fireAndForget(loadFirstPage(), "customer list");
}

CustomersScreen::~CustomersScreen() = default;

QDialog *CustomersScreen::deleteDialog() const
{
    return m_deleteDialog;
}

QString CustomersScreen::currency() const
{
    // Read from the store cache each time a card binds, not from m_store, with $ when the store
    // has no currency.
    return m_providers.storeProvider().fetchCacheStore()->currency.value_or(QStringLiteral("$"));
}

QCoro::Task<> CustomersScreen::loadFirstPage()
{
    CustomerProvider *customers = &m_customers;
    const QString storeID = m_store->storeID.value_or(QString());
    const auto read = [customers, storeID] { return customers->fetchCacheCustomers(storeID); };
    auto request = guardedRequest("loading customers", read);
    const std::optional<CustomerList> list = co_await request;
    // No value means the request failed or the screen closed. m_loaded then stays false, and the
    // body stays on the spinner, its first page.
    if (!list)
        co_return;
    m_loaded = true;
    showRecords(*list);
}

void CustomersScreen::showRecords(const CustomerList &records)
{
    CustomerProvider *customers = &m_customers;
    const QString storeID = m_store->storeID.value_or(QString());
    m_model->setPageTask(
        [customers, storeID](int offset, int) { return pageOf(customers, storeID, offset); });
    // A first page short of 100 is the whole list; a full one may have more after it.
    m_model->setRecords(records, records.isEmpty() || records.size() % Model::kPageSize != 0);
    updateEmptyState();
}

void CustomersScreen::updateEmptyState()
{
    if (!m_loaded)
        m_body->setCurrentWidget(m_loading);
    else if (m_model->rowCount() == 0)
        m_body->setCurrentWidget(m_empty);
    else
        m_body->setCurrentWidget(m_grid);
}

void CustomersScreen::refresh()
{
    applyTheme();
    // The shared list was replaced (an update read the first page again):
    // show it, unless search results are shown.
    const CustomerList &held = m_customers.customers();
    // The comparison with the model's records avoids resetting the grid when nothing changed.
    // Before the first load, during a search, or while a page is loading, the model is left alone.
    if (m_loaded && !m_searching && !held.isEmpty() && held != m_model->records() &&
        !m_model->isLoading())
        showRecords(held);
}

void CustomersScreen::toggleSearch()
{
    m_searching = !m_searching;
    ++m_searchSerial; // an answer still on its way is not shown any more
    m_search->setVisible(m_searching);
    m_add->setVisible(!m_searching);
    controls::setSearchToggle(m_searchToggle, m_searching);
    if (m_searching) {
        m_search->setFocus();
    } else {
        m_search->clear();
        // Leaving search reloads the first page, since the model still holds search results with
        // paging off.
        fireAndForget(loadFirstPage(), "customer list");
    }
    // Called with null to lay out the bar again for the new search state; resizeEvent then skips
    // the base handler.
    resizeEvent(nullptr);
}

QCoro::Task<> CustomersScreen::runSearch(QString text, quint64 serial)
{
    CustomerProvider *customers = &m_customers;
    const QString storeID = m_store->storeID.value_or(QString());
    const auto find = [customers, storeID, text] { return customers->search(storeID, text); };
    auto request = guardedRequest("searching customers", find);
    const std::optional<CustomerList> found = co_await request;
    // Only the latest search of a search still open shows its answer.
    if (!found || serial != m_searchSerial || !m_searching)
        co_return;
    // Results come all at once: with no page task and marked complete, the model asks for no more.
    m_model->setPageTask(nullptr);
    m_model->setRecords(*found, true);
    updateEmptyState();
}

QCoro::Task<bool> CustomersScreen::mayChange(CustomerPtr customer, int action)
{
    // The screen can be gone when the permission check returns, so the QPointer is tested before
    // any member is used.
    QPointer<CustomersScreen> self(this);
    const bool allowed =
        co_await PermissionHelper::hasPermission(m_providers, m_store, PermissionHelper::kCustomer);
    if (!self)
        co_return false;
    // action carries an Action as an int. Add passes a null customer, so the registration check
    // applies only to Edit and Delete.
    const auto what = static_cast<Action>(action);
    if (!allowed) {
        showMessage(PermissionHelper::refusalText(what, PermissionHelper::kCustomer), false);
        co_return false;
    }
    if (customer && isRegistered(*customer)) {
        showMessage(what == Action::Edit ? tr("You cannot edit a registered customer")
                                         : tr("You cannot delete a registered customer"),
                    false);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> CustomersScreen::add()
{
    const bool allowed = co_await mayChange(nullptr, int(Action::Add));
    if (allowed)
        m_changeRoute(QStringLiteral("/customer_edit_screen"), {{QStringLiteral("type"), 0}});
}

QCoro::Task<> CustomersScreen::edit(CustomerPtr customer)
{
    const bool allowed = co_await mayChange(customer, int(Action::Edit));
    if (!allowed)
        co_return;
    // customer_id is sent even when it is empty, and the edit screen treats any non-null id as an
    // edit. The record itself goes along, so the edit changes the list's copy.
    m_changeRoute(QStringLiteral("/customer_edit_screen"),
                  {{QStringLiteral("customer_id"), customer->customerID.value_or(QString())},
                   {QStringLiteral("customer"), QVariant::fromValue(customer)},
                   {QStringLiteral("type"), 1}});
}

QCoro::Task<bool> CustomersScreen::confirmDelete(CustomerPtr customer)
{
    QPointer<CustomersScreen> self(this);
    const bool allowed = co_await mayChange(customer, int(Action::Delete));
    if (!self || !allowed)
        co_return false;

    // A QPointer, because the dialog is a child of this screen and can be destroyed while the
    // answer is awaited.
    QPointer<DialogFrame> dialog =
        new DialogFrame(this, m_providers.themeProvider().getTheme(),
                        tr("Delete ") + customer->name.value_or(QString()) + QLatin1Char('?'));
    dialog->setObjectName(QStringLiteral("deleteCustomerDialog"));
    dialog->titleLabel()->setObjectName(QStringLiteral("deleteQuestion"));
    QPushButton *no = dialog->addButton(ButtonKind::Secondary, tr("NO"), QStringLiteral("no"));
    QPushButton *yes = dialog->addButton(ButtonKind::Destructive, tr("YES"), QStringLiteral("yes"));
    connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    // m_deleteDialog is a QPointer too, so deleteDialog() returns null once this dialog is gone.
    m_deleteDialog = dialog;
    dialog->open();
    // Deleted here, not on close: the answer must reach us first. A dialog
    // closed with the screen counts as NO.
    const int answer = co_await dialogAnswer(dialog.data());
    if (!self)
        co_return false;
    if (dialog)
        dialog->deleteLater();
    // Only an accepted dialog deletes, and the confirm stays pending until the deletion has
    // finished.
    if (answer == QDialog::Accepted)
        co_await deleteCustomer(customer);
    // The swipe never removes the tile: a deleted customer leaves through the list.
    co_return false;
}

QCoro::Task<> CustomersScreen::deleteCustomer(CustomerPtr customer)
{
    QPointer<CustomersScreen> self(this);
    // The screen is checked again after the pause, since it may have closed meanwhile.
    co_await delay::pause(kDeletePause);
    if (!self)
        co_return;
    const QString storeID = m_store->storeID.value_or(QString());
    const QString customerID = customer->customerID.value_or(QString());
    loading_dialog::Handle progress =
        loading_dialog::showMDialog(this, m_providers.themeProvider(), tr("deleting customer..."));
    const auto send = [storeID, customerID] { return deleteOnce(storeID, customerID); };
    auto request = guardedRequest("deleting customer", send);
    const std::optional<bool> deleted = co_await request;
    // Closed before any outcome is handled, so every return below leaves the progress dialog shut.
    progress.close();
    if (!deleted)
        co_return; // closed meanwhile, or failed with its message shown
    // False means the request ran but the provider did not delete.
    if (!*deleted) {
        showMessage(tr("An error occurred"), false);
        co_return;
    }
    // The record is dropped from the provider's list so that refresh cannot show it again, and
    // from the model, whose rowsRemoved updates the empty state.
    m_customers.removeCustomer(customerID);
    m_model->remove(customerID);
}

void CustomersScreen::applyTheme()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    // Only cards that already exist are restyled; later ones get the theme in makeCard.
    for (QWidget *card : m_grid->cards()) {
        if (auto *swipe = qobject_cast<SwipeToDeleteCard *>(card)) {
            swipe->setRevealColor(theme.errorColor);
            if (auto *item = qobject_cast<CustomerItem *>(swipe->content()))
                item->applyTheme(theme);
        }
    }
}

QWidget *CustomersScreen::makeCard(QWidget *parent)
{
    auto *card = new SwipeToDeleteCard(parent);
    card->setObjectName(QStringLiteral("customerCard"));
    auto *item = new CustomerItem;
    // A square face: a round ring left its corners outside.
    card->setContent(item, 0);
    card->setRevealColor(m_providers.themeProvider().getTheme().errorColor);
    item->applyTheme(m_providers.themeProvider().getTheme());
    // The customer is read when the swipe is confirmed, because bindCard can give the card another
    // record.
    card->setConfirm([this, item] { return confirmDelete(item->customer()); });
    connect(item, &CustomerItem::editRequested, this,
            [this](CustomerPtr customer) { fireAndForget(edit(customer), "edit customer"); });
    return card;
}

void CustomersScreen::bindCard(QWidget *card, const QModelIndex &index)
{
    // The casts are unchecked: every card comes from makeCard, so it is a SwipeToDeleteCard
    // holding a CustomerItem.
    auto *swipe = static_cast<SwipeToDeleteCard *>(card);
    auto *item = static_cast<CustomerItem *>(swipe->content());
    const CustomerPtr customer = m_model->record(index);
    item->setCustomer(customer, currency());
    swipe->setAccessibleName(item->accessibleName());
}

void CustomersScreen::resizeEvent(QResizeEvent *event)
{
    if (event)
        Screen::resizeEvent(event);
    // The top-level window's width is compared with the side bar's threshold, kNarrowBelow.
    const int width = window()->width();
    const bool narrow = width < kNarrowBelow;
    m_back->setVisible(narrow);
    // In a narrow window, an open search takes the title's place.
    m_title->setVisible(!(m_searching && narrow));
    fitSearchField(m_search, narrow);
}
