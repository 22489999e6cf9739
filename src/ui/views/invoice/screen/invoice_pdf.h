#pragma once

#include "schema/invoice_schema.h"
#include "schema/store_schema.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QTextDocument;
class QWidget;

// The invoice as a printed document: US Letter pages with 30-point margins,
// the store's heading, "Bill To", the lines, the totals and the footer.
// Every outside text goes in escaped.
namespace invoice_detail_screen {

struct PdfContent
{
    StoreSchema store;
    InvoiceSchema invoice;
    QImage logo; // null: no logo line
};

// The table row of one line: number, name, "x " and quantity, amount.
QString buildTableRowHead(const ProductSchema &line, int index, const QString &currency);
// The page content as a laid-out document.
std::unique_ptr<QTextDocument> buildDocument(const PdfContent &content);
// A new PDF of the content, as bytes.
QByteArray writePdf(const PdfContent &content);
// The content on any paged device (a printer).
void printTo(const PdfContent &content, QPagedPaintDevice &printer);
// Writes the file whole or not at all; false when it could not be written.
bool saveFile(const QString &path, const QByteArray &bytes);
// "invoice.pdf" in the documents folder.
QString pdfPath();

} // namespace invoice_detail_screen

// The print dialog behind an interface, so that tests stand in for it.
namespace invoice_print {

struct PrintJob
{
    QString jobName;
    QPageLayout suggestedLayout;
    std::function<void(QPagedPaintDevice &)> render;
};

class Printer
{
public:
    virtual ~Printer() = default;
    // Opens the dialog (open(), never exec()) and prints when accepted.
    virtual QCoro::Task<bool> print(QWidget *parent, PrintJob job) = 0;
};

// The system print dialog; tests put their own printer in place.
Printer &printer();
void setPrinter(std::shared_ptr<Printer> printer);

} // namespace invoice_print
