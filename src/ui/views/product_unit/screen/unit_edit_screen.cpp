/*
 * Builds the unit form screen and the grid of the store's units below it. UnitList fetches the
 * units through the unit provider and shows a ring until its latest load has ended. After that it
 * mirrors the provider's units into a RecordListModel, which the grid draws with reused UnitItem
 * cards. Provider notifications call refresh, and a store change calls reload. UnitEditScreen
 * fills the form from the stored unit in edit mode, checks the two text fields, and saves through
 * saveUnit under guardedRequest. The grid's edit action and the form's back action both pass on
 * the route data's "product", so the product form can be reopened on the same product.
 */
#include "views/product_unit/screen/unit_edit_screen.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "models/unit_model.h"
#include "views/components/edit_form_header.h"
#include "views/components/form_block.h"
#include "views/components/form_field.h"
#include "views/components/grid_rule.h"
#include "views/components/record_grid_view.h"
#include "views/product_unit/item/unit_item.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"
#include "widget/form_drop_down.h"
#include "widget/my_circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Route data keys: "product" travels between the product form and this form, and a non-empty
// "unit_id" puts the form in edit mode.
const QString kProduct = QStringLiteral("product");
const QString kUnitID = QStringLiteral("unit_id");
// The form's fields stand this far in from its column's edges.
constexpr int kFormInset = 24;

// An edit updates the unit, else a new one is added: the local row count or row id.
QCoro::Task<qint64> saveUnit(UnitProvider *holder, bool editing, QString storeID,
                             QString employeeID, QString unitID, QString name, QString description,
                             QString status)
{
    // The update's int count of changed rows is widened to qint64, so both branches share one
    // return type; submitForm leaves the form only when the result is above 0.
    if (editing) {
        QCoro::Task<int> updating =
            holder->update(storeID, employeeID, unitID, name, description, status);
        const int changed = co_await updating;
        co_return changed;
    }
    // In add mode the insert's row id is the result, and the same "above 0" rule decides whether
    // the form closes.
    QCoro::Task<qint64> inserting = holder->insert(storeID, employeeID, name, description, status);
    const qint64 id = co_await inserting;
    co_return id;
}

// Builds a validator that returns the message for empty text and an empty string (no error)
// otherwise; whitespace-only text passes, because only isEmpty is tested.
FormField::Validator required(const QString &message)
{
    return [message](const QString &text) { return text.isEmpty() ? message : QString(); };
}
} // namespace

// --- the unit grid ---

UnitList::UnitList(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                   QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_changeRoute(std::move(changeRoute))
    , m_routeData(std::move(routeData))
    , m_body(new QStackedWidget(this))
    , m_ring(new MyCircularProgressIndicator(m_body))
    , m_grid(new RecordGridView(m_body))
    , m_model(new RecordListModel<UnitSchema>(
          [](const UnitSchema &u) { return u.unitID.value_or(QString()); }, this))
{
    setObjectName(QStringLiteral("unitList"));
    // Each cell is UnitItem::kHeight tall, and the column count comes from
    // grid_columns::recordsThreeAt801.
    GridRule rule;
    rule.columns = grid_columns::recordsThreeAt801();
    rule.spacing = WidthTable::constant(16);
    rule.cellHeight = WidthTable::constant(UnitItem::kHeight);
    rule.rowSpacing = WidthTable::constant(0); // 16 between columns, none between rows
    m_grid->setObjectName(QStringLiteral("unitGrid"));
    m_grid->setAccessibleName(QStringLiteral("Units"));
    m_grid->setRule(rule);
    m_grid->setModel(m_model);
    const ThemeProvider &theme = m_providers.themeProvider();
    // The delete callback is a coroutine, so it gets a QPointer and checks it around its await;
    // the edit callback runs synchronously and uses this directly.
    QPointer<UnitList> self(this);
    // The first function makes a card; the second binds a reused card to the model record at its
    // index.
    m_grid->setCardWidgets(
        [this, self, &theme](QWidget *parent) -> QWidget * {
            return new UnitItem(
                theme,
                [this](UnitPtr unit) {
                    // The product being edited goes along, so the form still returns to it.
                    m_changeRoute(QStringLiteral("/unit_edit_screen"),
                                  {{kUnitID, unit->unitID.value_or(QString())},
                                   {kProduct, m_routeData.value(kProduct)}});
                },
                [self](UnitPtr unit) { return deleteUnit(self, std::move(unit)); }, parent);
        },
        [this](QWidget *card, const QModelIndex &index) {
            // Every card comes from the factory above, which only makes UnitItems.
            static_cast<UnitItem *>(card)->setUnit(m_model->record(index));
        });
    m_ring->setColor(theme.getTheme().primaryColor);
    m_body->addWidget(m_ring);
    m_body->addWidget(m_grid);
    auto *column = new QVBoxLayout(this);
    // The side margins are kInset (15), which the screen's width and margin arithmetic relies on
    // to align the cards with the form's fields.
    column->setContentsMargins(kInset, 10, kInset, 0);
    column->addWidget(m_body);
    // A provider change re-runs refresh; before the first load ends, this only keeps the ring
    // showing.
    connect(&m_providers.unitProvider(), &ChangeNotifier::changed, this, &UnitList::refresh);
    // This shows the ring; loading itself starts when the screen calls reload.
    refresh();
}

void UnitList::reload()
{
    fireAndForget(load(), "loading the units");
}

// Each call takes a new sequence number, and only the newest call may mark the list loaded.
// Example: loads 1 and 2 start, and load 1 ends after load 2 began; m_loads is then 2, so load 1
// returns without touching anything.
QCoro::Task<> UnitList::load()
{
    QPointer<UnitList> self(this);
    const quint64 load = ++m_loads;
    UnitProvider &holder = m_providers.unitProvider();
    const QString storeID =
        m_providers.storeProvider().fetchCacheStore()->storeID.value_or(QString());
    try {
        QCoro::Task<UnitRecords> loading = holder.fetchUnits(storeID);
        // The fetched records are not used here; refresh reads them from holder.units().
        co_await loading;
    } catch (const std::exception &e) {
        // The grid has no error display: the ring ends and the list stays.
        qWarning().noquote() << "loading the units failed:" << e.what();
    }
    // The list may have been destroyed during the await, so self is checked before m_loads is
    // read.
    if (!self || load != m_loads)
        co_return;
    // This is set even after a failed fetch, so the ring gives way to the grid with whatever the
    // provider holds.
    m_loaded = true;
    refresh();
}

void UnitList::refresh()
{
    if (!m_loaded) {
        m_body->setCurrentWidget(m_ring);
        return;
    }
    const UnitRecords &units = m_providers.unitProvider().units();
    // A different list replaces the model. Otherwise each unit is reported changed by its id, so
    // the cards bound to those records repaint.
    if (units != m_model->records())
        m_model->setRecords(units, true);
    else
        for (const UnitPtr &unit : units)
            m_model->recordChanged(unit->unitID.value_or(QString()));
    m_body->setCurrentWidget(m_grid);
}

// The function is static and takes a QPointer so it can check that the list still exists, both
// before starting and after the await.
QCoro::Task<> UnitList::deleteUnit(QPointer<UnitList> self, UnitPtr unit)
{
    if (!self)
        co_return;
    UnitProvider &holder = self->m_providers.unitProvider();
    const QString storeID =
        self->m_providers.storeProvider().fetchCacheStore()->storeID.value_or(QString());
    try {
        // No pause and no progress: the unit goes at once, whatever products name it.
        QCoro::Task<int> deleting = holder.delete_(storeID, unit->unitID.value_or(QString()));
        // A failure is only logged, and the reload below still runs.
        co_await deleting;
    } catch (const std::exception &e) {
        qWarning().noquote() << "deleting a unit failed:" << e.what();
    }
    // The reload happens only if the list survived the await.
    if (self)
        self->reload();
}

// --- the unit form ---

UnitEditScreen::UnitEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                               QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
    , m_unitID(m_routeData.value(kUnitID).toString())
{
    setObjectName(QStringLiteral("unitEditScreen"));
    const ThemeProvider &theme = m_providers.themeProvider();
    // The form shows the stored unit as it opens; the grid below may delete
    // it meanwhile, and the form then keeps what it shows.
    const UnitPtr unit = isEditMode() ? m_providers.unitProvider().getUnit(m_unitID) : nullptr;

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("unitForm"));
    m_header = new EditFormHeader(
        theme, isEditMode() ? QStringLiteral("Edit Unit") : QStringLiteral("Add Unit"),
        [this] { onBackPressed(); }, content);
    m_name = new FormField(QStringLiteral("Unit Name"), QStringLiteral("unitNameField"),
                           FormField::Kind::Text, content);
    // Both text fields are required; FormField::validateAll in submitForm applies these
    // validators.
    m_name->setValidator(required(QStringLiteral("Enter unit name")));
    m_description =
        new FormField(QStringLiteral("Description"), QStringLiteral("unitDescriptionField"),
                      FormField::Kind::Text, content);
    m_description->setValidator(required(QStringLiteral("Enter description number")));
    m_status = new FormDropDown(content);
    m_status->setObjectName(QStringLiteral("unitStatusPicker"));
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_status->addItems(kStatuses);
    // The stored status: saving an edit must not reactivate an inactive unit.
    const QString stored = unit ? unit->status.value_or(QString()) : QString();
    // indexOf gives -1 for an empty status (add mode) or one outside kStatuses, and qMax turns
    // that into 0, "Active". Example: a stored "Inactive" gives 1.
    m_status->setCurrentIndex(qMax(0, int(kStatuses.indexOf(stored))));
    if (unit) {
        m_name->edit()->setText(unit->unit.value_or(QString()));
        m_description->edit()->setText(unit->description.value_or(QString()));
    }
    m_save = new QPushButton(
        isEditMode() ? QStringLiteral("Update Unit") : QStringLiteral("Add Unit"), content);
    m_save->setObjectName(QStringLiteral("saveUnitButton"));
    m_save->setAccessibleName(m_save->text());
    controls::setKind(m_save, ButtonKind::Primary);
    // While a save is in flight, the button shows this label.
    setBusyButton(m_save, isEditMode() ? QStringLiteral("Updating unit...")
                                       : QStringLiteral("Adding unit..."));
    // Return in either field submits just as the button does; submitForm returns at once while a
    // save is busy, so repeats do nothing.
    for (FormField *field : {m_name, m_description})
        connect(field, &FormField::returnPressed, this,
                [this] { fireAndForget(submitForm(), "saving a unit"); });
    connect(m_save, &QPushButton::clicked, this,
            [this] { fireAndForget(submitForm(), "saving a unit"); });

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kFormInset, 0, kFormInset, 24);
    column->setSpacing(20);
    column->addWidget(m_header);
    column->addWidget(m_name);
    column->addWidget(m_description);
    column->addWidget(FormDropDown::fieldBox(QStringLiteral("Status"), m_status, content));
    column->addWidget(m_save);
    m_block = new FormBlock(FormBlock::kEditMaxWidth);
    m_block->setContent(content);

    m_list = new UnitList(m_providers, m_changeRoute, m_routeData);
    m_list->setMinimumHeight(300);

    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(m_block);
    pageLayout->addSpacing(30);
    // The units' rows reach as far as the form's fields and no further.
    m_list->setMaximumWidth(FormBlock::kEditMaxWidth - 2 * kFormInset + 2 * UnitList::kInset);
    auto *listRow = new QHBoxLayout;
    // Each side gets kFormInset - kInset = 24 - 15 = 9 px, so the list's edge stands 9 px in and
    // its grid 24 px in, in line with the form's fields.
    listRow->setContentsMargins(kFormInset - UnitList::kInset, 0, kFormInset - UnitList::kInset, 0);
    listRow->addStretch(0);
    listRow->addWidget(m_list, 1);
    listRow->addStretch(0);
    pageLayout->addLayout(listRow, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("unitFormScroll"));
    focus_into_view::follow(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    // A unit card reached by Tab below the fold (the scaled layout's short
    // page) scrolls into view.
    focus_into_view::follow(scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // Tab moves from the back button through the name, description and status to the save button.
    setTabOrder(m_header->backButton(), m_name->edit());
    setTabOrder(m_name->edit(), m_description->edit());
    setTabOrder(m_description->edit(), m_status);
    setTabOrder(m_status, m_save);

    // Switching store reloads the grid for the new store's units.
    connect(&m_providers.storeProvider(), &ChangeNotifier::changed, m_list, &UnitList::reload);
    m_list->reload();
}

QString UnitEditScreen::title() const
{
    return m_header->title();
}

// Returns early while a save is busy, or when any text field fails its validator.
QCoro::Task<> UnitEditScreen::submitForm()
{
    if (isBusy())
        co_return;
    if (!FormField::validateAll({m_name, m_description}))
        co_return;
    QPointer<UnitEditScreen> self(this);
    Providers &providers = m_providers;
    const auto store = providers.storeProvider().fetchCacheStore();
    const QString storeID = store->storeID.value_or(QString());
    const QString employeeID = store->employeeID.value_or(QString());
    const QString unitID = m_unitID;
    const QString name = m_name->text();
    const QString description = m_description->text();
    const QString status = m_status->currentText();
    const bool editing = isEditMode();

    UnitProvider *holder = &providers.unitProvider();
    // The request gets copies of every value, so it reads no widget and the screen need not exist
    // while it runs.
    const auto send = [holder, editing, storeID, employeeID, unitID, name, description, status] {
        return saveUnit(holder, editing, storeID, employeeID, unitID, name, description, status);
    };
    auto request = guardedRequest("saving a unit", send, kRequestPause);
    const auto written = co_await request;
    // An empty result, or a screen destroyed during the await, ends here without a message.
    if (!self || !written)
        co_return;
    // A unit deleted on this device stays deleted: nothing was saved.
    if (*written == UnitModel::kDeletedHere) {
        showMessage(QStringLiteral("This unit was deleted on this device"), false);
        co_return;
    }
    // 0 or less leaves the form as it is, enabled, without a message.
    if (*written > 0)
        onBackPressed();
}

void UnitEditScreen::onBackPressed()
{
    // The product is passed back, so the product form reopens on the one that led here.
    m_changeRoute(QStringLiteral("/product_edit_screen"),
                  {{kProduct, m_routeData.value(kProduct)}});
}
