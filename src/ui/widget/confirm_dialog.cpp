#include "widget/confirm_dialog.h"

#include "controllers/theme_provider.h"
#include "widget/dialog_answer.h"
#include "widget/dialog_frame.h"
#include "widget/host_window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace confirm_dialog {

QCoro::Task<bool> ask(QWidget *context, const ThemeProvider &theme, QString title)
{
    QPointer<DialogFrame> dialog = new DialogFrame(hostWindow(context), theme.getTheme(), title);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->titleLabel()->setObjectName(QStringLiteral("confirmTitle"));
    QPushButton *no =
        dialog->addButton(ButtonKind::Secondary, QStringLiteral("NO"), QStringLiteral("noButton"));
    QPushButton *yes = dialog->addButton(ButtonKind::Destructive, QStringLiteral("YES"),
                                         QStringLiteral("yesButton"));
    // Enter answers "NO": removing something takes a deliberate press.
    no->setDefault(true);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->open();
    // A dialog destroyed unanswered (its window closed under it) answers "NO".
    const int result = co_await dialogAnswer(dialog.data());
    // Deleted here, not on close: the answer must reach this coroutine first.
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

} // namespace confirm_dialog
