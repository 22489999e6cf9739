#pragma once

#include "controllers/purchase_provider.h"
#include "controllers/supplier_provider.h"
#include "views/components/list_screen.h"
#include "views/components/record_list_model.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class PurchaseItem;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RecordGridView;
struct StoreSchema;

// The stock history: the store's purchases, newest pages of 100 loaded as
// the user scrolls, with a search by invoice number, "Add" for a new
// purchase, a tap for a purchase's detail and a swipe that deletes a
// purchase and gives its stock back. "Add" and the swipe ask for the
// "Purchase" permission.
class PurchaseScreen : public ListScreen
{
    Q_OBJECT
public:
    using Model = RecordListModel<PurchaseProductSchema>;

    // The pause between "YES" and the deletion.
    static constexpr std::chrono::milliseconds kDeletePause{200};

    PurchaseScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
    ~PurchaseScreen() override;

    Model *model() const { return m_model; }
    RecordGridView *grid() const { return m_grid; }
    bool isSearching() const { return m_searching; }
    // The supplier name a card shows for the header: absent while the store
    // has no suppliers, "Supplier deleted" for one that is not among them.
    std::optional<QString> supplierName(const PurchaseProductSchema &header) const;

    // Asks for the page after the loaded rows (the end of the list).
    void getPurchases();

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> loadFirstPage();
    QCoro::Task<Model::Records> loadPage(int offset);
    QCoro::Task<> runSearch(QString text, quint64 serial);
    QCoro::Task<> add();
    QCoro::Task<bool> confirmDelete(PurchasePtr header);
    QCoro::Task<> deletePurchase(PurchasePtr header);

    void toggleSearch();
    void showRecords(const PurchaseList &records, bool paging);
    void updateBody();
    void openDetail(const PurchasePtr &header);
    void applyTheme() override;
    QWidget *makeCard(QWidget *parent);
    void bindCard(QWidget *card, const QModelIndex &index);
    QString currency() const;

    PurchaseProvider &m_purchases;
    std::shared_ptr<StoreSchema> m_store;
    SupplierList m_suppliers;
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
