#pragma once

#include "views/components/screen.h"
#include "views/statistics/item/report_pdf.h"
#include "views/statistics/item/row_general.h"

#include <QDate>
#include <QPointer>

#include <functional>

class MyCircularProgressIndicator;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;
class TitleBar;

namespace statistics {
class GeneralRowModel;
class HeaderRow;
class TotalRow;
} // namespace statistics

// The frame of the four report screens: the title bar with the print icon,
// the range of days with "View", the header block and the table of the
// report's lines with its total row. A subclass says what it reads and which
// lines it makes; the frame makes sure only the newest computation fills the
// table, and prints the table of the last completed one.
class ReportScreen : public Screen
{
    Q_OBJECT
public:
    struct Texts
    {
        QString objectName;    // the screen's object name
        QString title;         // the title bar
        QString nameSuffix;    // after the store name in the header block and the PDF
        QString pdfFile;       // in the documents folder
        QStringList pdfHeader; // the PDF's header line
        QStringList screenHeader;
        int padding = 24;
    };

    // The range a screen opens with ends today; tests give a day of their own.
    static void setTodayForTesting(std::function<QDate()> today);
    static QDate today();
    // How long the window's size must stay still before the report is computed again.
    static constexpr std::chrono::milliseconds kResizeSettle{300};

    QString from() const { return m_from; }
    QString to() const { return m_to; }
    // The last completed computation and its range.
    const statistics::Report &report() const { return m_report; }
    // The page that scrolls, and the report's column on it.
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *reportColumn() const { return m_content; }
    bool hasReport() const { return m_hasReport; }

    // Starts a computation of the range; only the newest one fills the table.
    void getGeneralLedger(QString from, QString to);
    // Opens the date picker for "initial" (from) or "final" (to).
    void pickDate(const QString &which);
    // The document of the last completed computation.
    statistics::ReportDocument writePdf() const;
    // Writes the document to the report's file; false when it cannot be written.
    bool savePdf(const QByteArray &bytes) const;
    // Writes the file, then opens the print dialog on the same document.
    QCoro::Task<bool> print();

signals:
    // A computation has filled the table.
    void computed();
    void printed();

protected:
    ReportScreen(Providers &providers, ChangeRoute changeRoute, Texts texts,
                 QWidget *parent = nullptr);

    // The report's reads and lines for the range.
    virtual QCoro::Task<statistics::Report> compute(QString from, QString to) = 0;
    // The PDF's total line and what follows it; by default "Total" and the totals.
    virtual void finishPdf(statistics::ReportDocument &document, const QString &currency) const;
    // A row shown after the total row, or none.
    virtual QWidget *closingRow(const statistics::Report &report, const QString &currency);

    QString storeID() const;
    QString currency() const;

    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> runComputation(QString from, QString to);
    void showReport();
    void showFailure(const QString &message);
    void showRange();
    void updateBackButton();
    QWidget *buildRangeRow(QWidget *parent);
    QWidget *buildReportArea();

    Texts m_texts;
    TitleBar *m_titleBar;
    QToolButton *m_print;
    QStackedWidget *m_panel;
    QStackedWidget *m_tableArea = nullptr;
    QPushButton *m_fromButton = nullptr;
    QPushButton *m_toButton = nullptr;
    QPushButton *m_view = nullptr;
    QLabel *m_dash = nullptr;
    QLabel *m_nameLine = nullptr;
    QLabel *m_addressLine = nullptr;
    QLabel *m_mobileLine = nullptr;
    QLabel *m_rangeLine = nullptr;
    statistics::HeaderRow *m_headerRow = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_message = nullptr;
    statistics::GeneralRowModel *m_model = nullptr;
    QVBoxLayout *m_closing = nullptr;
    QList<QWidget *> m_closingRows;
    QScrollArea *m_scroll = nullptr;
    QHBoxLayout *m_centred = nullptr;
    QWidget *m_content = nullptr;

    QString m_from;
    QString m_to;
    statistics::Report m_report;
    QString m_reportFrom;
    QString m_reportTo;
    bool m_hasReport = false;
    quint64 m_generation = 0;
    quint64 m_resizeGeneration = 0;
};
