#include "views/category/screen/category_screen.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "views/category/item/category_item.h"
#include "views/components/grid_rule.h"
#include "views/components/record_grid_view.h"
#include "widget/app_icons.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/controls.h"
#include "widget/loading_dialog.h"
#include "widget/my_circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace {
const QString kArea = PermissionHelper::kCategory;
const QString kEditRoute = QStringLiteral("/category_edit_screen");
} // namespace

CategoryScreen::CategoryScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : ListScreen(providers, std::move(changeRoute), QStringLiteral("Categories"),
                 QMargins(16, 8, 16, 16), parent)
    , m_add(controls::actionButton(controls::Action::Add, this))
    , m_empty(new QLabel(QStringLiteral("Empty category list"), body()))
    , m_grid(new RecordGridView(body()))
    , m_model(new RecordListModel<CategorySchema>(
          [](const CategorySchema &c) { return c.categoryID.value_or(QString()); }, this))
{
    setObjectName(QStringLiteral("categoryScreen"));

    m_add->setObjectName(QStringLiteral("addCategoryButton"));
    connect(m_add, &QPushButton::clicked, this,
            [this] { fireAndForget(add(), "adding a category"); });
    titleBar()->addWidget(m_add);

    m_empty->setObjectName(QStringLiteral("emptyCategoryList"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    theme_style::setFont(m_empty, 22);

    GridRule rule;
    rule.columns = grid_columns::catalogue();
    rule.spacing = WidthTable::constant(16);
    rule.cellHeight = WidthTable::constant(CategoryItem::kHeight);
    m_grid->setObjectName(QStringLiteral("categoryGrid"));
    m_grid->setAccessibleName(QStringLiteral("Categories"));
    // The cards' edit and delete buttons take the focus; the grid itself
    // would be a stop that shows nothing.
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setRule(rule);
    m_grid->setModel(m_model);
    const ThemeProvider &theme = m_providers.themeProvider();
    m_grid->setCardWidgets(
        [this, &theme](QWidget *parent) -> QWidget * {
            return new CategoryItem(
                theme,
                [this](CategoryPtr c) { fireAndForget(edit(std::move(c)), "editing a category"); },
                [this](CategoryPtr c) {
                    fireAndForget(remove(std::move(c)), "deleting a category");
                },
                parent);
        },
        [this](QWidget *card, const QModelIndex &index) {
            static_cast<CategoryItem *>(card)->setCategory(m_model->record(index));
        });

    body()->addWidget(m_empty);
    body()->addWidget(m_grid);

    watch(m_providers.categoryProvider());
    // A new store (a sign-in, a reload) asks for its categories.
    connect(&m_providers.storeProvider(), &ChangeNotifier::changed, this,
            [this] { fireAndForget(load(), "loading the categories"); });
    applyTheme();
    refresh();
    fireAndForget(load(), "loading the categories");
}

QString CategoryScreen::emptyText() const
{
    return body()->currentWidget() == m_empty ? m_empty->text() : QString();
}

QCoro::Task<> CategoryScreen::load()
{
    QPointer<CategoryScreen> self(this);
    const quint64 load = ++m_loads;
    CategoryProvider &holder = m_providers.categoryProvider();
    const QString storeID =
        m_providers.storeProvider().fetchCacheStore()->storeID.value_or(QString());
    const auto send = [&holder, storeID] { return holder.fetchCategories(storeID); };
    auto request = guardedRequest("loading the categories", send);
    const auto answer = co_await request;
    if (!self || load != m_loads)
        co_return;
    // A failed load ends the ring too (its message is shown).
    m_loaded = true;
    Q_UNUSED(answer);
    refresh();
}

void CategoryScreen::refresh()
{
    if (!m_loaded) {
        body()->setCurrentWidget(ring());
        return;
    }
    // The grid shows the holder's list itself: an entry removed there leaves it.
    const CategoryRecords &categories = m_providers.categoryProvider().categories();
    if (categories != m_model->records())
        m_model->setRecords(categories, true);
    body()->setCurrentWidget(categories.isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);
}

QCoro::Task<> CategoryScreen::add()
{
    QPointer<CategoryScreen> self(this);
    QCoro::Task<bool> asking = permitted(kArea, PermissionHelper::Action::Add);
    const bool granted = co_await asking;
    if (self && granted)
        m_changeRoute(kEditRoute, {{QStringLiteral("page"), QStringLiteral("category")}});
}

QCoro::Task<> CategoryScreen::edit(CategoryPtr category)
{
    QPointer<CategoryScreen> self(this);
    QCoro::Task<bool> asking = permitted(kArea, PermissionHelper::Action::Edit);
    const bool granted = co_await asking;
    if (!self || !granted)
        co_return;
    m_changeRoute(kEditRoute,
                  {{QStringLiteral("category_id"), category->categoryID.value_or(QString())},
                   {QStringLiteral("category"), QVariant::fromValue(category)},
                   {QStringLiteral("page"), QStringLiteral("category")}});
}

QCoro::Task<> CategoryScreen::remove(CategoryPtr category)
{
    QPointer<CategoryScreen> self(this);
    QCoro::Task<bool> asking = permitted(kArea, PermissionHelper::Action::Delete);
    const bool granted = co_await asking;
    if (!self || !granted)
        co_return;
    const ThemeProvider &theme = m_providers.themeProvider();
    const QString title =
        QStringLiteral("Delete %1 Category?").arg(category->category.value_or(QString()));
    QCoro::Task<bool> confirming = ConfirmDeleteDialog::ask(this, theme, title);
    const bool confirmed = co_await confirming;
    if (!self || !confirmed)
        co_return;
    refresh();

    CategoryProvider &holder = m_providers.categoryProvider();
    const QString storeID = category->storeID.value_or(QString());
    const QString categoryID = category->categoryID.value_or(QString());
    // The progress dialog opens after the pause and closes on every path.
    loading_dialog::Handle progress;
    loading_dialog::Handle *shown = &progress;
    const auto send = [this, shown, &theme, &holder, storeID, categoryID] {
        *shown = loading_dialog::showMDialog(this, theme, QStringLiteral("deleting category..."));
        return holder.delete_(storeID, categoryID);
    };
    auto request = guardedRequest("deleting a category", send, kDeletePause);
    const auto answer = co_await request;
    progress.close();
    if (!self || !answer)
        co_return;
    if (*answer > 0) {
        holder.removeCategory(categoryID);
        refresh();
    } else {
        showMessage(QStringLiteral("Product has been added to this category"), false);
    }
}
