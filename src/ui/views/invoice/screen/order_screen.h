#pragma once

#include "controllers/order_provider.h"
#include "views/components/record_list_model.h"
#include "views/components/screen.h"

#include <QCoro/QCoroTask>

class QLabel;
class QStackedWidget;
class TitleBar;
class MyCircularProgressIndicator;
class RecordGridView;

// "Customer Orders": the web shop's orders as the service lists them, read
// anew each time the list is shown, one card per order. While the list is
// on its way a progress ring shows; after a failed read, what failed. The
// back arrow to "/" stands at every width: the side bar does not list the
// orders.
class OrderScreen : public Screen
{
    Q_OBJECT
public:
    enum class State { Loading, Failed, Empty, Listed };

    OrderScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    State state() const { return m_state; }
    RecordGridView *grid() const { return m_grid; }
    const RecordListModel<InvoiceSchema> &orders() const { return *m_model; }

    // Reads the list again; only the latest read's answer shows.
    void reload();

protected:
    void refresh() override;
    void showEvent(QShowEvent *event) override;

private:
    struct Answer
    {
        OrderList orders;
        std::optional<QString> error;
    };
    static QCoro::Task<Answer> fetch(OrderProvider *orders, QString storeID);
    QCoro::Task<> load();
    // failure: the text shown in the Failed state.
    void setState(State state, const QString &failure = {});

    TitleBar *m_titleBar;
    QStackedWidget *m_body;
    MyCircularProgressIndicator *m_ring;
    QLabel *m_empty;
    RecordGridView *m_grid;
    RecordListModel<InvoiceSchema> *m_model;
    State m_state = State::Loading;
    quint64 m_generation = 0;
};
