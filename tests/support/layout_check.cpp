#include "layout_check.h"

#include "contrast_check.h"
#include "paint_record.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextEdit>

namespace vantro_test {
namespace {

// A text's box drawn up to 1 px past its room (a fraction of a pixel of
// advance, the top of the ascent) cuts nothing one can see.
constexpr qreal kTolerance = 1.0;

bool isScrollViewport(const QWidget *w)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
    return area && area->viewport() == w;
}

bool inScrollArea(const QWidget *w)
{
    for (const QWidget *up = w->parentWidget(); up; up = up->parentWidget()) {
        if (isScrollViewport(up))
            return true;
    }
    return false;
}

// Fields scroll a text longer than they are; that is not a cut.
bool scrollsItsText(const QWidget *w)
{
    for (const QWidget *up = w; up; up = up->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(up) || qobject_cast<const QTextEdit *>(up) ||
            qobject_cast<const QPlainTextEdit *>(up) || qobject_cast<const QAbstractSpinBox *>(up))
            return true;
        if (up->isWindow())
            break;
    }
    if (const auto *box = qobject_cast<const QComboBox *>(w))
        return box->isEditable();
    return false;
}

QList<QWidget *> shownWidgets(QWidget *root)
{
    QList<QWidget *> all{root};
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isVisible() && w->window() == root->window())
            all << w;
    }
    return all;
}

QString ownText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    return {};
}

// A text that ends in "…" where its widget holds the whole: drawn cut short.
bool elided(const QString &drawn, const QWidget *w)
{
    const QString text = drawn.trimmed();
    if (!text.endsWith(QChar(0x2026)))
        return false;
    // A wrapping label that ends its last line short is kept to its lines on purpose.
    if (const auto *label = qobject_cast<const QLabel *>(w); label && label->wordWrap())
        return false;
    const QString own = ownText(w).trimmed();
    if (own.isEmpty() || own != text)
        return true;
    // Cut short by the program, the whole kept as its name or tip.
    const QString head = text.chopped(1);
    for (const QString &whole : {w->accessibleName(), w->toolTip()}) {
        if (whole.size() > text.size() && whole.startsWith(head))
            return true;
    }
    return false;
}

void checkTexts(QWidget *root, const PaintRecord &record, QStringList &found)
{
    for (const PaintedText &text : record.texts) {
        QWidget *w = text.widget;
        if (!w || text.text.trimmed().isEmpty() || scrollsItsText(w))
            continue;
        const QString name = describeWidget(w, root, text.box.center()) +
                             QStringLiteral(" \"%1\"").arg(text.text.simplified().left(40));
        if (elided(text.text, w)) {
            found << name + QStringLiteral(": text elided");
            continue;
        }
        QRectF limit = text.clip;
        if (!isScrollViewport(w)) {
            const QRectF own(w->mapTo(root, QPoint(0, 0)), w->size());
            limit = limit.isNull() ? own : (limit & own);
        }
        if (limit.isNull())
            continue;
        const QRectF box = text.box;
        const qreal wide = std::max(limit.left() - box.left(), box.right() - limit.right());
        const qreal tall = std::max(limit.top() - box.top(), box.bottom() - limit.bottom());
        if (wide > kTolerance || tall > kTolerance) {
            const auto text = [](const QRectF &r) {
                return QStringLiteral("%1,%2 %3x%4")
                    .arg(r.x(), 0, 'f', 0)
                    .arg(r.y(), 0, 'f', 0)
                    .arg(r.width(), 0, 'f', 0)
                    .arg(r.height(), 0, 'f', 0);
            };
            found << name + QStringLiteral(": text cut by %1 px (drawn at %2, room %3)")
                                .arg(std::max(wide, tall), 0, 'f', 0)
                                .arg(text(box), text(limit));
        }
    }
}

void collectLaidOut(QLayout *layout, QList<QWidget *> &widgets)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *w = item->widget()) {
            if (w->isVisible() && !w->isWindow() && !w->size().isEmpty())
                widgets << w;
        } else if (QLayout *inner = item->layout()) {
            collectLaidOut(inner, widgets);
        }
    }
}

// The cells a widget spans in the grid (or in a grid nested in it).
QRect gridCells(QLayout *layout, QWidget *w)
{
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        const int index = grid->indexOf(w);
        if (index >= 0) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            return QRect(column, row, columns, rows);
        }
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout *inner = layout->itemAt(i)->layout()) {
            const QRect cells = gridCells(inner, w);
            if (cells.isValid())
                return cells;
        }
    }
    return {};
}

// Widgets put into the same cells of a grid lie over each other on purpose
// (a shade over a picture).
bool stackedInOneCell(QLayout *layout, QWidget *a, QWidget *b)
{
    const QRect cellsA = gridCells(layout, a);
    const QRect cellsB = gridCells(layout, b);
    return cellsA.isValid() && cellsB.isValid() && cellsA.intersects(cellsB);
}

void checkOverlaps(const QList<QWidget *> &shown, QWidget *root, QStringList &found)
{
    for (QWidget *parent : shown) {
        QLayout *layout = parent->layout();
        if (!layout || qobject_cast<QStackedLayout *>(layout))
            continue;
        QList<QWidget *> placed;
        collectLaidOut(layout, placed);
        for (int i = 0; i < placed.size(); ++i) {
            for (int j = i + 1; j < placed.size(); ++j) {
                const QRect both = placed[i]->geometry() & placed[j]->geometry();
                if (both.isEmpty() || stackedInOneCell(layout, placed[i], placed[j]))
                    continue;
                found << describeWidget(placed[i], root) +
                             QStringLiteral(": overlaps %1 by %2x%3 px")
                                 .arg(describeWidget(placed[j], root))
                                 .arg(both.width())
                                 .arg(both.height());
            }
        }
    }
}

void checkOutside(const QList<QWidget *> &shown, QWidget *root, QStringList &found)
{
    QWidget *top = root->window();
    QList<const QWidget *> outside;
    for (QWidget *w : shown) {
        if (w == top || w->size().isEmpty() || inScrollArea(w))
            continue;
        const QRect at(w->mapTo(top, QPoint(0, 0)), w->size());
        if (top->rect().contains(at))
            continue;
        outside << w;
        // Name the outermost widget only: what it holds goes with it.
        if (outside.contains(w->parentWidget()))
            continue;
        found << describeWidget(w, root) +
                     QStringLiteral(": lies outside its window (%1,%2 %3x%4 in %5x%6)")
                         .arg(at.x())
                         .arg(at.y())
                         .arg(at.width())
                         .arg(at.height())
                         .arg(top->width())
                         .arg(top->height());
    }
}

// A button's kind: the "control" property the themed buttons carry, or
// "push button" for any other captioned push button.
QString buttonKind(const QAbstractButton *button)
{
    const QString kind = button->property("control").toString();
    if (!kind.isEmpty())
        return kind;
    const auto *push = qobject_cast<const QPushButton *>(button);
    if (push && !push->text().trimmed().isEmpty() && !push->isFlat())
        return QStringLiteral("push button");
    return {};
}

void checkButtonHeights(const QList<QWidget *> &shown, QWidget *root, QStringList &found)
{
    QMap<QString, QList<QAbstractButton *>> kinds;
    for (QWidget *w : shown) {
        auto *button = qobject_cast<QAbstractButton *>(w);
        const QString kind = button ? buttonKind(button) : QString();
        if (!kind.isEmpty())
            kinds[kind] << button;
    }
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        QMap<int, int> heights;
        for (const QAbstractButton *button : it.value())
            ++heights[button->height()];
        if (heights.size() < 2)
            continue;
        // The height most of them have is the kind's; the rest stand out.
        int usual = 0;
        for (auto h = heights.cbegin(); h != heights.cend(); ++h) {
            if (h.value() > heights.value(usual) ||
                (h.value() == heights.value(usual) && h.key() > usual))
                usual = h.key();
        }
        for (const QAbstractButton *button : it.value()) {
            if (button->height() != usual)
                found << describeWidget(button, root) +
                             QStringLiteral(": %1 %2 px high, others of its kind %3 px")
                                 .arg(it.key())
                                 .arg(button->height())
                                 .arg(usual);
        }
    }
}

// Colours this close count as one (a gradient's step, a smoothed edge).
constexpr int kSameColour = 8;
// A run of rows of another colour up to this high is a line in the band.
constexpr int kLine = 2;

// The one colour a row of pixels shows from x0 to x1, or none (0).
QRgb rowColour(const QImage &picture, int y, int x0, int x1)
{
    const QRgb first = picture.pixel(x0, y) | 0xFF000000;
    for (int x = x0 + 1; x <= x1; ++x) {
        if (colorDistance(picture.pixel(x, y), first) > kSameColour)
            return 0;
    }
    return first;
}

// How many rows of one colour the picture shows from `top` down across
// [x0, x1]: lines of up to kLine rows of another colour (a frame's edge) go
// with the band where it goes on below them.
int bandHeight(const QImage &picture, int top, int x0, int x1)
{
    // Runs of rows of one colour, down to the first row of more than one.
    QList<QPair<QRgb, int>> runs;
    for (int y = std::max(0, top); y < picture.height(); ++y) {
        const QRgb colour = rowColour(picture, y, x0, x1);
        if (colour == 0)
            break;
        if (!runs.isEmpty() && colorDistance(runs.last().first, colour) <= kSameColour)
            ++runs.last().second;
        else
            runs.append({colour, 1});
    }
    // The band's ground: the first run thicker than a line.
    const auto ground = std::find_if(
        runs.cbegin(), runs.cend(), [](const QPair<QRgb, int> &run) { return run.second > kLine; });
    if (ground == runs.cend())
        return 0;
    int band = 0;
    int lines = 0;
    for (auto run = runs.cbegin(); run != runs.cend(); ++run) {
        if (colorDistance(run->first, ground->first) <= kSameColour) {
            band += lines + run->second;
            lines = 0;
        } else if (run < ground || run->second <= kLine) {
            lines += run->second;
        } else {
            break;
        }
    }
    return band;
}

} // namespace

QStringList emptyBandFindings(QWidget *root, const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QStringList found;
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || view->window() != root->window() || !view->model())
            continue;
        const QWidget *port = view->viewport();
        const QModelIndex parent = view->rootIndex();
        const int rows = std::min(view->model()->rowCount(parent), 5000);
        int shownBottom = -1; // in the viewport's pixels
        int hiddenRow = 0;    // the height of the first item hidden below
        for (int row = 0; row < rows; ++row) {
            const QRect cell = view->visualRect(view->model()->index(row, 0, parent));
            if (cell.isEmpty() || cell.bottom() < 0)
                continue;
            if (cell.bottom() >= port->height() && hiddenRow == 0)
                hiddenRow = cell.height();
            if (cell.top() < port->height())
                shownBottom = std::max(shownBottom, std::min(cell.bottom(), port->height() - 1));
        }
        if (hiddenRow == 0)
            continue;
        const QRect across = visibleRectIn(port, root) & rgb.rect();
        if (across.width() < 2)
            continue;
        const int top = port->mapTo(root, QPoint(0, shownBottom + 1)).y();
        const int band = bandHeight(rgb, top, across.left(), across.right());
        if (band > hiddenRow)
            found << describeWidget(view, root) +
                         QStringLiteral(": hides an item below an empty band of %1 px (its rows "
                                        "%2 px)")
                             .arg(band)
                             .arg(hiddenRow);
    }
    return found;
}

QStringList layoutFindings(QWidget *root, const PaintRecord &record)
{
    const QList<QWidget *> shown = shownWidgets(root);
    QStringList found;
    checkTexts(root, record, found);
    checkOverlaps(shown, root, found);
    checkOutside(shown, root, found);
    checkButtonHeights(shown, root, found);
    return found;
}

} // namespace vantro_test
