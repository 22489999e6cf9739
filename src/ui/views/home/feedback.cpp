/*
 * Runs the feedback dialog's send path. _submitForm checks the text, puts the dialog into its
 * sending state and starts a detached task that asks the store provider to send the message. When
 * the answer comes, the task calls finishSending only if the dialog is still visible, and shows a
 * snackbar over the host window. Both the dialog and the host are held by QPointer, since either
 * may be gone by then.
 */
#include "views/home/feedback.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "widget/truthy_snackbar.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCoro::Task<> send(QPointer<Feedback> dialog, Providers *providers, QString message,
                   QPointer<QWidget> host)
{
    bool sent = false;
    try {
        // An exception from the provider counts as not sent, the same as a false answer.
        sent = co_await providers->storeProvider().sendFeedback(message);
    } catch (const std::exception &e) {
        qWarning().noquote() << "sending feedback failed:" << e.what();
    }
    // The dialog may have been closed while the message was on its way: the
    // window still hears how it ended, as the text is no longer there to try
    // again with.
    const bool open = dialog && dialog->isVisible();
    if (open)
        dialog->finishSending(sent);
    // A failure while the dialog is still open shows no snackbar: the dialog stays up with its
    // text, so Submit can be pressed again.
    if (sent && host)
        truthy_snackbar::show(host, providers->themeProvider(),
                              QStringLiteral("Feedback sent successfully"), true);
    else if (!open && host)
        truthy_snackbar::show(host, providers->themeProvider(),
                              QStringLiteral("Feedback could not be sent"), false);
}

} // namespace

Feedback::Feedback(Providers &providers, QWidget *parent)
    : DialogFrame(parent, providers.themeProvider().getTheme(), QStringLiteral("Send Feedback"))
    , m_providers(providers)
    , m_field(new QPlainTextEdit(this))
    , m_error(nullptr)
    , m_submit(nullptr)
{
    setObjectName(QStringLiteral("feedbackDialog"));
    titleLabel()->setObjectName(QStringLiteral("feedbackTitle"));
    // For example, a 500-wide window gives 460, a 220-wide one is held at 200, and 801 or wider
    // (or no parent) gives 400.
    const int windowWidth = parentWidget() ? parentWidget()->width() : 801;
    setFixedWidth(windowWidth >= 801 ? 400 : qMax(200, windowWidth - 40));

    QLabel *label = addText(QStringLiteral("Enter Feedback/Report here..."),
                            QStringLiteral("feedbackCaption"), Tone::Muted);
    label->setBuddy(m_field);
    m_field->setObjectName(QStringLiteral("feedbackField"));
    m_field->setAccessibleName(label->text());
    m_field->setPlaceholderText(label->text());
    m_field->setTabChangesFocus(true);
    styleField(m_field);
    const QFontMetrics metrics(m_field->font());
    m_field->setFixedHeight(metrics.lineSpacing() * 5 + 16); // five lines
    body()->addWidget(m_field);
    m_error = addText(QString(), QStringLiteral("feedbackError"), Tone::Warning);
    m_error->hide();
    m_submit = addButton(ButtonKind::Primary, QStringLiteral("Submit feedback"),
                         QStringLiteral("submitFeedback"));
    // Closing before submitting sends nothing, as Escape or a tap beside the
    // dialog. Closed while a message is on its way, the message still goes,
    // and how it ended is shown over the window.
    addCloseButton();

    // _submitForm reads the field again itself, so this copy only keeps m_message current between
    // submits.
    connect(m_field, &QPlainTextEdit::textChanged, this,
            [this] { m_message = m_field->toPlainText(); });
    connect(m_submit, &QPushButton::clicked, this, &Feedback::_submitForm);
}

Feedback *Feedback::openOver(Providers &providers, QWidget *context)
{
    // The parent is the context's window, which sets the dialog's width and becomes the host that
    // snackbars show over.
    auto *dialog = new Feedback(providers, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void Feedback::setSending(bool sending)
{
    m_sending = sending;
    m_submit->setEnabled(!sending);
    m_submit->setText(sending ? QStringLiteral("Sending...") : QStringLiteral("Submit feedback"));
}

void Feedback::finishSending(bool sent)
{
    setSending(false);
    if (sent)
        accept();
}

void Feedback::_submitForm()
{
    // The button is disabled while sending; this guard also stops a direct call from starting a
    // second send.
    if (m_sending)
        return;
    m_message = m_field->toPlainText();
    // size() counts UTF-16 units, so 19 plain characters show the error and send nothing.
    if (m_message.size() < kMinLength) {
        m_error->setText(QStringLiteral("feedback is too short"));
        m_error->show();
        return;
    }
    m_error->hide();
    setSending(true);
    // The host is taken now because the dialog deletes itself on close and may not exist when the
    // answer arrives.
    QPointer<QWidget> host = parentWidget();
    fireAndForget(send(QPointer<Feedback>(this), &m_providers, m_message, host), "feedback");
}
