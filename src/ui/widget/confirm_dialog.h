#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;
class ThemeProvider;

namespace confirm_dialog {

// A question with "YES" (in the error colour) and "NO" (a raised button on
// the error colour), opened with open(); true when "YES" was pressed.
QCoro::Task<bool> ask(QWidget *context, const ThemeProvider &theme, QString title);

} // namespace confirm_dialog
