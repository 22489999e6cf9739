#pragma once

#include "controllers/category_provider.h"
#include "helper/permission_helper.h"
#include "views/components/list_screen.h"
#include "views/components/record_list_model.h"

#include <chrono>

class QLabel;
class QPushButton;
class RecordGridView;

// The grid of the store's categories (route "/category") with "Add" and, on
// each card, edit and delete. Each action asks the "Category" permission
// when it is tapped.
class CategoryScreen : public ListScreen
{
    Q_OBJECT
public:
    // The pause between a confirmed deletion and its request.
    static constexpr std::chrono::milliseconds kDeletePause{200};

    CategoryScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    RecordGridView *grid() const { return m_grid; }
    RecordListModel<CategorySchema> *model() const { return m_model; }
    // True while the list has not been answered yet.
    bool isLoading() const { return !m_loaded; }
    QString emptyText() const;

protected:
    void refresh() override;

private:
    QCoro::Task<> load();
    QCoro::Task<> add();
    QCoro::Task<> edit(CategoryPtr category);
    QCoro::Task<> remove(CategoryPtr category);

    QPushButton *m_add;
    QLabel *m_empty;
    RecordGridView *m_grid;
    RecordListModel<CategorySchema> *m_model;
    bool m_loaded = false;
    quint64 m_loads = 0;
};
