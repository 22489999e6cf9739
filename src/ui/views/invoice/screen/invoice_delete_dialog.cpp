#include "views/invoice/screen/invoice_delete_dialog.h"

#include "schema/invoice_schema.h"

#include <QLabel>
#include <QPushButton>

InvoiceDeleteDialog::InvoiceDeleteDialog(QWidget *parent, const ThemeData &theme,
                                         const InvoiceSchema &invoice)
    : DialogFrame(parent, theme,
                  QStringLiteral("Delete %1?").arg(invoice.genInvoiceID.value_or(QString())))
{
    setObjectName(QStringLiteral("deleteInvoiceDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    titleLabel()->setObjectName(QStringLiteral("deleteInvoiceTitle"));
    addText(QStringLiteral("This will reverse product quantity available in store "
                           "and customer recorded purchase"),
            QStringLiteral("deleteInvoiceText"), Tone::Muted);
    QPushButton *no =
        addButton(ButtonKind::Secondary, QStringLiteral("NO"), QStringLiteral("noButton"));
    QPushButton *yes =
        addButton(ButtonKind::Destructive, QStringLiteral("YES"), QStringLiteral("yesButton"));
    no->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
}
