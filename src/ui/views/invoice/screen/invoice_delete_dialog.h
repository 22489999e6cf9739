#pragma once

#include <QDialog>

struct InvoiceSchema;
struct ThemeData;

// "Delete <number>?": YES accepts, NO rejects. Opened with open(); it
// deletes itself when closed.
class InvoiceDeleteDialog : public QDialog
{
    Q_OBJECT
public:
    InvoiceDeleteDialog(QWidget *parent, const ThemeData &theme, const InvoiceSchema &invoice);
};
