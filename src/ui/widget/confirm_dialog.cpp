#include "widget/confirm_dialog.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "widget/dialog_answer.h"
#include "widget/host_window.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace confirm_dialog {

QCoro::Task<bool> ask(QWidget *context, const ThemeProvider &theme, QString title)
{
    const ThemeData &colours = theme.getTheme();
    QPointer<QDialog> dialog = new QDialog(hostWindow(context));
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setModal(true);
    dialog->setAccessibleName(title);
    auto *text = new QLabel(title, dialog);
    text->setObjectName(QStringLiteral("confirmTitle"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    theme_style::setFont(text, 16);
    auto *yes = new QPushButton(QStringLiteral("YES"), dialog);
    yes->setObjectName(QStringLiteral("yesButton"));
    yes->setFlat(true);
    yes->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px; }")
                           .arg(colours.errorColor.name()));
    auto *no = new QPushButton(QStringLiteral("NO"), dialog);
    no->setObjectName(QStringLiteral("noButton"));
    no->setDefault(true);
    no->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                     " border-radius: 4px; padding: 8px 16px; }")
                          .arg(colours.errorColor.name()));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(text);
    layout->addLayout(buttons);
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
