#pragma once

#include "models/invoice_model.h"
#include "views/components/record_list_model.h"
#include "views/components/screen.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class RecordGridView;
class TitleBar;

using InvoiceListModel = RecordListModel<InvoiceSchema>;

// The store's sales invoices ("/invoice"): a grid of tiles that reads
// further pages of 100 as it is scrolled to its end, a search by invoice
// number, a tap that opens the invoice and a swipe that deletes it.
class InvoiceScreen : public Screen
{
    Q_OBJECT
public:
    // The grid's inset around its cards.
    static constexpr int kCardInset = 16;

    InvoiceScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    InvoiceListModel *model() const { return m_model; }
    RecordGridView *grid() const { return m_grid; }
    bool isSearching() const { return m_isSearching; }

    // The deletion after a confirmed swipe: a pause, the progress dialog,
    // the deletion, and the tile gone when it went through.
    QCoro::Task<> delete_(InvoicePtr invoice);

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<InvoiceListModel::Records> readPage(int offset);
    QCoro::Task<> runSearch(QString text);
    QCoro::Task<> askDelete(InvoicePtr invoice);
    void toggleSearch();
    void onSearchText(const QString &text);
    void showLoadedInvoices();
    void updateBody();
    void updateTitleBar();
    QWidget *makeCard(QWidget *parent);

    TitleBar *m_titleBar;
    QLineEdit *m_search;
    QToolButton *m_searchButton;
    QStackedWidget *m_body;
    QWidget *m_ring;
    QLabel *m_empty;
    RecordGridView *m_grid;
    InvoiceListModel *m_model;
    bool m_isSearching = false;
    bool m_listAtEnd = false;  // the loaded list's end, kept while the search shows
    quint64 m_searchRound = 0; // the latest search; older answers are dropped
};
