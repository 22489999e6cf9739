/*
 * Measures text with the font's metrics. When the text is wider than the width, it splits it into
 * a first line broken at a word and a second line that is elided.
 */
#include "helper/text_fit.h"

#include <QFontMetrics>

namespace text_fit {

QString twoLines(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    if (width <= 0 || metrics.horizontalAdvance(text) <= width)
        return text;
    // Break the first line at the last word that fits.
    int cut = 0;
    for (int i = 1; i <= text.size(); ++i) {
        if (metrics.horizontalAdvance(text.left(i)) > width)
            break;
        cut = i;
    }
    // Looking one character past the fit lets a space right after it count. In "Fresh Apples" with
    // "Fresh App" fitting, cut goes from 9 to 6, giving "Fresh" and then "Apples".
    const int space = text.left(cut + 1).lastIndexOf(QLatin1Char(' '));
    if (space > 0 && cut < text.size())
        cut = space + 1;
    const QString first = text.left(cut).trimmed();
    const QString rest = metrics.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, width);
    return first + QLatin1Char('\n') + rest;
}

} // namespace text_fit
