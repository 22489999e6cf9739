#pragma once

#include <QStringList>

class QWidget;

namespace vantro_test {
struct PaintRecord;

// The screens `root` shows that leave no way out, one line each:
// - a screen of the home page's content area offers a way back or to the
//   menu: the side bar in view, or a Back or Menu button;
// - a page opened above the home page (a sign-in form, say) offers a Back
//   button.
// A button counts when it is shown and enabled, at least half of it lies in
// view (or it lies in a scroll area, scrolled away), and it has drawn its
// icon or caption. The finding names the screen
// and why each Back or Menu button it holds does not count.
QStringList wayOutFindings(QWidget *root, const PaintRecord &record);

} // namespace vantro_test
