/*
 * Lists the employees of the cached store as a grid of swipe-to-delete cards, each holding an
 * EmployeeItem bound from the list model. A stacked body shows the progress ring until load
 * succeeds, then either the empty text or the grid. Add, edit, permission and delete each await
 * allowed(), which reads the session's rights again before asking PermissionHelper, and then
 * either change route or show a refusal. Network photos are downloaded once per address into
 * m_photos; m_downloading stops a second card from starting the same download. When a photo
 * arrives, every card showing that address is updated.
 */
#include "views/employees/screen/employee_screen.h"

#include "app/home.h"
#include "constants/theme_style.h"
#include "controllers/employee_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "helper/permission_helper.h"
#include "helper/session_rights.h"
#include "helper/upright_image.h"
#include "views/components/record_grid_view.h"
#include "views/employees/item/employee_item.h"
#include "views/employees/screen/employee_rights.h"
#include "widget/app_icons.h"
#include "widget/asset_image.h"
#include "widget/confirm_dialog.h"
#include "widget/controls.h"
#include "widget/loading_dialog.h"
#include "widget/my_circular_progress_indicator.h"
#include "widget/swipe_to_delete_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Action = PermissionHelper::Action;
const QString kEmployee = PermissionHelper::kEmployee;
constexpr int kGridMargin = 10;

// A record without an identifier is keyed by the empty string.
QString idOf(const EmployeeSchema &e)
{
    return e.employeeID.value_or(QString());
}

EmployeeItem *itemOf(QWidget *card)
{
    // Returns null for any card that is not a SwipeToDeleteCard or holds no EmployeeItem, so
    // callers must check.
    auto *swipe = qobject_cast<SwipeToDeleteCard *>(card);
    return swipe ? qobject_cast<EmployeeItem *>(swipe->content()) : nullptr;
}

QImage placeholder()
{
    // Loaded once and shared by every card without a photo.
    static const QImage image =
        asset_image::load(QStringLiteral(":/assets/images/placeholder.jpg"), "jpg");
    return image;
}

QImage fromBase64(const QString &text)
{
    return upright_image::decode(QByteArray::fromBase64(text.toLatin1()));
}

} // namespace

EmployeeScreen::EmployeeScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
    , m_model(new Model(&idOf, this))
    , m_back(new QToolButton(this))
    , m_title(new QLabel(QStringLiteral("Employees"), this))
    , m_add(new QToolButton(this))
    , m_body(new QStackedWidget(this))
    , m_empty(new QLabel(QStringLiteral("Empty employee list"), this))
    , m_grid(new RecordGridView(this))
{
    setObjectName(QStringLiteral("employeeScreen"));
    setAutoFillBackground(true);
    // The model uses each record's name as its text.
    m_model->setTextOf([](const EmployeeSchema &e) { return e.employeeName.value_or(QString()); });

    m_back->setObjectName(QStringLiteral("backButton"));
    controls::setIconKind(m_back, QIcon(), QStringLiteral("Back"));
    m_title->setObjectName(QStringLiteral("screenTitle"));
    m_title->setTextFormat(Qt::PlainText);
    controls::setScreenTitle(m_title);
    m_add->setObjectName(QStringLiteral("addButton"));
    controls::setAction(m_add, controls::Action::Add);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 16, 0);
    bar->addWidget(m_back);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_add);

    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    theme_style::setFont(m_empty, 22);
    m_grid->setObjectName(QStringLiteral("employeeGrid"));
    m_grid->setAccessibleName(QStringLiteral("Employees"));
    m_grid->setRule(GridRule(grid_columns::records(), WidthTable::constant(10),
                             WidthTable::constant(kCardHeight), kGridMargin));
    m_grid->setCardWidgets(
        [this](QWidget *parent) { return makeCard(parent); },
        [this](QWidget *card, const QModelIndex &index) { bindCard(card, index); });
    m_grid->setModel(m_model);
    auto *ring = new MyCircularProgressIndicator(this);
    ring->setObjectName(QStringLiteral("progressRing"));
    // The ring is the first page, so it shows until load switches to another.
    m_body->addWidget(ring);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The grid's margin stands above the first card too.
    layout->setSpacing(controls::kTitleGap - kGridMargin);
    layout->addLayout(bar);
    layout->addWidget(m_body, 1);

    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_changeRoute)
            m_changeRoute(QStringLiteral("/"), {});
    });
    connect(m_add, &QToolButton::clicked, this, [this] { fireAndForget(add(), "add employee"); });

    watch(providers.themeProvider());
    watch(providers.storeProvider());
    applyTheme();
    refresh();
    fireAndForget(session_rights::readAgain(providers), "reading the rights again");
}

void EmployeeScreen::refresh()
{
    applyTheme();
    // Every refresh fetches the list again, not only when the cache is empty.
    fireAndForget(load(), "employee list");
}

QCoro::Task<> EmployeeScreen::load()
{
    QPointer<EmployeeScreen> self(this);
    Providers &providers = m_providers;
    const QString storeID =
        providers.storeProvider().fetchCacheStore()->storeID.value_or(QString());
    EmployeeProvider::Sellers list;
    try {
        auto pending = providers.employeeProvider().fetchSellers(storeID);
        list = co_await pending;
    } catch (const std::exception &e) {
        qWarning().noquote() << "The employee list could not be read:" << e.what();
        co_return; // the progress ring stays
    }
    if (!self)
        co_return;
    m_loaded = true;
    m_model->setRecords(list, true);
    // An empty list shows the text instead of an empty grid.
    m_body->setCurrentWidget(list.isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);
}

QCoro::Task<bool> EmployeeScreen::allowed()
{
    Providers &providers = m_providers;
    const std::shared_ptr<StoreSchema> store = providers.storeProvider().fetchCacheStore();
    // A right revoked since the list was loaded must not act here.
    auto reading = session_rights::readAgain(providers);
    co_await reading;
    auto pending = PermissionHelper::hasPermission(providers, store, kEmployee);
    co_return co_await pending;
}

QCoro::Task<> EmployeeScreen::add()
{
    QPointer<EmployeeScreen> self(this);
    const bool granted = co_await allowed();
    // A screen that was destroyed, or is no longer open, by the time the rights are read does
    // nothing.
    if (!self || !isOpen())
        co_return;
    if (granted)
        m_changeRoute(QStringLiteral("/employee_edit_screen"), {});
    else
        showMessage(PermissionHelper::refusalText(Action::Add, kEmployee), false);
}

QCoro::Task<> EmployeeScreen::edit(QString employeeID)
{
    QPointer<EmployeeScreen> self(this);
    const bool granted = co_await allowed();
    if (!self || !isOpen())
        co_return;
    // One's own record may be edited without the permission.
    if (granted || employeeID == employee_rights::signedInID(m_providers))
        m_changeRoute(QStringLiteral("/employee_edit_screen"),
                      {{QStringLiteral("employeeID"), employeeID}});
    else
        showMessage(PermissionHelper::refusalText(Action::Edit, kEmployee), false);
}

QCoro::Task<> EmployeeScreen::changePermission(QString employeeID)
{
    QPointer<EmployeeScreen> self(this);
    const bool granted = co_await allowed();
    if (!self || !isOpen())
        co_return;
    // Nobody changes their own flags, whatever they hold.
    const bool own = !employee_rights::isOwner(m_providers) &&
                     employeeID == employee_rights::signedInID(m_providers);
    // The owner is exempt from the own-record test. For example, an employee holding the right may
    // open a colleague's flags but gets the refusal for their own.
    if (granted && !own)
        m_changeRoute(QStringLiteral("/employee_permission_screen"),
                      {{QStringLiteral("employeeID"), employeeID}});
    else
        showMessage(PermissionHelper::refusalText(Action::ChangePermission, kEmployee), false);
}

QCoro::Task<bool> EmployeeScreen::askDelete(QPointer<SwipeToDeleteCard> card)
{
    QPointer<EmployeeScreen> self(this);
    // A card that is gone, or has no bound employee, is turned down before any rights check.
    EmployeeItem *item = card ? itemOf(card) : nullptr;
    const std::shared_ptr<EmployeeSchema> employee = item ? item->employee() : nullptr;
    if (!employee)
        co_return false;
    const bool granted = co_await allowed();
    if (!self || !isOpen())
        co_return false;
    if (!granted) {
        showMessage(PermissionHelper::refusalText(Action::Delete, kEmployee), false);
        co_return false;
    }
    // The right to delete is not enough. If the target holds a right the signed-in employee lacks,
    // the refusal for changing permission is shown instead.
    if (!employee_rights::mayManage(m_providers, *employee)) {
        showMessage(PermissionHelper::refusalText(Action::ChangePermission, kEmployee), false);
        co_return false;
    }
    const QString title =
        QStringLiteral("Delete %1?").arg(employee->employeeName.value_or(QString()));
    auto pending = confirm_dialog::ask(this, m_providers.themeProvider(), title);
    const bool yes = co_await pending;
    // A "no", or a screen destroyed while asking, ends with the card sliding back.
    if (!self || !yes)
        co_return false;
    fireAndForget(delete_(employee), "deleting an employee");
    // The card slides back; the list removes it once the delete went through.
    co_return false;
}

QCoro::Task<> EmployeeScreen::delete_(std::shared_ptr<EmployeeSchema> employee)
{
    QPointer<EmployeeScreen> self(this);
    // Waits 200 ms before showing the progress dialog, then checks again that the screen still
    // exists and is open.
    auto pending = delay::pause(std::chrono::milliseconds(200));
    co_await pending;
    if (!self || !isOpen())
        co_return;
    loading_dialog::Handle progress = loading_dialog::showMDialog(
        this, m_providers.themeProvider(), QStringLiteral("deleting employee..."));
    EmployeeProvider &employees = m_providers.employeeProvider();
    const QString storeID = employee->storeID.value_or(QString());
    const QString employeeID = idOf(*employee);
    // The provider is captured by reference and the identifiers by value; the identifiers are read
    // before the request starts.
    const auto send = [&employees, storeID, employeeID] {
        return employees.delete_(storeID, employeeID);
    };
    auto request = guardedRequest("deleting an employee", send);
    const std::optional<record_access::DeleteOutcome> outcome = co_await request;
    progress.close();
    if (!outcome)
        co_return;
    // Only a refusal with nothing removed counts as a failure; for example, accepted false with
    // removed 1 still removes the card.
    if (!outcome->accepted && outcome->removed <= 0) {
        showMessage(QStringLiteral("An error occured while deleting employee"), false);
        co_return;
    }
    // The cache and the model both drop every entry with that identifier.
    employees.sellers.removeIf(
        [&employeeID](const auto &e) { return e && idOf(*e) == employeeID; });
    m_model->remove(employeeID);
    if (m_model->rowCount() == 0)
        refresh(); // the cache is empty: the list loads anew
}

QWidget *EmployeeScreen::makeCard(QWidget *parent)
{
    auto *card = new SwipeToDeleteCard(parent);
    auto *item = new EmployeeItem(m_providers.themeProvider());
    card->setContent(item);
    card->setRevealColor(m_providers.themeProvider().getTheme().errorColor);
    QPointer<SwipeToDeleteCard> guard(card);
    // The guard lets askDelete notice a card that was destroyed before the swipe's confirm runs.
    card->setConfirm([this, guard] { return askDelete(guard); });
    connect(item, &EmployeeItem::editRequested, this,
            [this](const QString &id) { fireAndForget(edit(id), "edit employee"); });
    connect(item, &EmployeeItem::permissionRequested, this, [this](const QString &id) {
        fireAndForget(changePermission(id), "employee permission");
    });
    return card;
}

void EmployeeScreen::bindCard(QWidget *card, const QModelIndex &index)
{
    // Cards are reused, so each bind sets the object name, employee, theme and photo afresh.
    EmployeeItem *item = itemOf(card);
    const std::shared_ptr<EmployeeSchema> employee = m_model->record(index);
    if (!item || !employee)
        return;
    card->setObjectName(QStringLiteral("employeeCard_") + idOf(*employee));
    card->setAccessibleName(employee->employeeName.value_or(QString()));
    item->setEmployee(employee);
    item->applyTheme();
    showPhoto(card, *employee);
}

void EmployeeScreen::showPhoto(QWidget *card, const EmployeeSchema &employee)
{
    EmployeeItem *item = itemOf(card);
    const QString image = employee.profileImage.value_or(QString());
    // photoOf picks the source. The placeholder covers both the Placeholder case and a network
    // photo that has not been downloaded yet.
    switch (EmployeeItem::photoOf(employee)) {
    case EmployeeItem::Photo::Placeholder:
        item->setPhoto(placeholder());
        break;
    case EmployeeItem::Photo::Base64:
        item->setPhoto(fromBase64(image));
        break;
    case EmployeeItem::Photo::Network:
        // Each address is downloaded once; cards show it when it comes.
        item->setPhoto(m_photos.value(image, placeholder()));
        if (!m_photos.contains(image) && !m_downloading.contains(image)) {
            m_downloading.insert(image);
            fireAndForget(downloadPhoto(image), "employee photo");
        }
        break;
    }
}

QCoro::Task<> EmployeeScreen::downloadPhoto(QString url)
{
    QPointer<EmployeeScreen> self(this);
    auto pending = func_helper::urlImageToByte(url);
    const QByteArray bytes = co_await pending;
    if (!self)
        co_return;
    // Whatever arrives is cached under the address, empty bytes included.
    m_photos.insert(url, upright_image::decode(bytes));
    // Every card currently holding an employee with this address gets the image, including cards
    // bound while the download ran.
    for (QWidget *card : m_grid->cards()) {
        EmployeeItem *item = itemOf(card);
        if (item && item->employee() && item->employee()->profileImage == url)
            item->setPhoto(m_photos.value(url));
    }
}

void EmployeeScreen::applyTheme()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    theme_style::setBackground(this, theme_style::pageColor(theme));
    const QColor text = theme_style::pageTextColor(theme);
    // Dark themes use iconColor and light ones primaryIconColor.
    const QColor icon = theme.dark ? theme.iconColor : theme.primaryIconColor;
    for (QLabel *label : {m_title, m_empty})
        label->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    m_back->setIcon(app_icons::icon(app_icons::Role::ArrowBack, icon));
    m_grid->viewport()->setAutoFillBackground(false);
    // Cards already built are restyled here, since a card otherwise takes the theme only when it
    // is bound.
    for (QWidget *card : m_grid->cards()) {
        if (EmployeeItem *item = itemOf(card))
            item->applyTheme();
        if (auto *swipe = qobject_cast<SwipeToDeleteCard *>(card))
            swipe->setRevealColor(theme.errorColor);
    }
}

void EmployeeScreen::updateBackArrow()
{
    // The width the page is laid out at, as the home page's side bar follows
    // it: a window of 800 to 1199 pixels is laid out at 800, without the bar.
    m_back->setVisible(window()->width() < Home::kSideBarMinWidth);
}

void EmployeeScreen::resizeEvent(QResizeEvent *event)
{
    // The window width decides the arrow, so it is checked again after each resize and show.
    Screen::resizeEvent(event);
    updateBackArrow();
}

void EmployeeScreen::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    updateBackArrow();
}
