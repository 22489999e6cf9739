#include "widget/confirm_delete_dialog.h"

#include "controllers/theme_provider.h"
#include "widget/dialog_answer.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

ConfirmDeleteDialog::ConfirmDeleteDialog(QWidget *context, const ThemeProvider &theme,
                                         const QString &title, const QString &detail)
    : DialogFrame(context ? context->window() : nullptr, theme.getTheme(), title)
{
    setObjectName(QStringLiteral("confirmDeleteDialog"));
    titleLabel()->setObjectName(QStringLiteral("confirmDeleteTitle"));
    if (!detail.isEmpty())
        addText(detail, QStringLiteral("confirmDeleteDetail"), Tone::Muted);
    m_no =
        addButton(ButtonKind::Secondary, QStringLiteral("NO"), QStringLiteral("confirmNoButton"));
    m_yes = addButton(ButtonKind::Destructive, QStringLiteral("YES"),
                      QStringLiteral("confirmYesButton"));
    m_no->setDefault(true);
    connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
}

QString ConfirmDeleteDialog::title() const
{
    return titleLabel()->text();
}

QCoro::Task<bool> ConfirmDeleteDialog::ask(QWidget *context, const ThemeProvider &theme,
                                           QString title, QString detail)
{
    // Deleted once answered, not on close: the answer reaches this coroutine
    // through the dialog after it has closed.
    QPointer<ConfirmDeleteDialog> dialog = new ConfirmDeleteDialog(context, theme, title, detail);
    dialog->open();
    // A dialog destroyed unanswered (its window closed under it) answers "NO".
    const int result = co_await dialogAnswer(dialog.data());
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}
