#include "views/home/feedback.h"

#include "constants/theme_style.h"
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
        sent = co_await providers->storeProvider().sendFeedback(message);
    } catch (const std::exception &e) {
        qWarning().noquote() << "sending feedback failed:" << e.what();
    }
    if (!dialog)
        co_return;
    dialog->finishSending(sent);
    if (sent && host)
        truthy_snackbar::show(host, providers->themeProvider(),
                              QStringLiteral("Feedback sent successfully"), true);
}

} // namespace

Feedback::Feedback(Providers &providers, QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_field(new QPlainTextEdit(this))
    , m_error(new QLabel(this))
    , m_submit(new QPushButton(QStringLiteral("Submit feedback"), this))
{
    setObjectName(QStringLiteral("feedbackDialog"));
    setWindowTitle(QStringLiteral("Send Feedback"));
    setModal(true);
    const ThemeData &theme = providers.themeProvider().getTheme();
    const int windowWidth = parent ? parent->window()->width() : 801;
    setFixedSize(windowWidth >= 801 ? 400 : qMax(200, windowWidth - 40), 330);

    auto *title = new QLabel(QStringLiteral("Send Feedback"), this);
    title->setTextFormat(Qt::PlainText);
    theme_style::setFont(title, 24, 600);
    auto *label = new QLabel(QStringLiteral("Enter Feedback/Report here..."), this);
    label->setBuddy(m_field);
    m_field->setObjectName(QStringLiteral("feedbackField"));
    m_field->setAccessibleName(label->text());
    m_field->setPlaceholderText(label->text());
    m_field->setTabChangesFocus(true);
    const QFontMetrics metrics(m_field->font());
    m_field->setFixedHeight(metrics.lineSpacing() * 5 + 12); // five lines
    m_error->setObjectName(QStringLiteral("feedbackError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(theme_style::css(theme.errorColor)));
    m_error->hide();
    m_submit->setObjectName(QStringLiteral("submitFeedback"));
    m_submit->setAccessibleName(m_submit->text());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(label);
    layout->addWidget(m_field);
    layout->addWidget(m_error);
    layout->addStretch(1);
    layout->addWidget(m_submit);
    connect(m_field, &QPlainTextEdit::textChanged, this,
            [this] { m_message = m_field->toPlainText(); });
    connect(m_submit, &QPushButton::clicked, this, &Feedback::_submitForm);
}

Feedback *Feedback::openOver(Providers &providers, QWidget *context)
{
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
    if (m_sending)
        return;
    m_message = m_field->toPlainText();
    if (m_message.size() < kMinLength) {
        m_error->setText(QStringLiteral("feedback is too short"));
        m_error->show();
        return;
    }
    m_error->hide();
    setSending(true);
    QPointer<QWidget> host = parentWidget();
    fireAndForget(send(QPointer<Feedback>(this), &m_providers, m_message, host), "feedback");
}
