#pragma once

#include <QString>

class QDialog;
struct ThemeData;

// Qt's own dialogs (the file chooser, the print dialog) in the theme's
// colours, as the program's dialogs are (DialogFrame): the panel and its
// text, the shared buttons, fields and drop-downs. `ownRules` is the style
// of what only that dialog has (its lists, its groups).
namespace qt_dialog_theme {

void apply(QDialog *dialog, const ThemeData &theme, const QString &ownRules);

} // namespace qt_dialog_theme
