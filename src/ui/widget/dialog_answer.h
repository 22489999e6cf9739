#pragma once

#include <QCoro/QCoroTask>

class QDialog;

// The result a dialog opened with open() finishes with. A dialog destroyed
// unanswered (its window closed under it) counts as rejected: the coroutine
// waiting for it ends instead of waiting for ever.
QCoro::Task<int> dialogAnswer(QDialog *dialog);
