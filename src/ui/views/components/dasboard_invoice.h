#pragma once

#include "helper/change_route.h"

#include <QFrame>

class Providers;
class QGridLayout;

// The dashboard's table of a few invoices: all when fewer than 5, else the
// first 3; "View all" opens the invoice list. A progress ring until the
// invoices arrive; nothing at all when there is none. From 801 logical
// pixels on it adds the invoice number and date columns.
class DashboardInvoice : public QFrame
{
    Q_OBJECT
public:
    DashboardInvoice(Providers &providers, ChangeRoute changeRoute, bool wide,
                     QWidget *parent = nullptr);

    // Rows shown of a list of `count` invoices.
    static int shownCount(qsizetype count) { return count < 5 ? int(count) : 3; }

private:
    Providers &m_providers;
    ChangeRoute m_changeRoute;
    bool m_wide;
};

// A dashboard table: a header row with a bottom rule and body rows.
namespace dashboard_table {
QGridLayout *make(QWidget *owner, const QStringList &headers, const QList<int> &centred,
                  const QColor &text);
// A rule under row `row` (counted from the header, 0) across the table.
void addRule(QGridLayout *grid, int row);
} // namespace dashboard_table
