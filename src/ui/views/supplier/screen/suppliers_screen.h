#pragma once

#include "controllers/supplier_provider.h"
#include "views/components/list_screen.h"
#include "views/components/record_list_model.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RecordGridView;
struct StoreSchema;

// The store's suppliers as a grid of cards with a search by name, "Add",
// "Edit" on each card and deletion by swiping a card towards its start.
// Every action asks for the "Supplier" permission when it is used.
class SuppliersScreen : public ListScreen
{
    Q_OBJECT
public:
    using Model = RecordListModel<SupplierSchema>;

    // The pause between "YES" and the deletion.
    static constexpr std::chrono::milliseconds kDeletePause{200};

    SuppliersScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
    ~SuppliersScreen() override;

    Model *model() const { return m_model; }
    RecordGridView *grid() const { return m_grid; }
    bool isSearching() const { return m_searching; }

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> runSearch(QString text, quint64 serial);
    QCoro::Task<> add();
    QCoro::Task<> edit(SupplierPtr supplier);
    QCoro::Task<bool> confirmDelete(SupplierPtr supplier);
    QCoro::Task<> deleteSupplier(SupplierPtr supplier);

    void toggleSearch();
    void showList(const SupplierList &records);
    void applyTheme() override;
    QWidget *makeCard(QWidget *parent);
    void bindCard(QWidget *card, const QModelIndex &index);

    SupplierProvider &m_suppliers;
    std::shared_ptr<StoreSchema> m_store;
    Model *m_model;
    QLineEdit *m_search;
    QToolButton *m_searchToggle;
    QPushButton *m_add;
    RecordGridView *m_grid;
    QLabel *m_empty;
    bool m_searching = false;
    bool m_loaded = false;
    quint64 m_searchSerial = 0;
};
