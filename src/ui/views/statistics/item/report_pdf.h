#pragma once

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <optional>

class QPagedPaintDevice;

namespace statistics {

// One row of a printed report: three equal cells.
struct PdfLine
{
    QStringList cells;
};

// A report as printed: the title block, the header line (once, at the top of
// the table), the lines, the total line and an optional closing line. Every
// text is drawn as plain text, never read as markup.
struct ReportDocument
{
    QString title; // the store name and the report's name
    QString address;
    QString mobile;
    QString range; // "From … to …"
    QStringList header;
    QList<PdfLine> lines;
    PdfLine total;
    bool totalRules = false; // rules above the total's amounts
    std::optional<PdfLine> closing;
};

// US Letter, portrait, 30-point margins.
QPageLayout letterLayout();
// Draws the document page after page on the device (a PDF writer or a printer).
void paint(const ReportDocument &document, QPagedPaintDevice &device);
// A new PDF of the document, as bytes.
QByteArray writePdf(const ReportDocument &document);
// The document on a printer, on the same pages whatever the dialog suggested.
void printTo(const ReportDocument &document, QPagedPaintDevice &printer);
// The file of that name in the documents folder; empty when there is none.
QString pdfPath(const QString &fileName);

} // namespace statistics
