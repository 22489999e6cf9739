#pragma once

#include "widget/dialog_frame.h"

class Providers;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The feedback form in its dialog: five lines of text, sent when 20
// characters or more. On success the dialog closes and "Feedback sent
// successfully" shows; otherwise it stays open with the text. Closed while
// sending, the message goes on and the window shows how it ended.
class Feedback : public DialogFrame
{
    Q_OBJECT
public:
    Feedback(Providers &providers, QWidget *parent = nullptr);

    static constexpr int kMinLength = 20;
    // Opens a new dialog (deleted when closed) over the context's window.
    static Feedback *openOver(Providers &providers, QWidget *context);

    void _submitForm();
    bool isSending() const { return m_sending; }
    // The service's answer: the sending state ends; accepted closes the dialog.
    void finishSending(bool sent);

private:
    void setSending(bool sending);
    Providers &m_providers;
    QPlainTextEdit *m_field;
    QLabel *m_error;
    QPushButton *m_submit;
    QString m_message;
    bool m_sending = false;
};
