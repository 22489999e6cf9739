#include "views/invoice/screen/invoice_pdf.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/config.h"
#include "helper/modules.h"
#include "helper/money_format.h"
#include "views/invoice/item/line_totals.h"
#include "widget/controls.h"
#include "widget/dialog_answer.h"
#include "widget/host_window.h"
#include "widget/qt_dialog_theme.h"
#include "widget/theme_in_force.h"

#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFont>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>

namespace invoice_detail_screen {
namespace {

const QUrl kLogoUrl(QStringLiteral("vantro-pdf://logo"));
constexpr double kMargin = 30.0;

QString esc(const std::optional<QString> &text)
{
    return text.value_or(QString()).toHtmlEscaped();
}

// An address keeps its lines: each line break becomes one in the page.
QString escLines(const std::optional<QString> &text)
{
    QString html = esc(text);
    html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    html.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString money(const std::optional<Money> &amount, const QString &currency)
{
    return money_format::formatHeld(amount, currency).toHtmlEscaped();
}

// One table row of four cells, 50, 200, 100 and 200 points wide on the
// 552 points between the margins (as shares: HTML widths in pixels would not
// be points on the page). The last two hold a quantity or a label and an
// amount, which are never broken across lines: their columns widen instead,
// and the product's name wraps.
QString tableRow(const QStringList &cells, const QString &style, const QString &background = {},
                 const QStringList &cellStyles = {})
{
    static const char *widths[4] = {"9%", "36%", "18%", "37%"};
    QString row = background.isEmpty() ? QStringLiteral("<tr>")
                                       : QStringLiteral("<tr bgcolor=\"%1\">").arg(background);
    for (int i = 0; i < 4; ++i)
        row += QStringLiteral("<td width=\"%1\" align=\"center\" style=\"%2\">%3</td>")
                   .arg(QLatin1String(widths[i]),
                        style + cellStyles.value(i) +
                            (i >= 2 ? QStringLiteral("white-space:nowrap;") : QString()),
                        cells.value(i));
    return row + QStringLiteral("</tr>");
}

const QString kTableText = QStringLiteral("color:#616161;");

QPageLayout letterLayout()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point);
}

} // namespace

QString buildTableRowHead(const ProductSchema &line, int index, const QString &currency)
{
    return tableRow({QString::number(index), esc(line.productName),
                     QStringLiteral("x ") + esc(line.itemsSelected),
                     money(invoice::lineAmount(line), currency)},
                    kTableText + QStringLiteral("font-size:14px; padding:8px;"));
}

std::unique_ptr<QTextDocument> buildDocument(const PdfContent &content)
{
    const StoreSchema &store = content.store;
    const InvoiceSchema &inv = content.invoice;
    const QString currency = store.currency.value_or(QString());
    const invoice::LineTotals totals = invoice::lineTotals(inv.products);
    const CustomerSchema customer = inv.customer.value_or(CustomerSchema());

    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    // One layout unit is one point on the page: the content area of a US
    // Letter page inside its margins, with sizes given in pixels.
    doc->setPageSize(QSizeF(612 - 2 * kMargin, 792 - 2 * kMargin));
    QFont body = doc->defaultFont();
    body.setPixelSize(12);
    doc->setDefaultFont(body);
    QString html = QStringLiteral("<html><body style=\"color:#000000;\">");
    // Top band: the store at the left, "INVOICE" with date and number at the right.
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                           "<td width=\"60%\" valign=\"middle\">");
    if (!content.logo.isNull()) {
        doc->addResource(QTextDocument::ImageResource, kLogoUrl, content.logo);
        const int width =
            content.logo.height() > 0 ? content.logo.width() * 50 / content.logo.height() : 50;
        html += QStringLiteral("<p><img src=\"%1\" height=\"50\" width=\"%2\"></p>")
                    .arg(kLogoUrl.toString())
                    .arg(width);
    }
    html += QStringLiteral("<p style=\"font-size:20px; font-weight:bold;\">%1</p>")
                .arg(esc(store.storeName));
    html += QStringLiteral("<p>%1</p><p>%2</p><p>%3/%4</p>")
                .arg(escLines(store.address), esc(store.mobile),
                     config::webshopUrl().toHtmlEscaped(), esc(store.storeSlug));
    html +=
        QStringLiteral("</td><td width=\"40%\" valign=\"middle\">"
                       "<p style=\"font-size:20px; font-weight:bold; color:#9E9E9E;\">INVOICE</p>"
                       "<p>Date: %1</p><p>ID: %2</p><p></p></td></tr></table>")
            .arg(esc(inv.createdAt), esc(inv.genInvoiceID));
    // Bill To: a 5-point gap before the address and the mobile only when present.
    html += QStringLiteral("<p style=\"margin-top:30px; font-weight:bold;\">Bill To</p>");
    html += QStringLiteral("<p style=\"margin-top:5px;\">%1</p>").arg(esc(customer.name));
    html += QStringLiteral("<p style=\"margin-top:%1px;\">%2</p>")
                .arg(customer.address ? 5 : 0)
                .arg(escLines(customer.address));
    html += QStringLiteral("<p style=\"margin-top:%1px; margin-bottom:20px;\">%2</p>")
                .arg(customer.mobile ? 5 : 0)
                .arg(esc(customer.mobile));
    // The table: its heading once, the lines, the totals.
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\">");
    html += tableRow({QStringLiteral("SN."), QStringLiteral("Product Name"),
                      QStringLiteral("Quantity"), QStringLiteral("Price")},
                     kTableText + QStringLiteral("font-size:15px; font-weight:bold; padding:8px;"),
                     QStringLiteral("#EEEEEE"));
    for (int i = 0; i < inv.products.size(); ++i)
        html += buildTableRowHead(inv.products.at(i), i + 1, currency);
    // The totals: two empty cells, the label and the amount; rules above
    // the sub total and the tax amount.
    const QString totalStyle = kTableText + QStringLiteral("font-size:15px; font-weight:bold;");
    const QString rule = QStringLiteral("border-top:2px solid #616161;");
    html += tableRow(
        {QString(), QString(), QStringLiteral("sub total"), money(totals.subTotal, currency)},
        totalStyle, {}, {QString(), QString(), rule, rule});
    html += tableRow({QString(), QString(), QStringLiteral("taxable"), money(totals.tax, currency)},
                     totalStyle, {}, {QString(), QString(), QString(), rule});
    html +=
        tableRow({QString(), QString(), QStringLiteral("Total"), money(totals.total(), currency)},
                 totalStyle);
    html += QStringLiteral("</table>");
    html +=
        QStringLiteral("<p align=\"center\" style=\"margin-top:50px; font-style:italic;\">%1</p>")
            .arg(esc(store.invoiceFooter));
    html += QStringLiteral("</body></html>");
    doc->setHtml(html);
    return doc;
}

void printTo(const PdfContent &content, QPagedPaintDevice &printer)
{
    // The same pages as the saved file, whatever format the dialog suggested.
    printer.setPageLayout(letterLayout());
    const std::unique_ptr<QTextDocument> doc = buildDocument(content);
    doc->print(&printer);
}

QByteArray writePdf(const PdfContent &content)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(letterLayout());
        writer.setTitle(QStringLiteral("Invoice ") +
                        content.invoice.genInvoiceID.value_or(QString()));
        const std::unique_ptr<QTextDocument> doc = buildDocument(content);
        doc->print(&writer);
    }
    return bytes;
}

bool saveFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString pdfPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/invoice.pdf");
}

} // namespace invoice_detail_screen

namespace invoice_print {
namespace {

// Qt's print dialog comes from a module loaded on first use
// (widget/print_dialog_module.cpp).
using MakePrintDialog = QDialog *(*)(QWidget *parent, const QString &jobName,
                                     const QPageLayout &layout,
                                     const std::function<void(QPagedPaintDevice &)> &render);

// The print dialog in the theme's colours, as the file chooser is: besides
// the shared controls, its groups, choices and number fields, and a name
// of its own (Qt's would read out every label in it).
void useTheme(QDialog *dialog, const ThemeData &theme)
{
    using theme_style::css;
    using theme_style::Role;
    const bool dark = theme.dark;
    const QColor panel = theme_style::color(theme, Role::DialogPanel);
    const QColor text = theme_style::inkOn(panel, theme_style::color(theme, Role::DialogText));
    const QColor line = theme_style::color(theme, Role::ControlLine);
    qt_dialog_theme::apply(
        dialog, theme,
        QStringLiteral(
            "QGroupBox { color: %1; border: 1px solid %2; border-radius: 4px; margin-top: 12px;"
            " padding-top: 8px; }"
            " QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0px 4px; }"
            " QTabWidget::pane { background: %3; border: 1px solid %2; }"
            " QTabWidget > QWidget, QTabWidget QStackedWidget > QWidget { background: %3; }"
            " QRadioButton { color: %1; spacing: 10px; border: 2px solid transparent;"
            " border-radius: 4px; padding: 2px 4px; }"
            " QRadioButton:focus { border-color: %1; }"
            " QRadioButton:disabled, QCheckBox:disabled, QLabel:disabled { color: %4; }"
            // Its choices drawn as the check boxes are: Qt's own sank into the dark panel.
            " QRadioButton::indicator { width: 14px; height: 14px; border: 2px solid %2;"
            " border-radius: 9px; background: transparent; }"
            " QRadioButton::indicator:checked { border-color: %8; background: qradialgradient("
            "cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 %8, stop: 0.55 %8,"
            " stop: 0.65 transparent); }"
            " QRadioButton::indicator:disabled { border-color: %4; }"
            // The number fields keep the small room Qt's layout gives them.
            " QAbstractSpinBox { background: %5; color: %6; border: 2px solid %7;"
            " border-radius: 4px; padding: 0px 2px; font-size: 14px; }"
            " QAbstractSpinBox:focus { border-color: %1; }"
            " QAbstractSpinBox:disabled { color: %4; }\n")
            .arg(css(text), css(line), css(panel), css(theme_style::color(Role::DisabledInk, dark)),
                 css(theme_style::color(Role::Field)), css(theme_style::color(Role::FieldText)),
                 css(theme_style::color(Role::FieldEdge)),
                 css(theme_style::color(theme, Role::Action))));
    const auto *box = dialog->findChild<QDialogButtonBox *>();
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (!box || !box->buttons().contains(button))
            controls::setKind(button, ButtonKind::Secondary);
    }
    dialog->setAccessibleName(QStringLiteral("Print"));
}

class SystemPrinter : public Printer
{
public:
    QCoro::Task<bool> print(QWidget *parent, PrintJob job) override
    {
        static const auto make =
            modules::function<MakePrintDialog>("print_dialog", "vantro_make_print_dialog");
        if (!make)
            co_return false;
        // The dialog renders the job itself when accepted, before it answers
        // here. It is deleted only after answering: a dialog that deleted
        // itself on closing would be gone before its answer arrived.
        QPointer<QDialog> dialog =
            make(dialogParent(parent), job.jobName, job.suggestedLayout, job.render);
        closeWithContext(dialog, parent);
        useTheme(dialog, theme_in_force::get());
        // As the file choosers: whole over a narrow window, its options shown too.
        keepWithin(dialog, hostWindow(parent));
        dialog->open();
        const int result = co_await dialogAnswer(dialog.data());
        if (dialog)
            dialog->deleteLater();
        co_return result == QDialog::Accepted;
    }
};

std::shared_ptr<Printer> &current()
{
    static std::shared_ptr<Printer> printer = std::make_shared<SystemPrinter>();
    return printer;
}

} // namespace

Printer &printer()
{
    return *current();
}

void setPrinter(std::shared_ptr<Printer> printer)
{
    current() = printer ? std::move(printer) : std::make_shared<SystemPrinter>();
}

} // namespace invoice_print
