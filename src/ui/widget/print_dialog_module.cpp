// The system print dialog, in a module of its own: Qt's printing library is
// loaded the first time something is printed (views/invoice/screen/
// invoice_pdf.cpp), not at every start.

#include <QDialog>
#include <QObject>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include <functional>
#include <memory>

namespace {
// Keeps the printer as long as its dialog: a child of the dialog, it goes
// after the dialog's own clean-up.
struct PrinterHolder : QObject
{
    std::unique_ptr<QPrinter> printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
};
} // namespace

// Makes the dialog for a job and returns it unshown: the caller gives it
// the theme, opens it (open(), never exec()) and deletes it once it has
// answered. When it is accepted, render draws the pages on the chosen
// printer before finished() reaches anyone else.
extern "C" __attribute__((visibility("default"))) QDialog *
vantro_make_print_dialog(QWidget *parent, const QString &jobName, const QPageLayout &layout,
                         const std::function<void(QPagedPaintDevice &)> &render)
{
    auto *holder = new PrinterHolder;
    QPrinter *printer = holder->printer.get();
    printer->setDocName(jobName);
    printer->setPageLayout(layout);
    auto *dialog = new QPrintDialog(printer, parent);
    holder->setParent(dialog);
    dialog->setObjectName(QStringLiteral("printDialog"));
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, render](int result) {
        if (result == QDialog::Accepted && render)
            render(*printer);
    });
    return dialog;
}
