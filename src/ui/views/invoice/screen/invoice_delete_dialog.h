#pragma once

#include "widget/dialog_frame.h"

struct InvoiceSchema;

// "Delete <number>?": YES accepts, NO rejects. Opened with open(); it
// deletes itself when closed.
class InvoiceDeleteDialog : public DialogFrame
{
    Q_OBJECT
public:
    InvoiceDeleteDialog(QWidget *parent, const ThemeData &theme, const InvoiceSchema &invoice);
};
