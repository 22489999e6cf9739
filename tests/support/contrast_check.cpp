/*
 * Finds text, icons and check marks drawn with too little contrast in a rendered picture of a
 * widget tree. contrastFindings converts the picture once and runs three checks: texts and images
 * come from a PaintRecord taken while painting, and marks come from the check boxes, radio buttons
 * and switch-like buttons under root. Each check narrows its area to what is visible, skips what
 * another widget covers at the area's centre, takes the ground as the commonest colour in or
 * around the area, and compares ink and ground with contrastRatio. Each finding is one text line
 * built by finding.
 */
#include "contrast_check.h"

#include "paint_record.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHash>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <cmath>
#include <functional>

namespace vantro_test {
namespace {

// The WCAG AA minimums: 4.5:1 for text, 3:1 for icons and marks.
constexpr double kTextMinimum = 4.5;
constexpr double kMarkMinimum = 3.0;

// Relative luminance: each channel is linearised from sRGB and weighted, so white gives 1.0 and
// black 0.
double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        // For v = 255: v becomes 1.0 and ((1 + 0.055) / 1.055)^2.4 = 1.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// A colour laid over an opaque ground with its alpha.
QColor over(const QColor &ink, const QColor &ground)
{
    // Plain alpha blend; black ink at alpha 0.5 over white gives (0.5, 0.5, 0.5).
    const double a = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * a + ground.redF() * (1 - a)),
                            float(ink.greenF() * a + ground.greenF() * (1 - a)),
                            float(ink.blueF() * a + ground.blueF() * (1 - a)));
}

// The colour most pixels of the area show (the pixels `take` accepts), 0
// when it accepts none. Close colours count as one, so that the rows of a
// gradient make one ground; the ground is the commonest colour among them.
QRgb mostFrequent(const QImage &picture, const QRect &area,
                  const std::function<bool(int, int)> &take = {})
{
    // Keeps the top five bits of each channel in a 15-bit key, so channel values 0x10 to 0x17 fall
    // into one bucket.
    const auto bucketOf = [](QRgb c) {
        return (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3);
    };
    QHash<int, int> buckets;
    QHash<QRgb, int> exact;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (take && !take(x, y))
                continue;
            ++buckets[bucketOf(line[x])];
            // Alpha is forced to opaque, so every counted colour is nonzero and 0 can mean none.
            ++exact[line[x] | 0xFF000000];
        }
    }
    // First the bucket with the most pixels; on a tie the one the hash yields first wins.
    int bucket = -1;
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it) {
        if (bucket < 0 || it.value() > buckets.value(bucket))
            bucket = it.key();
    }
    // Then, within that bucket, the commonest exact colour; an empty area or a filter accepting
    // nothing leaves 0.
    QRgb best = 0;
    for (auto it = exact.cbegin(); it != exact.cend(); ++it) {
        if (bucketOf(it.key()) == bucket && (best == 0 || it.value() > exact.value(best)))
            best = it.key();
    }
    return best;
}

// The colour of the area farthest from `from`.
QRgb farthest(const QImage &picture, const QRect &area, QRgb from)
{
    // An empty area returns `from`; otherwise far starting at -1 makes the first pixel a
    // candidate.
    QRgb best = from;
    int far = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const int d = colorDistance(line[x], from);
            if (d > far) {
                far = d;
                best = line[x];
            }
        }
    }
    return best;
}

} // namespace

QRgb colorAround(const QImage &picture, const QRect &rect, int width)
{
    // The ring `width` pixels wide around rect, clipped to the picture; the filter drops rect's
    // own pixels so only the band is counted.
    const QRect outer = rect.adjusted(-width, -width, width, width) & picture.rect();
    return mostFrequent(picture, outer, [&](int x, int y) { return !rect.contains(x, y); });
}

bool showsAt(const QWidget *w, QWidget *root, const QPoint &at)
{
    QWidget *top = root->window();
    // childAt takes coordinates in the top window, so root's point is mapped unless root is that
    // window.
    const QWidget *hit = top->childAt(root == top ? at : root->mapTo(top, at));
    // The widget shows when nothing is hit, or when the hit is the widget, inside it or one of its
    // ancestors; any other widget covers it there.
    return !hit || hit == w || w->isAncestorOf(hit) || hit->isAncestorOf(w);
}

namespace {

bool exempt(const QWidget *w)
{
    // Null and disabled widgets are skipped by every check.
    return !w || !w->isEnabled();
}

QString finding(const QWidget *w, QWidget *root, const QPointF &at, const QString &text,
                const QString &what, double ratio, double minimum)
{
    QString line = describeWidget(w, root, at);
    // The quoted text has its whitespace simplified and is cut to 40 characters.
    if (!text.isEmpty())
        line += QStringLiteral(" \"%1\"").arg(text.simplified().left(40));
    return line +
           QStringLiteral(": %1 contrast %2 < %3").arg(what).arg(ratio, 0, 'f', 2).arg(minimum);
}

void checkTexts(QWidget *root, const QImage &picture, const PaintRecord &record, QStringList &found)
{
    for (const PaintedText &text : record.texts) {
        if (exempt(text.widget) || text.text.trimmed().isEmpty())
            continue;
        QRectF area = text.box;
        if (!text.clip.isNull())
            area &= text.clip;
        const QRect box = area.toAlignedRect() & visibleRectIn(text.widget, root) & picture.rect();
        // Boxes under 3 wide or 5 high are skipped, as is text another widget covers at the box's
        // centre.
        if (box.width() < 3 || box.height() < 5 || !showsAt(text.widget, root, box.center()))
            continue;
        // The ground is what most of the box shows once the ink's own pixels
        // are set aside (a bold text may outnumber each row of a gradient).
        QRgb ground = 0;
        // Only an opaque-enough solid pen guides the search: pixels within distance 40 of it are
        // left out.
        if (text.solid && text.ink.alphaF() > 0.5) {
            const QRgb pen = text.ink.rgb();
            ground = mostFrequent(picture, box, [&](int x, int y) {
                return colorDistance(picture.pixel(x, y), pen) > 40;
            });
        }
        // Falls back to the whole box when every pixel lay near the pen.
        if (ground == 0)
            ground = mostFrequent(picture, box);
        // A solid pen is blended over the ground with its alpha; any other pen takes the pixel
        // farthest from the ground as its ink.
        QColor ink =
            text.solid ? over(text.ink, QColor(ground)) : QColor(farthest(picture, box, ground));
        const double ratio = contrastRatio(ink, QColor(ground));
        // Drawn but covered by something painted later: the picture shows
        // nothing near the pen's colour there.
        const int gap = colorDistance(ink.rgb(), ground);
        // White ink on black has a gap of about 441; if no pixel is even 220 away from the ground,
        // the text is taken as covered and skipped. Below ratio 1.5 the text is still judged.
        if (ratio >= 1.5 && colorDistance(farthest(picture, box, ground), ground) < gap / 2)
            continue;
        if (ratio < kTextMinimum)
            found << finding(text.widget, root, box.center(), text.text, QStringLiteral("text"),
                             ratio, kTextMinimum);
    }
}

// A picture of one colour with transparent parts: an icon or a mark. Its
// colour, or nothing for photographs, logos and the like.
std::optional<QColor> glyphColor(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    int clear = 0;
    int solid = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Alpha from 1 to 199, such as antialiased edges, counts as neither clear nor solid.
            const int a = qAlpha(line[x]);
            if (a == 0)
                ++clear;
            else if (a >= 200) {
                ++solid;
                ++counts[line[x] | 0xFF000000];
            }
        }
    }
    // An icon leaves most of its square clear; a panel a style painted
    // ahead (a button's face) is opaque but for its rounded corners.
    const int all = argb.width() * argb.height();
    // A 24 by 24 image needs at least 144 clear pixels of 576 and at least 4 solid ones.
    if (solid < 4 || clear * 4 < all)
        return std::nullopt;
    QRgb main = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(main))
            main = it.key();
    }
    int near = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (colorDistance(it.key(), main) <= 48)
            near += it.value();
    }
    // At least nine tenths of the solid pixels must lie within distance 48 of the main colour; 200
    // solid pixels need 180 near.
    if (near < solid * 9 / 10)
        return std::nullopt;
    return QColor(main);
}

void checkIcons(QWidget *root, const QImage &picture, const PaintRecord &record, QStringList &found)
{
    for (const PaintedImage &drawn : record.images) {
        if (exempt(drawn.widget))
            continue;
        const std::optional<QColor> color = glyphColor(drawn.image);
        if (!color)
            continue;
        const QRect target = drawn.target.toAlignedRect();
        QRect area = target & visibleRectIn(drawn.widget, root) & picture.rect();
        if (!drawn.clip.isNull())
            area &= drawn.clip.toAlignedRect();
        if (area.width() < 4 || area.height() < 4 || !showsAt(drawn.widget, root, area.center()))
            continue;
        // What shows through the icon's transparent pixels is its ground.
        const QImage scaled =
            drawn.image.convertToFormat(QImage::Format_ARGB32)
                .scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const auto clear = [&](int x, int y) {
            // x and y are picture coordinates inside the target, shifted into the scaled image.
            return qAlpha(scaled.pixel(x - target.left(), y - target.top())) == 0;
        };
        QRgb ground = mostFrequent(picture, area, clear);
        // When no clear pixel of the icon is visible, the ring around the area stands in as
        // ground.
        if (ground == 0)
            ground = colorAround(picture, area);
        QColor ink = *color;
        // The drawing's opacity becomes the ink's alpha, so a faded icon is blended over the
        // ground before the ratio is taken.
        ink.setAlphaF(drawn.opacity);
        const double ratio = contrastRatio(over(ink, QColor(ground)), QColor(ground));
        if (ratio < kMarkMinimum)
            found << finding(drawn.widget, root, area.center(), QString(), QStringLiteral("icon"),
                             ratio, kMarkMinimum);
    }
}

// Check boxes, radio buttons and switches: the mark must stand out from the
// ground around it, and a ticked box's tick from the box.
void checkMarks(QWidget *root, const QImage &picture, QStringList &found)
{
    QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : std::as_const(buttons)) {
        if (!button->isVisible() || exempt(button) || !button->isCheckable() ||
            button->window() != root->window())
            continue;
        QRect mark;
        const bool box = qobject_cast<QCheckBox *>(button);
        const bool radio = qobject_cast<QRadioButton *>(button);
        if (box || radio) {
            // The option carries the checked state, so the style returns the indicator rectangle
            // for that state, in button coordinates.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.state |= button->isChecked() ? QStyle::State_On : QStyle::State_Off;
            mark = button->style()->subElementRect(box ? QStyle::SE_CheckBoxIndicator
                                                       : QStyle::SE_RadioButtonIndicator,
                                                   &option, button);
        } else if (QString::fromLatin1(button->metaObject()->className()).contains("Switch")) {
            mark = button->rect();
        } else {
            continue;
        }
        mark.translate(button->mapTo(root, QPoint(0, 0)));
        mark &= visibleRectIn(button, root) & picture.rect();
        if (mark.width() < 4 || mark.height() < 4 || !showsAt(button, root, mark.center()))
            continue;
        const QRgb ground = colorAround(picture, mark);
        // The ratio of the mark's most distinct pixel against the ring around it.
        double ratio = contrastRatio(QColor(farthest(picture, mark, ground)), QColor(ground));
        // A ticked box shows it by a fill that stands out from the ground or
        // by a tick that stands out from the fill.
        if ((box || radio) && button->isChecked()) {
            // Inset 2 pixels so the box's border stays out of the fill.
            const QRect inside = mark.adjusted(2, 2, -2, -2);
            const QRgb fill = mostFrequent(picture, inside);
            const double tick =
                contrastRatio(QColor(farthest(picture, inside, fill)), QColor(fill));
            // Outline 4.0 against the ground, fill 1.2, tick 5.0 against the fill gives min(4.0,
            // max(5.0, 1.2)) = 4.0 and passes; a tick of 2.0 gives 2.0 and fails.
            ratio = std::min(ratio, std::max(tick, contrastRatio(QColor(fill), QColor(ground))));
        }
        if (ratio < kMarkMinimum)
            found << finding(button, root, mark.center(), QString(), QStringLiteral("mark"), ratio,
                             kMarkMinimum);
    }
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Symmetric and at least 1; black on white gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QStringList contrastFindings(QWidget *root, const QImage &picture, const PaintRecord &record)
{
    // The helpers read scan lines as QRgb, so every check works on this 32-bit copy.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QStringList found;
    checkTexts(root, rgb, record, found);
    checkIcons(root, rgb, record, found);
    checkMarks(root, rgb, found);
    return found;
}

QRgb commonColor(const QImage &picture, const QRect &area)
{
    // Clipped to the picture so scan-line reads stay in range.
    return mostFrequent(picture, area & picture.rect());
}

int colorDistance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int bl = qBlue(a) - qBlue(b);
    // Euclidean distance in RGB, ignoring alpha, from 0 up to 441 for black against white.
    return int(std::sqrt(double(r * r + g * g + bl * bl)));
}

} // namespace vantro_test
