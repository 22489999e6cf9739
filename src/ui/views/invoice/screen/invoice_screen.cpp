/*
 * The invoice list screen: a title bar with a search toggle sits above a stacked body that shows a
 * progress ring, an "empty" label or a paged grid of invoice cards. The grid's model gets its
 * pages from readPage, and updateBody picks the body page again whenever the model's rows, loading
 * state or end change. Opening the search swaps the model's records for provider search results,
 * and closing it restores the provider's cached invoices. m_searchRound is shared by runSearch and
 * showLoadedInvoices so that only the latest of them fills the model. A delete runs in two steps:
 * askDelete checks permission and asks for confirmation, then delete_ removes the invoice through
 * the provider, from the cache and from the model.
 */
#include "views/invoice/screen/invoice_screen.h"

#include "constants/constants.h"
#include "constants/theme_style.h"
#include "controllers/customer_provider.h"
#include "controllers/invoice_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/delay.h"
#include "helper/permission_helper.h"
#include "views/components/record_grid_view.h"
#include "views/components/title_bar.h"
#include "views/invoice/item/invoice_item.h"
#include "views/invoice/screen/invoice_delete_dialog.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/loading_dialog.h"
#include "widget/my_circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace {
// Shorter text starts no search, so the grid keeps whatever it showed before.
constexpr int kMinSearchLength = 3;
constexpr std::chrono::milliseconds kDeletePause{200};

// Keys records for the model and for deletion: the stored invoiceID, else genInvoiceID, else an
// empty string; an invoice with only genInvoiceID "A7" is keyed "A7".
QString invoiceID(const InvoiceSchema &invoice)
{
    return invoice.invoiceID.value_or(invoice.genInvoiceID.value_or(QString()));
}
} // namespace

InvoiceScreen::InvoiceScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
{
    setObjectName(QStringLiteral("invoiceScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleBar = new TitleBar(
        QStringLiteral("Invoice"), [this] { m_changeRoute(QStringLiteral("/"), {}); }, this);
    // The search field and its toggle join the title bar's own row, which this cast takes to be a
    // horizontal layout.
    auto *bar = qobject_cast<QHBoxLayout *>(m_titleBar->layout());
    m_search = new QLineEdit(m_titleBar);
    m_search->setObjectName(QStringLiteral("invoiceSearch"));
    controls::setField(m_search);
    m_search->setPlaceholderText(QStringLiteral("Search by invoice id..."));
    m_search->setAccessibleName(QStringLiteral("Search by invoice id"));
    m_search->setVisible(false);
    connect(m_search, &QLineEdit::textChanged, this, &InvoiceScreen::onSearchText);
    m_searchButton = new QToolButton(m_titleBar);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    controls::setSearchToggle(m_searchButton, false);
    connect(m_searchButton, &QToolButton::clicked, this, &InvoiceScreen::toggleSearch);
    bar->addWidget(m_search);
    bar->addWidget(m_searchButton);
    // The grid's inset is the room between the title bar and the first card.
    static_assert(kCardInset == controls::kTitleGap);
    // The bar's bottom margin is dropped so that only the grid's inset sets the gap to the first
    // card.
    QMargins barMargins = m_titleBar->layout()->contentsMargins();
    barMargins.setBottom(0);
    m_titleBar->layout()->setContentsMargins(barMargins);
    layout->addWidget(m_titleBar);

    m_body = new QStackedWidget(this);
    auto *ring = new MyCircularProgressIndicator;
    ring->setObjectName(QStringLiteral("invoiceProgress"));
    m_ring = new QWidget;
    auto *ringLayout = new QVBoxLayout(m_ring);
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_empty = new QLabel(QStringLiteral("Empty invoice list"));
    m_empty->setObjectName(QStringLiteral("emptyInvoiceList"));
    m_empty->setAlignment(Qt::AlignCenter);
    theme_style::setFont(m_empty, 22);

    // Rows are keyed by invoiceID() and show genInvoiceID; each page is read from the current row
    // offset, and the page size argument is ignored.
    m_model = new InvoiceListModel([](const InvoiceSchema &i) { return invoiceID(i); }, this);
    m_model->setTextOf([](const InvoiceSchema &i) { return i.genInvoiceID.value_or(QString()); });
    m_model->setPageTask([this](int offset, int) { return readPage(offset); });
    m_grid = new RecordGridView;
    m_grid->setObjectName(QStringLiteral("invoiceGrid"));
    m_grid->setAccessibleName(QStringLiteral("Invoices"));
    // The cards stand 16 off the side bar and the window's edge, as the title does.
    m_grid->setRule(GridRule(grid_columns::records(), WidthTable::constant(16),
                             WidthTable::constant(100), kCardInset));
    // Cards are built once by makeCard and refilled for each index they show; the cached store is
    // dereferenced here for its currency.
    m_grid->setCardWidgets([this](QWidget *parent) { return makeCard(parent); },
                           [this](QWidget *card, const QModelIndex &index) {
                               const StoreProvider &stores = m_providers.storeProvider();
                               static_cast<InvoiceItem *>(card)->setInvoice(
                                   m_model->record(index),
                                   stores.fetchCacheStore()->currency.value_or(QString()),
                                   m_providers.themeProvider().getTheme());
                           });
    auto *more = new MyCircularProgressIndicator;
    more->setObjectName(QStringLiteral("moreInvoices"));
    more->setFixedSize(24, 24);
    m_grid->setEndCell(more);
    m_grid->setModel(m_model);

    m_body->addWidget(m_ring);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_grid);
    layout->addWidget(m_body, 1);

    // Each change in rows, loading or end reruns updateBody, so the body page always follows the
    // model.
    connect(m_model, &RecordListModelBase::loadingChanged, this, &InvoiceScreen::updateBody);
    connect(m_model, &QAbstractItemModel::modelReset, this, &InvoiceScreen::updateBody);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &InvoiceScreen::updateBody);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &InvoiceScreen::updateBody);
    connect(m_model, &RecordListModelBase::endReached, this, &InvoiceScreen::updateBody);
    watch(m_providers.themeProvider());
    refresh();
    // The first page is requested as soon as the screen is built.
    m_model->fetchMore({});
}

QWidget *InvoiceScreen::makeCard(QWidget *parent)
{
    auto *item = new InvoiceItem(parent);
    // The detail route gets both the invoice number and the shared record itself, so changes made
    // there show in this list.
    item->setAskDelete([this](InvoicePtr invoice) { return askDelete(std::move(invoice)); });
    connect(item, &InvoiceItem::tapped, this, [this](InvoicePtr invoice) {
        const QString number = invoice->genInvoiceID.value_or(QString());
        m_changeRoute(QStringLiteral("/invoice_detail"),
                      {{QStringLiteral("genInvoiceID"), number},
                       {QStringLiteral("invoice"), QVariant::fromValue(invoice)}});
    });
    return item;
}

QCoro::Task<InvoiceListModel::Records> InvoiceScreen::readPage(int offset)
{
    InvoiceProvider &invoices = m_providers.invoiceProvider();
    const QString storeID =
        m_providers.storeProvider().fetchCacheStore()->storeID.value_or(QString());
    // The provider answers with every invoice it holds; the grid takes the
    // ones after what it shows.
    const InvoiceList all = co_await invoices.fetchByLimit(storeID, offset);
    // With 25 invoices held, offset 20 yields the last 5 and offset 30 is clamped to 25, yielding
    // an empty page.
    co_return all.mid(std::min<qsizetype>(offset, all.size()));
}

void InvoiceScreen::refresh()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    m_titleBar->applyTheme(theme);
    const QColor text = theme_style::pageTextColor(theme);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(theme_style::css(text)));
    controls::setSearchToggle(m_searchButton, m_isSearching);
    // The cards stand out from the page they lie on (a view fills with Base).
    QPalette ground = m_grid->palette();
    ground.setColor(QPalette::Base, theme_style::pageColor(theme));
    m_grid->setPalette(ground);
    m_grid->viewport()->update();
    // Cards not yet given an invoice are skipped; the others are redrawn in the new theme with the
    // current currency.
    for (QWidget *card : m_grid->cards()) {
        auto *item = static_cast<InvoiceItem *>(card);
        if (item->invoice())
            item->setInvoice(
                item->invoice(),
                m_providers.storeProvider().fetchCacheStore()->currency.value_or(QString()), theme);
    }
    updateTitleBar();
    updateBody();
}

void InvoiceScreen::updateBody()
{
    // The empty label shows only once paging has ended with no rows and nothing is loading; before
    // that, the ring stays up.
    if (m_model->rowCount() > 0)
        m_body->setCurrentWidget(m_grid);
    else if (m_model->atEnd() && !m_model->isLoading())
        m_body->setCurrentWidget(m_empty);
    else
        m_body->setCurrentWidget(m_ring);
}

void InvoiceScreen::updateTitleBar()
{
    // Below the side bar's minimum width the back button shows, and while searching the title text
    // gives its room to the search field.
    const bool narrow = window()->width() < Constants::kSideBarMinWidth;
    m_titleBar->backButton()->setVisible(narrow);
    m_titleBar->titleLabel()->setText(m_isSearching && narrow ? QString()
                                                              : QStringLiteral("Invoice"));
    m_search->setVisible(m_isSearching);
    fitSearchField(m_search, narrow);
}

void InvoiceScreen::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    updateTitleBar();
}

void InvoiceScreen::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    updateTitleBar();
}

void InvoiceScreen::toggleSearch()
{
    m_isSearching = !m_isSearching;
    if (m_isSearching) {
        // Whether paging had ended is saved before search results replace the rows, so
        // showLoadedInvoices can restore it.
        m_listAtEnd = m_model->atEnd();
        m_search->clear();
    } else {
        showLoadedInvoices();
    }
    refresh();
    // Once shown: a field given the focus while hidden does not take the
    // keys in a scaled page, and what is typed next would be lost.
    if (m_isSearching)
        m_search->setFocus();
}

void InvoiceScreen::showLoadedInvoices()
{
    ++m_searchRound; // a search still on its way is not shown any more
    const InvoiceList cached = m_providers.invoiceProvider().invoices();
    // Paging goes on after the loaded invoices unless it had ended: their
    // number says nothing, as sales recorded since are among them.
    m_model->setRecords(cached, m_listAtEnd);
    // An empty cache means nothing was loaded yet, so paging starts over from the first page.
    if (cached.isEmpty())
        m_model->fetchMore({});
}

void InvoiceScreen::onSearchText(const QString &text)
{
    if (!m_isSearching || text.size() < kMinSearchLength)
        return;
    runSearch(text);
}

QCoro::Task<> InvoiceScreen::runSearch(QString text)
{
    // Each search takes a new round. If "INV" and then "INV1" start rounds 5 and 6 and round 5
    // answers last, the check below drops its result.
    const quint64 round = ++m_searchRound;
    InvoiceProvider &invoices = m_providers.invoiceProvider();
    const QString storeID =
        m_providers.storeProvider().fetchCacheStore()->storeID.value_or(QString());
    const auto send = [&invoices, storeID, text] { return invoices.search(storeID, text); };
    auto request = guardedRequest("searching invoices", send);
    const std::optional<InvoiceList> found = co_await request;
    if (!found || round != m_searchRound)
        co_return; // closed, failed, or a later search or the loaded list replaced it
    // Search results are marked as the end, so the grid pages nothing after them.
    m_model->setRecords(*found, true);
}

QCoro::Task<> InvoiceScreen::askDelete(InvoicePtr invoice)
{
    // The screen may be destroyed while the permission check is awaited; self tells whether it is
    // still there afterwards.
    QPointer<InvoiceScreen> self(this);
    Providers &providers = m_providers;
    const std::shared_ptr<StoreSchema> store = providers.storeProvider().fetchCacheStore();
    const bool allowed =
        co_await PermissionHelper::hasPermission(providers, store, PermissionHelper::kInvoice);
    if (!self)
        co_return;
    if (!allowed) {
        showMessage(QStringLiteral("You do not have permission to delete invoice"), false);
        co_return;
    }
    auto *dialog = new InvoiceDeleteDialog(this, providers.themeProvider().getTheme(), *invoice);
    // Deletion starts only when the dialog is accepted; the shared pointer keeps the invoice alive
    // even if its card is reused.
    connect(dialog, &QDialog::accepted, this, [this, invoice] { delete_(invoice); });
    dialog->open();
}

QCoro::Task<> InvoiceScreen::delete_(InvoicePtr invoice)
{
    QPointer<InvoiceScreen> self(this);
    Providers &providers = m_providers;
    const std::shared_ptr<StoreSchema> store = providers.storeProvider().fetchCacheStore();
    // The pause comes before the progress dialog opens and is followed by a check that the screen
    // still exists.
    co_await delay::pause(kDeletePause);
    if (!self)
        co_return;
    loading_dialog::Handle progress = loading_dialog::showMDialog(
        this, providers.themeProvider(), QStringLiteral("deleting invoice..."));
    // The record carries the current store's ID into the provider's deletion.
    invoice->storeID = store->storeID;
    bool deleted = false;
    // A thrown exception counts as a failed deletion: it is logged and reported like a false
    // result.
    try {
        InvoiceProvider &invoices = providers.invoiceProvider();
        ProductProvider &products = providers.productProvider();
        auto deletion = invoices.delete_(invoice, products);
        deleted = co_await deletion;
    } catch (const std::exception &e) {
        qWarning("Deleting an invoice failed: %s", e.what());
    }
    progress.close();
    // The provider's cache and the customer list are updated even when the screen has gone
    // meanwhile.
    InvoiceList &cached = providers.invoiceProvider().invoices();
    // A search result is a record of its own: the cached one goes by its identifier.
    const QString id = invoiceID(*invoice);
    if (deleted) {
        cached.removeIf([&id](const InvoicePtr &held) { return invoiceID(*held) == id; });
        // The customer screens read the changed totals again.
        providers.customerProvider().clearCustomers();
    }
    if (!self)
        co_return;
    if (!deleted) {
        showMessage(QStringLiteral("Invoice could not be deleted"), false);
        co_return;
    }
    // Gone from the loaded invoices and from search results alike.
    m_model->remove(id);
}
