#include "contrast_check.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QWidget>

#include <cmath>

namespace vantro_test {
namespace {

double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The text a widget shows, or nothing for widgets that show no words.
QString shownText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->pixmap().isNull() ? label->text().simplified() : QString();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text().simplified();
    return {};
}

// The part of the widget its window shows: its rectangle cut by every ancestor's.
QRect visibleRect(const QWidget *w)
{
    const QWidget *top = w->window();
    QRect rect(w->mapTo(top, QPoint(0, 0)), w->size());
    for (const QWidget *up = w->parentWidget(); up && up != top; up = up->parentWidget())
        rect &= QRect(up->mapTo(top, QPoint(0, 0)), up->size());
    return rect;
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QStringList lowContrastTexts(QWidget *root, const QImage &picture, double minimum)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    QStringList found;
    for (QWidget *w : std::as_const(widgets)) {
        const QString text = shownText(w);
        if (text.isEmpty() || !w->isVisible() || !w->isEnabled() || w->window() != root->window())
            continue;
        const QRect rect = visibleRect(w) & picture.rect();
        if (rect.width() < 4 || rect.height() < 6)
            continue;
        // A text under an overlay (a panel slid over it) is not what shows there.
        const QWidget *hit = w->window()->childAt(rect.center());
        if (!hit || !(hit == w || w->isAncestorOf(hit) || hit->isAncestorOf(w)))
            continue;
        QHash<QRgb, int> counts;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                ++counts[picture.pixel(x, y) | 0xFF000000];
        }
        QRgb ground = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                ground = it.key();
            }
        }
        double best = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            best = std::max(best, contrastRatio(QColor(ground), QColor(it.key())));
        if (best < minimum) {
            found << QStringLiteral("%1 \"%2\": %3")
                         .arg(w->objectName().isEmpty()
                                  ? QString::fromLatin1(w->metaObject()->className())
                                  : w->objectName(),
                              text.left(40))
                         .arg(best, 0, 'f', 2);
        }
    }
    return found;
}

} // namespace vantro_test
