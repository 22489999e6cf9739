#pragma once

#include <QString>

class QFont;

namespace text_fit {

// A name set in at most two lines of `width` pixels for a word-wrapping
// label: the first line breaks after the last word that fits (inside a word
// too long for a line), the second ends in an ellipsis when cut.
QString twoLines(const QString &text, const QFont &font, int width);

} // namespace text_fit
