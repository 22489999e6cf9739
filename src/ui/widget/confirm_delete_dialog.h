#pragma once

#include "widget/dialog_frame.h"

#include <QCoro/QCoroTask>
#include <QString>

class QPushButton;
class ThemeProvider;

// The question before a record is deleted from a list: the title (the
// record's name in it) with "YES" as the destructive action and "NO".
// Opened with open(); ask() answers once the user has chosen, after the
// dialog closed.
class ConfirmDeleteDialog : public DialogFrame
{
    Q_OBJECT
public:
    // `detail`, when given, stands under the title in a smaller font.
    ConfirmDeleteDialog(QWidget *context, const ThemeProvider &theme, const QString &title,
                        const QString &detail = {});

    QString title() const;
    QPushButton *yesButton() const { return m_yes; }
    QPushButton *noButton() const { return m_no; }

    // Opens the dialog and answers true for "YES", false for "NO" or a
    // dismissal. The dialog is deleted once it has answered.
    static QCoro::Task<bool> ask(QWidget *context, const ThemeProvider &theme, QString title,
                                 QString detail = {});

private:
    QPushButton *m_no;
    QPushButton *m_yes;
};
