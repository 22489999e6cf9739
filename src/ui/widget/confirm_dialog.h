#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;
class ThemeProvider;

namespace confirm_dialog {

// A question before something is removed, in the shared dialog frame: "YES"
// carries the destructive emphasis, "NO" (the default) is secondary. Opened
// with open(); true when "YES" was pressed.
QCoro::Task<bool> ask(QWidget *context, const ThemeProvider &theme, QString title);

} // namespace confirm_dialog
