#include "views/statistics/item/report_pdf.h"

#include "constants/theme_style.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextLayout>

namespace statistics {
namespace {

constexpr double kMargin = 30.0;
constexpr double kLineHeight = 28.0;
constexpr double kCellPadding = 8.0;

// Sizes in points: the painter draws in points, so pixel sizes are points.
QFont pointFont(int size, bool bold)
{
    QFont font;
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

// Draws in points on whatever resolution the device has; starts a new page
// when the next row would not fit.
class PagePainter
{
public:
    explicit PagePainter(QPagedPaintDevice &device)
        : m_device(device)
        , m_painter(&device)
    {
        const double scale = device.logicalDpiX() / 72.0;
        m_painter.scale(scale, scale);
        m_width = device.width() / scale;
        m_height = device.height() / scale;
    }

    double width() const { return m_width; }

    void ensureRoom(double height)
    {
        if (m_y + height <= m_height || m_y == 0)
            return;
        m_device.newPage();
        m_y = 0;
    }

    // A heading: each of its lines centred and wrapped within the margins, a
    // long word broken where it must; nothing is cut and nothing runs off the
    // page. Every line of a text of several lines (an address) is printed.
    void centredLines(const QString &text, const QFont &font, double gapAfter)
    {
        m_painter.setFont(font);
        m_font = nullptr;
        m_painter.setPen(Qt::black);
        m_inkSet = false;
        const QFontMetricsF metrics(font);
        // Pasted text may break its lines with U+2028 or U+2029 too.
        static const QRegularExpression lineBreak(
            QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
        const QStringList paragraphs = text.split(lineBreak);
        const double h = metrics.height();
        for (const QString &paragraph : paragraphs) {
            for (const QString &line : wrapped(paragraph, font)) {
                ensureRoom(h);
                m_painter.drawText(QRectF(0, m_y, m_width, h), Qt::AlignHCenter | Qt::AlignVCenter,
                                   line);
                m_y += h;
            }
        }
        m_y += gapAfter;
    }

    void skip(double height) { m_y += height; }

    // The lines a paragraph takes on the page's width, without the blank a
    // wrapped line ends with (so that it stands centred); an empty paragraph
    // keeps its one empty line.
    QStringList wrapped(const QString &paragraph, const QFont &font) const
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_width);
            QString text = paragraph.mid(line.textStart(), line.textLength());
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            lines.append(text);
        }
        layout.endLayout();
        if (lines.isEmpty())
            lines.append(QString());
        return lines;
    }

    // A row of three equal cells; the first one left-aligned when asked.
    void row(const QStringList &cells, const QFont &font, bool firstLeft,
             const QColor &band = QColor(), int ruledFrom = 3, const QColor &rule = QColor())
    {
        ensureRoom(kLineHeight);
        const double cell = m_width / 3;
        if (band.isValid())
            m_painter.fillRect(QRectF(0, m_y, m_width, kLineHeight), band);
        // A year of lines shares one font and one pen: set them only on a change.
        if (&font != m_font) {
            m_painter.setFont(font);
            m_font = &font;
        }
        if (!m_inkSet) {
            m_painter.setPen(m_ink);
            m_inkSet = true;
        }
        for (int i = 0; i < 3; ++i) {
            const QRectF box(i * cell, m_y, cell, kLineHeight);
            if (i >= ruledFrom) {
                m_painter.fillRect(QRectF(box.left() + 4, m_y, cell - 8, 2), rule);
            }
            if (i == 0 && firstLeft)
                m_painter.drawText(box.adjusted(kCellPadding, 0, -kCellPadding, 0),
                                   Qt::AlignLeft | Qt::AlignVCenter, cells.value(i));
            else
                m_painter.drawText(box, Qt::AlignCenter, cells.value(i));
        }
        m_y += kLineHeight;
    }

private:
    QPagedPaintDevice &m_device;
    QPainter m_painter;
    QColor m_ink = theme_style::color(theme_style::Role::TableText);
    const QFont *m_font = nullptr;
    bool m_inkSet = false;
    double m_width = 0;
    double m_height = 0;
    double m_y = 0;
};

} // namespace

QPageLayout letterLayout()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point);
}

void paint(const ReportDocument &document, QPagedPaintDevice &device)
{
    PagePainter page(device);
    QFont body = pointFont(12, false);
    page.centredLines(document.title, pointFont(20, true), 4);
    page.centredLines(document.address, body, 4);
    page.centredLines(document.mobile, body, 4);
    page.centredLines(document.range, body, 0);
    page.skip(20);

    const QFont heading = pointFont(15, true);
    page.row(document.header, heading, false, theme_style::color(theme_style::Role::TableHeading));
    const QFont line = pointFont(14, false);
    for (const PdfLine &row : document.lines)
        page.row(row.cells, line, true);
    page.skip(8);
    const QColor black = theme_style::color(theme_style::Role::PaperText);
    page.row(document.total.cells, heading, false, QColor(), document.totalRules ? 1 : 3, black);
    if (document.closing)
        page.row(document.closing->cells, heading, false, QColor(), 1,
                 theme_style::color(theme_style::Role::TableText));
}

QByteArray writePdf(const ReportDocument &document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(letterLayout());
        writer.setTitle(document.title);
        paint(document, writer);
    }
    return bytes;
}

void printTo(const ReportDocument &document, QPagedPaintDevice &printer)
{
    printer.setPageLayout(letterLayout());
    paint(document, printer);
}

QString pdfPath(const QString &fileName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
}

} // namespace statistics
