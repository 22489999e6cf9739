#pragma once

#include "views/components/grid_screen.h"
#include "views/components/record_list_model.h"

#include "schema/product_schema.h"

#include <QDateTime>

#include <functional>

// The screen of "/notification": the products that expire within the next
// 10 days or have fallen to their alert quantity. A card opens the
// product's detail screen, whose back action returns here.
class NotificationScreen : public GridScreen
{
    Q_OBJECT
public:
    NotificationScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    RecordListModel<ProductSchema> *model() const { return m_model; }

    // The device's clock; tests put another in force (nullptr: the real one).
    static void setClockForTesting(std::function<QDateTime()> now);
    // Today's local calendar date.
    static QDate today();

protected:
    void refresh() override;

private:
    QCoro::Task<> load();

    RecordListModel<ProductSchema> *m_model;
    quint64 m_build = 0;
};
