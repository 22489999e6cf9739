#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QLabel;

namespace invoice {

// One row of the invoice table: four centred cells, 50 wide, half of the
// rest, 100 wide, the other half, so that rows stacked in a column line up.
// The printed sheet is black on white in both themes; the cells are grey 700.
class InvoiceTableRow : public QWidget
{
    Q_OBJECT
public:
    enum class Rule { None, AboveTexts, BelowAmount };

    InvoiceTableRow(const std::array<QString, 4> &texts, int pointSize, int weight,
                    Rule rule = Rule::None, QWidget *parent = nullptr);

    QString text(int cell) const;
    QLabel *cell(int cell) const { return m_cells.at(cell); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<QLabel *, 4> m_cells{};
    Rule m_rule;
};

} // namespace invoice
