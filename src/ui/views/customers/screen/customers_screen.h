#pragma once

#include "controllers/customer_provider.h"
#include "views/components/record_list_model.h"
#include "views/components/screen.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class CustomerItem;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RecordGridView;
class SwipeToDeleteCard;
struct StoreSchema;

// The store's customers as a grid of tiles, 100 at a time as the user
// scrolls, with a search by name, "Add", "Edit" and deletion by swiping a
// tile. "Add", "Edit" and the swipe ask for the "Customer" permission when
// tapped; customers registered through the web shop cannot be edited or
// deleted here.
class CustomersScreen : public Screen
{
    Q_OBJECT
public:
    using Model = RecordListModel<CustomerSchema>;

    // The pause between "YES" and the deletion.
    static constexpr std::chrono::milliseconds kDeletePause{200};

    CustomersScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
    ~CustomersScreen() override;

    Model *model() const { return m_model; }
    RecordGridView *grid() const { return m_grid; }
    bool isSearching() const { return m_searching; }
    // The dialog of the open delete question, if any.
    QDialog *deleteDialog() const;

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> loadFirstPage();
    QCoro::Task<Model::Records> loadPage(int offset);
    QCoro::Task<> runSearch(QString text, quint64 serial);
    QCoro::Task<> add();
    QCoro::Task<> edit(CustomerPtr customer);
    QCoro::Task<bool> confirmDelete(CustomerPtr customer);
    QCoro::Task<> deleteCustomer(CustomerPtr customer);
    // The permission and the web shop's registration, with their refusals.
    QCoro::Task<bool> mayChange(CustomerPtr customer, int action);

    void toggleSearch();
    void showRecords(const CustomerList &records);
    void updateEmptyState();
    void applyTheme();
    QWidget *makeCard(QWidget *parent);
    void bindCard(QWidget *card, const QModelIndex &index);
    QString currency() const;

    CustomerProvider &m_customers;
    std::shared_ptr<StoreSchema> m_store;
    Model *m_model;
    QToolButton *m_back;
    QLabel *m_title;
    QLineEdit *m_search;
    QToolButton *m_searchToggle;
    QPushButton *m_add;
    QStackedWidget *m_body;
    RecordGridView *m_grid;
    QLabel *m_empty;
    QWidget *m_loading;
    bool m_searching = false;
    bool m_loaded = false;
    quint64 m_searchSerial = 0;
    QPointer<QDialog> m_deleteDialog;
};
