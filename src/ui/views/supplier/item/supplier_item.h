#pragma once

#include "controllers/supplier_provider.h"

#include <QList>
#include <QWidget>

class ContactCardHeader;
class ContactLine;
class QLabel;
class QPushButton;
struct ThemeData;

// The face of one supplier card: the name with "Edit", then the address,
// the mobile number and the e-mail address. Everything shown was typed by
// a person and is shown as plain text.
class SupplierItem : public QWidget
{
    Q_OBJECT
public:
    explicit SupplierItem(QWidget *parent = nullptr);

    void setSupplier(SupplierPtr supplier);
    SupplierPtr supplier() const { return m_supplier; }
    void applyTheme(const ThemeData &theme);
    // The height of a card with every line filled: the grid's cells take it,
    // so that no blank stands under a card.
    static int cardHeight();

    QPushButton *editButton() const;

signals:
    void editRequested(SupplierPtr supplier);

private:
    SupplierPtr m_supplier;
    ContactCardHeader *m_header;
    QLabel *m_address;
    QLabel *m_mobile;
    QLabel *m_email;
    QList<ContactLine *> m_lines;
};
