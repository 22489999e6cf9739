#include "widget/confirm_delete_dialog.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "widget/dialog_answer.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDeleteDialog::ConfirmDeleteDialog(QWidget *context, const ThemeProvider &theme,
                                         const QString &title, const QString &detail)
    : QDialog(context ? context->window() : nullptr)
    , m_title(new QLabel(title, this))
    , m_yes(new QPushButton(QStringLiteral("YES"), this))
    , m_no(new QPushButton(QStringLiteral("NO"), this))
{
    setObjectName(QStringLiteral("confirmDeleteDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);

    m_title->setObjectName(QStringLiteral("confirmDeleteTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    theme_style::setFont(m_title, 16);

    m_yes->setObjectName(QStringLiteral("confirmYesButton"));
    m_yes->setAccessibleName(QStringLiteral("YES"));
    m_yes->setFlat(true);
    QPalette yes = m_yes->palette();
    yes.setColor(QPalette::ButtonText, theme.getTheme().errorColor);
    m_yes->setPalette(yes);
    m_no->setObjectName(QStringLiteral("confirmNoButton"));
    m_no->setAccessibleName(QStringLiteral("NO"));
    m_no->setFlat(true);
    m_no->setDefault(true);
    connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 12);
    column->addWidget(m_title);
    if (!detail.isEmpty()) {
        auto *text = new QLabel(detail, this);
        text->setObjectName(QStringLiteral("confirmDeleteDetail"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        theme_style::setFont(text, 14);
        column->addSpacing(5);
        column->addWidget(text);
    }
    column->addSpacing(12);
    column->addLayout(buttons);
    setMinimumWidth(280);
}

QString ConfirmDeleteDialog::title() const
{
    return m_title->text();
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
