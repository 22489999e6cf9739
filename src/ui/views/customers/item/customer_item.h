#pragma once

#include "controllers/customer_provider.h"

#include <QList>
#include <QString>
#include <QWidget>

class ContactCardHeader;
class ContactLine;
class Chip;
class QLabel;
class QPushButton;
struct ThemeData;

// The face of one customer tile: name and "Edit", the address, the mobile
// number with the total spent, the e-mail address with the debt. Names and
// contact data come from customers (web-shop customers type them) and are
// shown as plain text.
class CustomerItem : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerItem(QWidget *parent = nullptr);

    // Shows the record with money in the store's currency.
    void setCustomer(CustomerPtr customer, const QString &currency);
    CustomerPtr customer() const { return m_customer; }
    void applyTheme(const ThemeData &theme);
    // The height of a card with every line filled: the grid's cells take it,
    // so that no blank stands under a card.
    static int cardHeight();

    QPushButton *editButton() const;
    QString spentText() const;
    QString debtText() const;

signals:
    void editRequested(CustomerPtr customer);

private:
    CustomerPtr m_customer;
    ContactCardHeader *m_header;
    QLabel *m_address;
    QLabel *m_mobile;
    QLabel *m_email;
    Chip *m_spent;
    Chip *m_debt;
    QList<ContactLine *> m_lines;
};
