#pragma once

#include <QStringList>
#include <QWidget>

struct ThemeData;

namespace statistics {

// The table's heading: three equal centred cells on a light grey band
// ("Account Title", "Debit", "Credit" unless a report names its own).
class HeaderRow : public QWidget
{
    Q_OBJECT
public:
    explicit HeaderRow(QWidget *parent = nullptr);
    HeaderRow(const QStringList &texts, QWidget *parent = nullptr);

    static QStringList defaultTexts();
    QStringList texts() const;
    void applyTheme(const ThemeData &theme);
};

} // namespace statistics
