/*
 * Turns a dialog's end into an awaitable result: a local relay object passes on the dialog's
 * finished result, or Rejected if the dialog is destroyed, and the coroutine resumes on the first
 * relay.
 */
#include "widget/dialog_answer.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QPointer>

namespace {
// Carries the dialog's answer, from its "finished" or from its destruction.
class Answer : public QObject
{
    Q_OBJECT
signals:
    void given(int result);
};
} // namespace

QCoro::Task<int> dialogAnswer(QDialog *dialog)
{
    if (!dialog)
        co_return QDialog::Rejected;
    // Lives in the coroutine frame, so its connections end when the coroutine returns.
    Answer answer;
    QObject::connect(dialog, &QDialog::finished, &answer, &Answer::given);
    QObject::connect(dialog, &QObject::destroyed, &answer,
                     [&answer] { emit answer.given(QDialog::Rejected); });
    co_return co_await qCoro(&answer, &Answer::given);
}

#include "dialog_answer.moc"
