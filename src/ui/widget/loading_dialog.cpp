/*
 * Builds the modal loading dialog and the Handle that ends it. The dialog covers its host window:
 * followHost() copies the host's global position and size at construction, and again whenever the
 * event filter sees the host move or resize. paintEvent dims that whole area. reject() and
 * closeEvent() refuse every close until finish() sets m_finishing, so the dialog is removed by
 * finish(), which Handle::close() and the Handle's destructor call. After that, close() goes
 * through and WA_DeleteOnClose deletes it. showMDialog() opens one without blocking and wraps it
 * in a Handle.
 */
#include "widget/loading_dialog.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "widget/host_window.h"
#include "widget/my_circular_progress_indicator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace loading_dialog {

LoadingDialog::LoadingDialog(QWidget *host, const ThemeProvider &theme, const QString &text)
    : QDialog(host, Qt::Dialog | Qt::FramelessWindowHint)
    , m_panel(new QWidget(this))
    , m_text(text)
    , m_opener(keyHolder(host))
{
    setObjectName(QStringLiteral("loadingDialog"));
    // A translucent window, so paintEvent's dark fill lets the host show through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    const ThemeData &data = theme.getTheme();

    m_panel->setObjectName(QStringLiteral("loadingPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    m_panel->setStyleSheet(QStringLiteral("#loadingPanel { background: %1; border-radius: 4px; }")
                               .arg(theme_style::color(theme_style::Role::Panel).name()));
    auto *row = new QHBoxLayout(m_panel);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(20);
    auto *ring = new MyCircularProgressIndicator(m_panel);
    ring->setColor(data.primaryColor);
    ring->setFixedSize(40, 40);
    auto *label = new QLabel(text, m_panel);
    label->setObjectName(QStringLiteral("loadingText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    theme_style::setFont(label, 16, 600);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, data.smallTitleColor);
    label->setPalette(p);
    // Caps the text at three lines of its font; longer text is cut off.
    label->setMaximumHeight(3 * label->fontMetrics().lineSpacing());
    // How far the work is, under the text; shown once the caller says.
    m_detail = new QLabel(m_panel);
    m_detail->setObjectName(QStringLiteral("loadingDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setPalette(p);
    m_detail->hide();
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(label);
    texts->addWidget(m_detail);
    row->addWidget(ring, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);

    // Centred by stretches, not by alignment: the panel's height then follows
    // the width it is given (an aligned panel is measured at the dialog's width
    // and its wrapped text cut to one line).
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(m_panel);
    centre->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
    m_panel->setMinimumWidth(280);
    m_panel->setMaximumWidth(480);

    // Watches the host so that the dialog follows it when the host moves or resizes.
    if (host)
        host->installEventFilter(this);
    // Matches the host at once. With no host, the dialog keeps its own geometry.
    followHost();
    accessibility::announce(this, text, accessibility::Kind::Status);
}

QString LoadingDialog::text() const
{
    return m_text;
}

QString LoadingDialog::detail() const
{
    return m_detail->text();
}

void LoadingDialog::setDetail(const QString &detail)
{
    m_detail->setText(detail);
    // An empty detail hides the line, so it takes no space.
    m_detail->setVisible(!detail.isEmpty());
}

void LoadingDialog::finish()
{
    // The keys go back where they were when it had them (not when another
    // window, or another program, took them meanwhile).
    const bool hadKeys = QApplication::activeWindow() == this;
    // Must be set before close(), because closeEvent ignores every close while it is false.
    m_finishing = true;
    done(QDialog::Accepted);
    close();
    if (hadKeys)
        giveFocusBack(m_opener);
}

// QDialog's own reject() would close the dialog; this override leaves it open.
void LoadingDialog::reject()
{
    // Escape and the back action do not close it.
}

void LoadingDialog::closeEvent(QCloseEvent *event)
{
    if (!m_finishing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void LoadingDialog::followHost()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    // Global coordinates, because the dialog is a top-level window of its own.
    setGeometry(QRect(host->mapToGlobal(QPoint(0, 0)), host->size()));
}

bool LoadingDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only the host's own move and resize events matter; every event still goes on to QDialog.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        followHost();
    return QDialog::eventFilter(watched, event);
}

void LoadingDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 66)); // black at 26 %
}

Handle::Handle(LoadingDialog *dialog)
    : m_dialog(dialog)
{
}

Handle::Handle(Handle &&other) noexcept
    : m_dialog(other.m_dialog)
{
    // Clearing the source leaves a single owner, so the moved-from handle's destructor finishes
    // nothing.
    other.m_dialog.clear();
}

Handle &Handle::operator=(Handle &&other) noexcept
{
    // Moving a handle onto itself does nothing. Otherwise the dialog held so far is finished
    // before the new one is taken over.
    if (this != &other) {
        close();
        m_dialog = other.m_dialog;
        other.m_dialog.clear();
    }
    return *this;
}

Handle::~Handle()
{
    close();
}

void Handle::close()
{
    // The QPointer is null once the dialog has been deleted, so closing twice, or after the dialog
    // went away, does nothing.
    if (m_dialog)
        m_dialog->finish();
    m_dialog.clear();
}

bool Handle::isOpen() const
{
    // False after close(), after the dialog was deleted, and while it is hidden.
    return m_dialog && m_dialog->isVisible();
}

Handle showMDialog(QWidget *context, const ThemeProvider &theme, const QString &text)
{
    auto *dialog = new LoadingDialog(hostWindow(context), theme, text);
    // open() shows the dialog window-modal and returns at once. The Handle is then the only way to
    // end it.
    dialog->open();
    return Handle(dialog);
}

} // namespace loading_dialog
