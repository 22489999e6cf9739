#pragma once

#include "models/invoice_model.h"
#include "views/components/screen.h"
#include "views/invoice/screen/invoice_pdf.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>

#include <optional>

class QScrollArea;
class QToolButton;
class TitleBar;

// One invoice as a printable sheet ("/invoice_detail"): the store, the
// date and number, the customer, the lines with sub total, tax and total,
// and the footer. Edit opens the payment form; print writes "invoice.pdf"
// and opens the print dialog. The back arrow, to "/invoice", stands at every
// width: the side bar lists no detail screen.
class InvoiceDetailScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr int kPaperExtraHeight = 1000;

    InvoiceDetailScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                        QWidget *parent = nullptr);

    InvoicePtr invoice() const { return m_invoice; }
    bool hasLogo() const { return !m_logo.isNull(); }
    QWidget *paper() const { return m_paper; }

    // The document of the invoice as it is shown now.
    invoice_detail_screen::PdfContent pdfContent() const;
    // A new document of the invoice; "invoice.pdf" written whole, then the
    // print dialog. False when the file could not be written.
    QCoro::Task<bool> print();

signals:
    void logoArrived();
    void printed();

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> edit();
    QCoro::Task<> downloadLogo(QString url);
    void updateLogo();
    QWidget *buildPaper();
    void updatePaperHeight();

    InvoicePtr m_invoice;
    TitleBar *m_titleBar;
    QToolButton *m_edit;
    QToolButton *m_print;
    QScrollArea *m_scroll;
    QPointer<QWidget> m_paper;
    QImage m_logo;
    bool m_logoAsked = false; // the download runs once per opening
};
