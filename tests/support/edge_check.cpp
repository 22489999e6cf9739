#include "edge_check.h"

#include "contrast_check.h"
#include "held_view.h"
#include "paint_record.h"
#include "widget/controls.h"
#include "widget/toggle_switch.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace vantro_test {
namespace {

constexpr double kMinimum = 3.0;

bool isField(const QWidget *w)
{
    return w->property(controls::kControlProperty).toString() == QLatin1String("field");
}

// The field that holds the widget (itself included), if any, within its window.
QWidget *fieldOf(QWidget *w)
{
    for (QWidget *up = w; up; up = up->isWindow() ? nullptr : up->parentWidget()) {
        if (isField(up))
            return up;
    }
    return nullptr;
}

// A control of its own, not the input inside a drop-down or a spin box.
bool isInner(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return parent && (qobject_cast<const QComboBox *>(parent) ||
                      qobject_cast<const QAbstractSpinBox *>(parent));
}

bool readOnly(const QWidget *w)
{
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(w))
        return edit->isReadOnly();
    if (auto *edit = qobject_cast<const QTextEdit *>(w))
        return edit->isReadOnly();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->isReadOnly();
    return false;
}

bool isInput(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w);
}

// A widget of a drop-down's open list (a pop-up window of the drop-down).
bool inOpenList(const QWidget *w)
{
    const QWidget *top = w->window();
    return top->windowType() == Qt::Popup && qobject_cast<const QComboBox *>(top->parentWidget());
}

// Shown, working, and drawn in the root's window.
bool shown(const QWidget *w, const QWidget *root)
{
    return w->isVisible() && w->isEnabled() && w->window() == root->window();
}

QRect checkBoxIndicator(QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.state |= button->isChecked() ? QStyle::State_On : QStyle::State_Off;
    return button->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, button);
}

// A rounded rectangle (a circle when the radius is half its side) in the root's pixels.
struct Shape
{
    QWidget *widget;
    QRectF box;
    qreal radius;
    QString what;
    QRectF skip; // a part of the edge that something else covers
};

struct EdgePoint
{
    QPointF at;
    QPointF normal; // outwards
};

// Points along the shape's outline, about a pixel apart, with their outward normals.
QList<EdgePoint> outline(const QRectF &box, qreal radius)
{
    const qreal r = std::min({radius, box.width() / 2, box.height() / 2});
    QList<EdgePoint> points;
    for (qreal x = box.left() + r + 0.5; x < box.right() - r; x += 1) {
        points.append({{x, box.top()}, {0, -1}});
        points.append({{x, box.bottom()}, {0, 1}});
    }
    for (qreal y = box.top() + r + 0.5; y < box.bottom() - r; y += 1) {
        points.append({{box.left(), y}, {-1, 0}});
        points.append({{box.right(), y}, {1, 0}});
    }
    if (r >= 1) {
        const QPointF centres[] = {{box.left() + r, box.top() + r},
                                   {box.right() - r, box.top() + r},
                                   {box.right() - r, box.bottom() - r},
                                   {box.left() + r, box.bottom() - r}};
        const qreal starts[] = {M_PI, 1.5 * M_PI, 0, 0.5 * M_PI};
        for (int corner = 0; corner < 4; ++corner) {
            for (qreal a = starts[corner]; a < starts[corner] + M_PI / 2; a += 1 / r) {
                const QPointF normal(std::cos(a), std::sin(a));
                points.append({centres[corner] + normal * r, normal});
            }
        }
    }
    return points;
}

QPoint pixelAt(const QPointF &p)
{
    return {int(std::floor(p.x())), int(std::floor(p.y()))};
}

// How far the shape's edge stands from what lies around it: the median, over
// the outline, of the best contrast between the 3 pixels just inside and the
// pixel 2.5 pixels outside. -1 when too little of the outline is in view.
double edgeContrast(const QImage &picture, const Shape &shape, const QRect &visible)
{
    QList<double> ratios;
    for (const EdgePoint &point : outline(shape.box, shape.radius)) {
        const QPoint out = pixelAt(point.at + point.normal * 2.5);
        if (!picture.rect().contains(out) || shape.skip.contains(QPointF(out) + QPointF(.5, .5)))
            continue;
        double best = 0;
        bool any = false;
        for (const qreal depth : {0.5, 1.5, 2.5}) {
            const QPoint in = pixelAt(point.at - point.normal * depth);
            if (!visible.contains(in) || shape.skip.contains(QPointF(in) + QPointF(.5, .5)))
                continue;
            any = true;
            best = std::max(best, contrastRatio(picture.pixelColor(in), picture.pixelColor(out)));
        }
        if (any)
            ratios << best;
    }
    if (ratios.size() < 8)
        return -1;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    return ratios.at(ratios.size() / 2);
}

QRectF inRoot(QWidget *w, QWidget *root, const QRectF &local)
{
    return local.translated(w->mapTo(root, QPoint(0, 0)));
}

QList<Shape> edgeShapes(QWidget *root)
{
    QList<Shape> shapes;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : std::as_const(widgets)) {
        if (!shown(w, root) || readOnly(w))
            continue;
        const QString kind = w->property(controls::kControlProperty).toString();
        if (isField(w) || (isInput(w) && !isInner(w) && !fieldOf(w))) {
            shapes.append(
                {w, inRoot(w, root, QRectF(w->rect())), 5, QStringLiteral("field edge"), QRectF()});
        } else if (kind == QLatin1String("secondary")) {
            if (!static_cast<QAbstractButton *>(w)->isChecked())
                shapes.append({w, inRoot(w, root, QRectF(w->rect())), 4, QStringLiteral("outline"),
                               QRectF()});
        } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
            shapes.append({w, inRoot(w, root, QRectF(checkBoxIndicator(box))), 3,
                           QStringLiteral("check box edge"), QRectF()});
        } else if (auto *toggle = qobject_cast<ToggleSwitch *>(w)) {
            const QRectF track = inRoot(w, root, toggle->trackRect());
            const QRectF thumb = inRoot(w, root, toggle->thumbRect());
            shapes.append({w, track, track.height() / 2, QStringLiteral("switch track"),
                           thumb.adjusted(-1, -1, 1, 1)});
            shapes.append({w, thumb, thumb.height() / 2, QStringLiteral("switch thumb"), QRectF()});
        }
    }
    return shapes;
}

bool ownsCentre(QWidget *w, QWidget *root, const QRectF &box)
{
    QWidget *top = root->window();
    const QPoint centre = box.center().toPoint();
    QWidget *hit = top->childAt(root == top ? centre : root->mapTo(top, centre));
    return !hit || hit == w || w->isAncestorOf(hit) || hit->isAncestorOf(w);
}

QString finding(QWidget *w, QWidget *root, const QRectF &box, const QString &what, double ratio)
{
    return describeWidget(w, root, box.center()) +
           QStringLiteral(": %1 contrast %2 < %3").arg(what).arg(ratio, 0, 'f', 2).arg(kMinimum);
}

// The control's outline as the focus should mark it, in its window's pixels.
QRect focusOutline(QWidget *w)
{
    QWidget *shape = fieldOf(w);
    if (!shape)
        shape = w;
    QRect local = shape->rect();
    if (auto *tabs = qobject_cast<QTabBar *>(w))
        local = tabs->tabRect(tabs->currentIndex());
    return local.translated(shape->mapTo(w->window(), QPoint(0, 0)));
}

// A list may mark the focus on its current row instead, where it shows one.
QRect currentRowOutline(QWidget *w)
{
    auto *view = qobject_cast<QAbstractItemView *>(w);
    if (!view || !view->currentIndex().isValid())
        return {};
    const QRect row = view->visualRect(view->currentIndex());
    if (!view->viewport()->rect().contains(row))
        return {};
    return row.translated(view->viewport()->mapTo(w->window(), QPoint(0, 0)));
}

bool isFocusKind(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QTabBar *>(w) ||
           qobject_cast<const QAbstractItemView *>(w) ||
           (isInput(w) && !isInner(w) && !readOnly(w));
}

// The contrast between two looks of the same place along an outline: the
// value that half the outline's length of pixels reaches.
double lookContrast(const QImage &before, const QImage &after, const QRect &outline,
                    const QPoint &origin)
{
    const QRect outer = outline.adjusted(-3, -3, 3, 3);
    const QRect inner = outline.adjusted(3, 3, -3, -3);
    QList<double> ratios;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            const QPoint p = QPoint(x, y) - origin;
            if (inner.contains(x, y) || !before.rect().contains(p))
                continue;
            ratios << contrastRatio(before.pixelColor(p), after.pixelColor(p));
        }
    }
    const qsizetype half = outline.width() + outline.height();
    if (ratios.size() <= half)
        return 0;
    std::nth_element(ratios.begin(), ratios.begin() + half, ratios.end(), std::greater<>());
    return ratios.at(half);
}

// The colour most of the part shows against the colour most of the rest of
// `whole` shows: the larger of the bands before and after the part, `along`
// the whole (a bar's track, the other rows of a list); -1 when either is too
// small to tell.
double partContrast(const QImage &picture, const QRect &part, const QRect &whole,
                    Qt::Orientation along)
{
    const QRect inside = part & whole & picture.rect();
    if (inside.width() < 2 || inside.height() < 2)
        return -1;
    QRect before = whole;
    QRect after = whole;
    if (along == Qt::Vertical) {
        before.setBottom(inside.top() - 1);
        after.setTop(inside.bottom() + 1);
    } else {
        before.setRight(inside.left() - 1);
        after.setLeft(inside.right() + 1);
    }
    const auto size = [](const QRect &r) { return r.isValid() ? r.width() * r.height() : 0; };
    const QRect rest = (size(before) >= size(after) ? before : after) & picture.rect();
    if (size(rest) < 4)
        return -1;
    return contrastRatio(QColor(commonColor(picture, inside)), QColor(commonColor(picture, rest)));
}

// Where a drop-down's open list is the root: its scroll bar's handle against
// the bar's track, and its current row (the one Enter picks) against the
// other rows, must stand 3:1 apart.
QStringList openListFindings(QWidget *root, const QImage &picture)
{
    QStringList found;
    if (!inOpenList(root))
        return found;
    for (QScrollBar *bar : root->findChildren<QScrollBar *>()) {
        if (!shown(bar, root) || bar->maximum() <= bar->minimum())
            continue;
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        if (bar->orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        option.subControls = QStyle::SC_All;
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                          QStyle::SC_ScrollBarSlider, bar);
        const QPoint origin = bar->mapTo(root, QPoint(0, 0));
        const QRect track = visibleRectIn(bar, root);
        const double ratio =
            partContrast(picture, handle.translated(origin), track, bar->orientation());
        if (ratio >= 0 && ratio < kMinimum)
            found << finding(bar, root, QRectF(track), QStringLiteral("scroll bar handle"), ratio);
    }
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
        const QModelIndex current = view->currentIndex();
        if (!shown(view, root) || !current.isValid())
            continue;
        const QPoint origin = view->viewport()->mapTo(root, QPoint(0, 0));
        const QRect rows = view->viewport()->rect().translated(origin);
        const QRect row = view->visualRect(current).translated(origin);
        const double ratio = partContrast(picture, row, rows, Qt::Vertical);
        if (ratio >= 0 && ratio < kMinimum)
            found << finding(view, root, QRectF(row), QStringLiteral("current row"), ratio);
    }
    return found;
}

} // namespace

QStringList edgeFindings(QWidget *root, const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QStringList found = openListFindings(root, rgb);
    for (const Shape &shape : edgeShapes(root)) {
        const QRect visible = visibleRectIn(shape.widget, root) & rgb.rect();
        if (!ownsCentre(shape.widget, root, shape.box))
            continue;
        const double ratio = edgeContrast(rgb, shape, visible);
        if (ratio >= 0 && ratio < kMinimum)
            found << finding(shape.widget, root, shape.box, shape.what, ratio);
    }
    return found;
}

QStringList focusFindings(QWidget *root)
{
    QWidget *window = root->window();
    // The focus shows only in the active window; a page embedded in a
    // scaled scene is looked at through its view.
    if (!window->isActiveWindow() || window->graphicsProxyWidget())
        return {};
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    // A card's control given the focus scrolls its card into view whole:
    // the focus and the lists are handed back as they were.
    const HeldView held(window);
    QStringList found;
    for (QWidget *w : std::as_const(widgets)) {
        if (!shown(w, root) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() ||
            !isFocusKind(w))
            continue;
        // Wholly in view and not covered.
        const auto inView = [w, window](const QRect &outline) {
            const QRect visible = visibleRectIn(fieldOf(w) ? fieldOf(w) : w, window);
            return !outline.isEmpty() && visible.contains(outline) &&
                   window->rect().contains(outline.adjusted(-3, -3, 3, 3)) &&
                   ownsCentre(w, window, outline);
        };
        QRect outline = focusOutline(w);
        if (!inView(outline))
            continue;
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QRect area = outline.adjusted(-3, -3, 3, 3);
        QImage before = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        w->setFocus(Qt::TabFocusReason);
        // A control that hands the focus on at once (to a view beside it) is
        // judged where the focus lands.
        QCoreApplication::processEvents();
        if (!w->hasFocus())
            continue;
        if (focusOutline(w) != outline) {
            // The focus scrolled its card into view: both looks are taken
            // where the control now stands.
            outline = focusOutline(w);
            w->clearFocus();
            QCoreApplication::processEvents();
            if (!inView(outline))
                continue;
            area = outline.adjusted(-3, -3, 3, 3);
            before = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
            w->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            if (!w->hasFocus() || focusOutline(w) != outline)
                continue;
        }
        const QImage after = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        // A list's current row, once it has the focus (it may set one then).
        const QRect row = currentRowOutline(w);
        w->clearFocus();
        if (before.size() != after.size())
            continue;
        double ratio = lookContrast(before, after, outline, area.topLeft());
        if (area.contains(row.adjusted(-3, -3, 3, 3)))
            ratio = std::max(ratio, lookContrast(before, after, row, area.topLeft()));
        if (ratio < kMinimum)
            found << finding(w, window, outline, QStringLiteral("focus"), ratio);
    }
    return found;
}

bool focusCheckedKind(const QWidget *w)
{
    return isFocusKind(w);
}

FocusLook focusLook(QWidget *w)
{
    FocusLook look;
    QWidget *window = w->window();
    const QRect outline = focusOutline(w);
    const QRect visible = visibleRectIn(fieldOf(w) ? fieldOf(w) : w, window);
    if (!w->hasFocus() || outline.isEmpty() || !visible.contains(outline))
        return look;
    const QRect area = outline.adjusted(-3, -3, 3, 3) & window->rect();
    const QImage with = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    const QRect row = currentRowOutline(w);
    w->clearFocus();
    QCoreApplication::processEvents();
    const bool moved = focusOutline(w) != outline;
    const QImage without = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    // Handed back as the walk found it (a grid given the focus by Tab would
    // hand it on to a card).
    w->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    if (moved || with.size() != without.size())
        return look;
    look.judged = true;
    look.changed = with != without;
    look.contrast = lookContrast(without, with, outline, area.topLeft());
    if (area.contains(row.adjusted(-3, -3, 3, 3)))
        look.contrast = std::max(look.contrast, lookContrast(without, with, row, area.topLeft()));
    return look;
}

} // namespace vantro_test
