#include "button_check.h"

#include "contrast_check.h"
#include "paint_record.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHash>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace vantro_test {
namespace {

// A primary or destructive button's face against its ground, as a control's
// edge; a face of any other button at least stands apart as a face.
constexpr double kFaceMinimum = 3.0;
constexpr double kOtherFaceMinimum = 2.0;
// A face this close to its ground has none of its own: the button is
// outlined or bare text.
constexpr int kOwnFace = 12;

// A grey between near-black and near-white: the disabled looks of the
// theme (grey 300 and grey 500 in light mode, grey 900 and grey 700 in dark
// mode) are all such greys.
bool isGrey(QRgb c)
{
    const int high = std::max({qRed(c), qGreen(c), qBlue(c)});
    const int low = std::min({qRed(c), qGreen(c), qBlue(c)});
    const int mean = (qRed(c) + qGreen(c) + qBlue(c)) / 3;
    return high - low <= 10 && mean >= 0x18 && mean <= 0xE6;
}

QString hex(QRgb c)
{
    return QColor(c).name().toUpper();
}

bool judged(const QAbstractButton *button, const QWidget *root)
{
    if (!button->isVisible() || !button->isEnabled() || button->window() != root->window())
        return false;
    // Push and tool buttons only: side-bar entries, switches, check boxes
    // and radio buttons show a state, not an action. What Qt builds inside
    // its own widgets (a calendar's month button) goes with that widget.
    if ((!qobject_cast<const QPushButton *>(button) &&
         !qobject_cast<const QToolButton *>(button)) ||
        button->objectName().startsWith(QLatin1String("qt_")))
        return false;
    const QString kind = button->property("control").toString();
    if (kind == QLatin1String("field") || kind == QLatin1String("icon"))
        return false;
    return !button->text().trimmed().isEmpty();
}

// The colour of an outlined button's edge: what the band just inside its
// rectangle shows apart from the ground (corners left out), or 0 for none.
QRgb edgeColor(const QImage &picture, const QRect &rect, QRgb ground)
{
    constexpr int band = 3;
    constexpr int corner = 8;
    QHash<QRgb, int> counts;
    const auto take = [&](int x, int y) {
        const QRgb c = picture.pixel(x, y) | 0xFF000000;
        if (colorDistance(c, ground) > 24)
            ++counts[c];
    };
    for (int x = rect.left() + corner; x <= rect.right() - corner; ++x) {
        for (int d = 0; d < band; ++d) {
            take(x, rect.top() + d);
            take(x, rect.bottom() - d);
        }
    }
    for (int y = rect.top() + corner; y <= rect.bottom() - corner; ++y) {
        for (int d = 0; d < band; ++d) {
            take(rect.left() + d, y);
            take(rect.right() - d, y);
        }
    }
    // An edge runs along the sides; a few pixels of caption are no edge.
    const int sides = 2 * std::max(0, rect.width() - 2 * corner);
    QRgb best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(best))
            best = it.key();
    }
    return counts.value(best) * 2 >= sides ? best : 0;
}

} // namespace

QStringList buttonFindings(QWidget *root, const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QStringList found;
    const QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (!judged(button, root))
            continue;
        const QRect whole(button->mapTo(root, QPoint(0, 0)), button->size());
        const QRect rect = visibleRectIn(button, root) & rgb.rect();
        if (rect != whole || rect.width() < 24 || rect.height() < 20 ||
            !showsAt(button, root, rect.center()))
            continue;
        const QRgb face = commonColor(rgb, rect.adjusted(4, 4, -4, -4));
        const QRgb ground = colorAround(rgb, rect, 3);
        if (ground == 0)
            continue;
        const QString kind = button->property("control").toString();
        const bool themed =
            kind == QLatin1String("primary") || kind == QLatin1String("destructive");
        const bool filled = themed || (kind.isEmpty() && colorDistance(face, ground) > kOwnFace);
        const QString name = describeWidget(button, root);
        if (filled) {
            if (isGrey(face))
                found << name + QStringLiteral(": working button drawn grey like a disabled one"
                                               " (face %1)")
                                    .arg(hex(face));
            const double ratio = contrastRatio(QColor(face), QColor(ground));
            const double minimum = themed ? kFaceMinimum : kOtherFaceMinimum;
            if (ratio < minimum)
                found << name + QStringLiteral(": face contrast %1 < %2 against %3 around it")
                                    .arg(ratio, 0, 'f', 2)
                                    .arg(minimum)
                                    .arg(hex(ground));
            continue;
        }
        const QRgb edge = edgeColor(rgb, rect, ground);
        if (edge != 0 && isGrey(edge))
            found << name + QStringLiteral(": working button outlined grey like a disabled one"
                                           " (edge %1)")
                                .arg(hex(edge));
    }
    return found;
}

} // namespace vantro_test
