/*
 * Holds what the report screens share: a title bar with a print button, a page that scrolls and
 * centres the report, a range row, and a sheet with the store's header lines, the heading, the
 * table of lines and the closing rows. Subclasses supply compute and may add a closing row or
 * finish the PDF. refresh updates the look and the range and starts getGeneralLedger.
 * runComputation awaits compute and, if it is still the newest run, fills the sheet through
 * showReport or showFailure. print saves the last computed report as a PDF and then sends it to
 * the printer.
 */
#include "views/statistics/screen/report_screen.h"

#include "constants/constants.h"
#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/errors.h"
#include "helper/fire_and_forget.h"
#include "helper/money_format.h"
#include "helper/text_forms.h"
#include "views/components/title_bar.h"
#include "views/invoice/screen/invoice_pdf.h"
#include "views/statistics/item/row_header.h"
#include "views/statistics/item/row_total.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/date_picker_dialog.h"
#include "widget/focus_into_view.h"
#include "widget/my_circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both ends of the range are kept as strings in this form and shown as they are.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// The earliest and latest days the date picker offers.
const QDate kFirstDay(2001, 1, 1);
const QDate kLastDay(2121, 1, 1);
// The report never narrows below kMinWidth; above kMaxWidth, the viewport's spare width becomes
// side margins.
constexpr int kMinWidth = 480;
constexpr int kMaxWidth = 1000;
// Every table line has this fixed height, and the table area's height is counted in it.
constexpr int kLineHeight = 44;

// A function-local static holds the test clock. Until setTodayForTesting sets it, it stays empty
// and today() uses the system date.
std::function<QDate()> &todaySource()
{
    static std::function<QDate()> today;
    return today;
}

QLabel *headerLine(QWidget *parent, const QString &name, int pixelSize, int weight)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    theme_style::setFont(label, pixelSize, weight);
    return label;
}

// The accessible name starts as the caption; the date buttons are created blank and get their
// names in showRange.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    return b;
}

} // namespace

void ReportScreen::setTodayForTesting(std::function<QDate()> today)
{
    // The source is shared, so this replaces the clock for every report screen; an empty function
    // brings back the system date.
    todaySource() = std::move(today);
}

QDate ReportScreen::today()
{
    return todaySource() ? todaySource()() : QDate::currentDate();
}

ReportScreen::ReportScreen(Providers &providers, ChangeRoute changeRoute, Texts texts,
                           QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
    , m_texts(std::move(texts))
{
    // The object name is also the selector refresh uses for the screen's background.
    setObjectName(m_texts.objectName);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_titleBar = new TitleBar(
        m_texts.title, [this] { m_changeRoute(QStringLiteral("/"), {}); }, this);
    m_titleBar->titleLabel()->setTextFormat(Qt::PlainText);
    m_print = new QToolButton(m_titleBar);
    m_print->setObjectName(QStringLiteral("printReportButton"));
    controls::setIconKind(m_print, QIcon(), QStringLiteral("Print"));
    // Nothing to print until a computation has completed.
    m_print->setEnabled(false);
    qobject_cast<QHBoxLayout *>(m_titleBar->layout())->addWidget(m_print);
    // The print coroutine is started and not awaited, so the click handler returns at once.
    connect(m_print, &QToolButton::clicked, this, [this] { fireAndForget(print(), "printing"); });
    outer->addWidget(m_titleBar);

    // The page scrolls as a whole: every line of the report stands on it, and
    // the report takes the page's width up to kMaxWidth, centred.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("reportScroll"));
    focus_into_view::readingPane(m_scroll, m_texts.title);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the page takes the viewport's size and its margins can centre the report.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Created without a parent; setWidget below reparents the page to the scroll area.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("reportPage"));
    m_centred = new QHBoxLayout(page);
    m_centred->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(page);
    m_content->setObjectName(QStringLiteral("reportContent"));
    m_content->setMinimumWidth(kMinWidth);
    m_centred->addWidget(m_content);
    m_scroll->setWidget(page);
    // On a page wider than kMaxWidth, margins centre the report (eventFilter).
    m_scroll->viewport()->installEventFilter(this);
    outer->addWidget(m_scroll, 1);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *panelFrame = new QWidget(m_content);
    auto *panelMargin = new QVBoxLayout(panelFrame);
    panelMargin->setContentsMargins(16, 16, 16, 16);
    // Built first: Tab reaches the range before the report.
    panelMargin->addWidget(buildRangeRow(panelFrame));
    panelMargin->addSpacing(16);
    // Index 0 is the first progress ring and index 1 the report area. showReport and showFailure
    // switch to 1, so the ring shows only until the first result.
    m_panel = new QStackedWidget(panelFrame);
    m_panel->setObjectName(QStringLiteral("reportPanel"));
    auto *firstRing = new MyCircularProgressIndicator(m_panel);
    firstRing->setObjectName(QStringLiteral("reportProgress"));
    m_panel->addWidget(firstRing);
    // buildReportArea parents the area to m_panel, so m_panel must exist before this call.
    m_panel->addWidget(buildReportArea());
    panelMargin->addWidget(m_panel);
    column->addWidget(panelFrame, 1);

    watch(m_providers.storeProvider());
    watch(m_providers.themeProvider());
    // Called last, once every widget that refresh touches exists.
    scheduleRefresh();
}

QWidget *ReportScreen::buildRangeRow(QWidget *parent)
{
    // On the page above the sheet: "View" is the page's main button, in
    // either theme (on the white sheet the dark theme's lost its fill).
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("reportRange"));
    auto *dates = new QHBoxLayout(row);
    dates->setContentsMargins(0, 0, 0, 0);
    dates->setSpacing(16);
    dates->addStretch(1);
    m_fromButton = button(row, QStringLiteral("fromDateButton"), QString());
    m_toButton = button(row, QStringLiteral("toDateButton"), QString());
    m_view = button(row, QStringLiteral("viewReportButton"), QStringLiteral("View"));
    controls::setField(m_fromButton);
    controls::setField(m_toButton);
    controls::setKind(m_view, ButtonKind::Primary);
    m_dash = new QLabel(QStringLiteral("-"), row);
    m_dash->setObjectName(QStringLiteral("reportRangeDash"));
    dates->addWidget(m_fromButton);
    dates->addWidget(m_dash);
    dates->addWidget(m_toButton);
    dates->addWidget(m_view);
    dates->addStretch(1);
    // Both date buttons share pickDate and tell it which end of the range to set.
    connect(m_fromButton, &QPushButton::clicked, this,
            [this] { pickDate(QStringLiteral("initial")); });
    connect(m_toButton, &QPushButton::clicked, this, [this] { pickDate(QStringLiteral("final")); });
    // View computes the range currently picked; picking a day does not compute it.
    connect(m_view, &QPushButton::clicked, this, [this] { getGeneralLedger(m_from, m_to); });
    return row;
}

QWidget *ReportScreen::buildReportArea()
{
    auto *area = new QWidget(m_panel);
    area->setObjectName(QStringLiteral("reportArea"));
    auto *column = new QVBoxLayout(area);
    // Each report passes its own padding in its texts: 24 for the ledgers, 16 for profit and loss.
    const int p = m_texts.padding;
    column->setContentsMargins(p, p, p, p);
    column->setSpacing(0);

    auto *header = new QWidget(area);
    header->setObjectName(QStringLiteral("reportHeaderBlock"));
    // The four header lines share this fixed 100 pixels.
    header->setFixedHeight(100);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    m_nameLine = headerLine(header, QStringLiteral("reportStoreLine"), 20, 700);
    m_addressLine = headerLine(header, QStringLiteral("reportAddressLine"), 14, 400);
    m_mobileLine = headerLine(header, QStringLiteral("reportMobileLine"), 14, 400);
    m_rangeLine = headerLine(header, QStringLiteral("reportRangeLine"), 14, 400);
    for (QLabel *line : {m_nameLine, m_addressLine, m_mobileLine, m_rangeLine})
        headerColumn->addWidget(line, 1);
    column->addWidget(header);
    column->addSpacing(30);

    m_headerRow = new statistics::HeaderRow(m_texts.screenHeader, area);
    column->addWidget(m_headerRow);

    // Pages of m_tableArea are 0 for the progress ring, 1 for the table and 2 for the message;
    // runComputation, showReport and showFailure switch between them by these indexes.
    m_tableArea = new QStackedWidget(area);
    auto *ring = new MyCircularProgressIndicator(m_tableArea);
    ring->setObjectName(QStringLiteral("reportTableProgress"));
    m_tableArea->addWidget(ring);
    m_table = new QTableView(m_tableArea);
    m_table->setObjectName(QStringLiteral("reportTable"));
    m_table->setAccessibleName(m_texts.title);
    // The model is parented to the table and lives as long as the table does.
    m_model = new statistics::GeneralRowModel(m_table);
    m_table->setModel(m_model);
    // The HeaderRow above stands in for the table header; stretched sections keep the three
    // columns as wide as its cells.
    m_table->horizontalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A long invoice number breaks where it must instead of losing its end.
    m_table->setItemDelegate(new statistics::WrappingCellDelegate(m_table));
    m_table->verticalHeader()->hide();
    // Equal rows: the view never measures a year of lines.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(kLineHeight);
    m_table->setShowGrid(false);
    m_table->setWordWrap(true);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page scrolls, not the table: it is as high as its lines.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont lineFont = m_table->font();
    lineFont.setPixelSize(14);
    m_table->setFont(lineFont);
    m_tableArea->addWidget(m_table);
    // Stands in for the table when a report cannot be made.
    m_message = new QLabel(m_tableArea);
    m_message->setObjectName(QStringLiteral("reportMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_tableArea->addWidget(m_message);
    column->addWidget(m_tableArea, 1);

    // Holds the total row and any extra closing row; showReport and showFailure empty it by
    // deleting those widgets.
    m_closing = new QVBoxLayout;
    m_closing->setSpacing(8);
    m_closing->setContentsMargins(0, 8, 0, 0);
    column->addLayout(m_closing);
    // The totals follow the last line; the room left stays below them.
    column->addStretch(0);
    column->addSpacing(50);
    return area;
}

QString ReportScreen::storeID() const
{
    // An unset store ID gives an empty string.
    return m_providers.storeProvider().fetchCacheStore()->storeID.value_or(QString());
}

QString ReportScreen::currency() const
{
    // An unset currency gives an empty string, which is then passed to every amount format.
    return m_providers.storeProvider().fetchCacheStore()->currency.value_or(QString());
}

void ReportScreen::refresh()
{
    // A change of the store, the theme or the window's size: the look is
    // brought up to date and the shown range computed again.
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    m_titleBar->applyTheme(theme);
    m_print->setIcon(app_icons::icon(app_icons::Role::Print, theme_style::pageTextColor(theme)));
    // The selector names only the screen and the page, so the sheet keeps its own paper colour,
    // set below.
    setStyleSheet(QStringLiteral("#%1, #reportPage { background: %2; }")
                      .arg(m_texts.objectName, theme_style::css(theme_style::pageColor(theme))));
    // WA_StyledBackground lets a plain QWidget paint the background given by its style sheet.
    setAttribute(Qt::WA_StyledBackground);
    m_scroll->widget()->setAttribute(Qt::WA_StyledBackground);
    const QColor paper = theme_style::color(theme, theme_style::Role::Paper);
    const QColor ink = theme_style::color(theme, theme_style::Role::PaperText);
    m_dash->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme_style::css(theme_style::pageTextColor(theme))));
    m_panel->setStyleSheet(
        QStringLiteral("#reportPanel, #reportArea, #reportTable { background: %1; color: %2; }"
                       "#reportArea QLabel { color: %2; }")
            .arg(theme_style::css(paper), theme_style::css(ink)));
    m_headerRow->applyTheme(theme);
    // Existing closing rows are recoloured here; new rows get the theme in showReport.
    for (QWidget *row : std::as_const(m_closingRows)) {
        if (auto *total = qobject_cast<statistics::TotalRow *>(row))
            total->applyTheme(theme);
    }
    updateBackButton();

    // Reformats the shown amounts at once, before the recomputation below replaces them.
    m_model->setCurrency(currency());
    // Defaults are set only when a value is empty, so a picked range survives a refresh. The first
    // range runs from three days before today to today.
    if (m_from.isEmpty())
        m_from = today().addDays(-3).toString(kDateFormat);
    if (m_to.isEmpty())
        m_to = today().toString(kDateFormat);
    showRange();
    // Every refresh recomputes, including a refresh after a resize.
    getGeneralLedger(m_from, m_to);
}

void ReportScreen::showRange()
{
    // The header lines are read from the cached store each time, so a store change shows on the
    // next refresh.
    const auto store = m_providers.storeProvider().fetchCacheStore();
    m_fromButton->setText(m_from);
    m_toButton->setText(m_to);
    m_fromButton->setAccessibleName(QStringLiteral("From ") + m_from);
    m_toButton->setAccessibleName(QStringLiteral("To ") + m_to);
    // Missing store fields show as empty lines; the title gets the report's suffix.
    m_nameLine->setText(store->storeName.value_or(QString()) + m_texts.nameSuffix);
    m_addressLine->setText(store->address.value_or(QString()));
    m_mobileLine->setText(store->mobile.value_or(QString()));
    m_rangeLine->setText(QStringLiteral("From %1 to %2").arg(m_from, m_to));
}

void ReportScreen::getGeneralLedger(QString from, QString to)
{
    // Returns at once; the result arrives through runComputation.
    fireAndForget(runComputation(std::move(from), std::move(to)), "computing a report");
}

QCoro::Task<> ReportScreen::runComputation(QString from, QString to)
{
    // The screen may be destroyed while compute is awaited; the QPointer tells whether it still
    // exists afterwards.
    QPointer<ReportScreen> self(this);
    // Each run takes a new generation. If View is pressed twice, runs 1 and 2 start; when run 1
    // finishes, m_generation is already 2, so run 1 is dropped.
    const quint64 generation = ++m_generation;
    m_tableArea->setCurrentIndex(0);
    // The height fixed for the last table or message is lifted so the ring is not squeezed into
    // it.
    m_tableArea->setMinimumHeight(0);
    m_tableArea->setMaximumHeight(QWIDGETSIZE_MAX);
    std::optional<statistics::Report> report;
    QString failure;
    try {
        auto reading = compute(from, to);
        report = co_await reading;
    } catch (const AmountError &) {
        failure = QStringLiteral("The amount is beyond what can be kept");
    } catch (const std::exception &e) {
        qWarning("A report could not be computed: %s", e.what());
        failure = QStringLiteral("The report could not be made");
    }
    // Only the newest computation of a screen still shown fills the table.
    if (!self || generation != m_generation)
        co_return;
    if (!report) {
        // A message in place of the table, never an endless ring; the dates
        // stay open for another range.
        showFailure(failure);
        co_return;
    }
    // The range is kept with the report, so days picked later do not change what print shows.
    m_report = std::move(*report);
    m_reportFrom = from;
    m_reportTo = to;
    m_hasReport = true;
    showReport();
    emit computed();
}

void ReportScreen::showFailure(const QString &message)
{
    m_hasReport = false;
    // The table is emptied and the closing rows are deleted, so nothing of an earlier report stays
    // beside the message.
    m_model->setRows({}, currency());
    for (QWidget *row : std::as_const(m_closingRows))
        delete row;
    m_closingRows.clear();
    m_message->setText(message);
    // The message gets the height of four lines: 4 × 44 = 176 pixels.
    m_tableArea->setFixedHeight(4 * kLineHeight);
    m_tableArea->setCurrentIndex(2);
    m_panel->setCurrentIndex(1);
    m_print->setEnabled(false);
}

void ReportScreen::showReport()
{
    const QString cur = currency();
    m_model->setRows(m_report.lines, cur);
    // Closing rows are rebuilt for each report; deleting the old widgets also removes them from
    // the layout.
    for (QWidget *row : std::as_const(m_closingRows))
        delete row;
    m_closingRows.clear();
    auto *total = new statistics::TotalRow(m_report.debitTotal, m_report.creditTotal, cur,
                                           m_panel->widget(1));
    m_closingRows.append(total);
    // A subclass may add one more row; nullptr adds none.
    if (QWidget *extra = closingRow(m_report, cur))
        m_closingRows.append(extra);
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    for (QWidget *row : std::as_const(m_closingRows)) {
        // Any TotalRow, subclasses included, takes its colours and rules from the theme.
        if (auto *ruled = qobject_cast<statistics::TotalRow *>(row))
            ruled->applyTheme(theme);
        m_closing->addWidget(row);
    }
    // As high as its lines: a short report has no gap before its totals, a
    // long one hides none of them (the page scrolls).
    m_tableArea->setFixedHeight(qMax(1, int(m_report.lines.size())) * kLineHeight);
    m_tableArea->setCurrentIndex(1);
    m_panel->setCurrentIndex(1);
    // Print is enabled only once a report has been shown.
    m_print->setEnabled(true);
}

QWidget *ReportScreen::closingRow(const statistics::Report &, const QString &)
{
    // The base report has no closing line below its totals.
    return nullptr;
}

void ReportScreen::pickDate(const QString &which)
{
    // The dialog opens on today whichever end is picked, and offers only days from kFirstDay to
    // kLastDay.
    auto *dialog = new DatePickerDialog(today(), kFirstDay, kLastDay, this,
                                        m_providers.themeProvider().getTheme());
    // Deleted when closed, so each pick makes a new dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, which] {
        const QString day = dialog->selectedDate().toString(kDateFormat);
        (which == QLatin1String("initial") ? m_from : m_to) = day;
        // The buttons and the header show the new day; the lines wait for "View".
        showRange();
    });
    // open() shows the dialog without blocking; the chosen day arrives through accepted.
    dialog->open();
}

void ReportScreen::finishPdf(statistics::ReportDocument &document, const QString &currency) const
{
    // The default total line; a subclass override may replace it and add more.
    document.total.cells = {QStringLiteral("Total"),
                            money_format::format(m_report.debitTotal, currency),
                            money_format::format(m_report.creditTotal, currency)};
}

statistics::ReportDocument ReportScreen::writePdf() const
{
    const auto store = m_providers.storeProvider().fetchCacheStore();
    const QString cur = currency();
    statistics::ReportDocument document;
    document.title = store->storeName.value_or(QString()) + m_texts.nameSuffix;
    document.address = store->address.value_or(QString());
    document.mobile = store->mobile.value_or(QString());
    // The range of the lines printed, not of days picked since.
    document.range = QStringLiteral("From %1 to %2").arg(m_reportFrom, m_reportTo);
    document.header = m_texts.pdfHeader;
    const QList<statistics::GeneralRow> &lines =
        m_report.pdfLines.isEmpty() ? m_report.lines : m_report.pdfLines;
    document.lines.reserve(lines.size());
    for (const statistics::GeneralRow &row : lines)
        document.lines.append(statistics::buildPDFGeneralRow(row, cur));
    // Called last, so a subclass sees the header and the lines already set.
    finishPdf(document, cur);
    return document;
}

bool ReportScreen::savePdf(const QByteArray &bytes) const
{
    const QString path = statistics::pdfPath(m_texts.pdfFile);
    // An empty path means there is nowhere to save, and nothing is written.
    return !path.isEmpty() && invoice_detail_screen::saveFile(path, bytes);
}

QCoro::Task<bool> ReportScreen::print()
{
    // The button is already disabled without a report; this covers calls made directly.
    if (!m_hasReport)
        co_return false;
    QPointer<ReportScreen> self(this);
    // Built once: the same document is saved as a PDF and, as a copy in the render function, sent
    // to the printer, so a recomputation during printing does not change what is printed.
    const statistics::ReportDocument document = writePdf();
    if (!savePdf(statistics::writePdf(document))) {
        qWarning("The report's PDF could not be written");
        co_return false;
    }
    invoice_print::PrintJob job;
    job.jobName = QStringLiteral("Document");
    job.suggestedLayout = statistics::letterLayout();
    job.render = [document](QPagedPaintDevice &printer) { statistics::printTo(document, printer); };
    auto printing = invoice_print::printer().print(this, job);
    co_await printing;
    // The screen may be gone after printing is awaited; the signal is sent only if it still
    // exists.
    if (self)
        emit printed();
    // The printer's outcome is not examined; true means the PDF was saved and printing was
    // awaited.
    co_return true;
}

bool ReportScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        // The spare width is split between the two sides, with the odd pixel going right. A
        // 1201-pixel viewport leaves 201, giving margins of 100 and 101; at 1000 pixels or less,
        // both margins are 0.
        const int spare = qMax(0, m_scroll->viewport()->width() - kMaxWidth);
        m_centred->setContentsMargins(spare / 2, 0, spare - spare / 2, 0);
    }
    // The event is always passed on, never consumed here.
    return Screen::eventFilter(watched, event);
}

void ReportScreen::updateBackButton()
{
    // The back button shows only when the window is narrower than the side bar's minimum width.
    m_titleBar->backButton()->setVisible(window()->width() < Constants::kSideBarMinWidth);
}

void ReportScreen::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    updateBackButton();
    // The first resize, which has no valid old size, and resizes that keep the same size do not
    // recompute.
    if (!event->oldSize().isValid() || event->oldSize() == event->size())
        return;
    // A drag resizes many times: compute once the size has stayed still.
    const quint64 generation = ++m_resizeGeneration;
    // Only the newest scheduled callback matches m_resizeGeneration; earlier ones find it has
    // moved on and do nothing.
    delay::after(kResizeSettle, this, [this, generation] {
        if (generation == m_resizeGeneration)
            refresh();
    });
}
