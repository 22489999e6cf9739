#include "views/invoice/screen/invoice_delete_dialog.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "schema/invoice_schema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

InvoiceDeleteDialog::InvoiceDeleteDialog(QWidget *parent, const ThemeData &theme,
                                         const InvoiceSchema &invoice)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("deleteInvoiceDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const QString title =
        QStringLiteral("Delete %1?").arg(invoice.genInvoiceID.value_or(QString()));
    setWindowTitle(title);
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("deleteInvoiceTitle"));
    heading->setTextFormat(Qt::PlainText);
    theme_style::setFont(heading, 18, 600);
    auto *text = new QLabel(QStringLiteral("This will reverse product quantity available in store "
                                           "and customer recorded purchase"),
                            this);
    text->setObjectName(QStringLiteral("deleteInvoiceText"));
    text->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *yes = new QPushButton(QStringLiteral("YES"), this);
    yes->setObjectName(QStringLiteral("yesButton"));
    yes->setAccessibleName(QStringLiteral("YES"));
    yes->setFlat(true);
    yes->setStyleSheet(QStringLiteral("color: %1;").arg(theme_style::css(theme.errorColor)));
    auto *no = new QPushButton(QStringLiteral("NO"), this);
    no->setObjectName(QStringLiteral("noButton"));
    no->setAccessibleName(QStringLiteral("NO"));
    no->setDefault(true);
    no->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 6px 16px;")
                          .arg(theme_style::css(theme.errorColor)));
    buttons->addWidget(yes);
    buttons->addWidget(no);
    layout->addLayout(buttons);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
}
