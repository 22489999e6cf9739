#pragma once

#include <QImage>
#include <QStringList>

class QWidget;

namespace vantro_test {

// Working buttons that do not look like working buttons in `picture`, the
// rendered look of `root` (unscaled), one line each:
// - an enabled captioned button drawn grey: the theme draws a disabled
//   button grey (a filled one's face, an outlined one's edge and caption)
//   and every working kind in a colour, so a grey face or edge reads as
//   "cannot be pressed";
// - a primary or destructive button whose face stands less than 3:1 from
//   what lies around it (the page, a bar, a sheet), or any other push or
//   tool button with a face of its own less than 2:1, so that it reads as a
//   label on that ground.
// Only push and tool buttons count; fields, icon buttons and the parts Qt
// builds inside its own widgets are left out; so are buttons drawn as bare
// text, and what another widget covers.
QStringList buttonFindings(QWidget *root, const QImage &picture);

} // namespace vantro_test
