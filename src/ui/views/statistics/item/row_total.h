#pragma once

#include "helper/text_forms.h"

#include <QStringList>
#include <QWidget>

struct ThemeData;
class QLabel;

namespace statistics {

// The total line: "Total", then the debit and the credit total, each under a
// 2-pixel rule. Totals are always written in the currency format.
class TotalRow : public QWidget
{
    Q_OBJECT
public:
    TotalRow(Money debitTotal, Money creditTotal, const QString &currency,
             QWidget *parent = nullptr);

    QStringList texts() const;
    void applyTheme(const ThemeData &theme);

protected:
    // A row of the same look with its own three texts.
    TotalRow(const QStringList &texts, QWidget *parent);

private:
    QList<QLabel *> m_cells;
};

} // namespace statistics
