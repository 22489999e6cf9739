#pragma once

#include "controllers/customer_provider.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class MyCircularProgressIndicator;
class QComboBox;
class ThemeProvider;

// The drop-down of the store's customers in the sale's final check. Its
// closed face always reads the label; each entry shows a customer's name and
// carries the customer's identifier, so of two namesakes the one picked is
// the one handed on.
class CustomerPicker : public QWidget
{
    Q_OBJECT
public:
    CustomerPicker(CustomerProvider &customers, const ThemeProvider &theme, QString storeID,
                   QString label, std::function<void(const QString &customerID)> onChanged,
                   QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const;
    QComboBox *dropDown() const { return m_dropDown; }
    bool isLoaded() const { return m_loaded; }
    // The customers listed, in list order.
    const CustomerList &customers() const { return m_customers; }

signals:
    // The list has arrived and the drop-down shows.
    void loaded();

private:
    QCoro::Task<> load(QString storeID);

    CustomerProvider &m_customerProvider;
    std::function<void(const QString &)> m_onChanged;
    MyCircularProgressIndicator *m_ring;
    QComboBox *m_dropDown;
    CustomerList m_customers;
    bool m_loaded = false;
};
