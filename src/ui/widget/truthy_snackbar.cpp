#include "widget/truthy_snackbar.h"
#include "constants/theme_style.h"

#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "widget/app_icons.h"
#include "widget/scaling_view.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

namespace truthy_snackbar {
namespace {
constexpr int kPadH = 16;
constexpr int kPadV = 14;
constexpr int kIcon = 24;
constexpr int kKeep = 20;

QList<SnackBar> &messageLog()
{
    static QList<SnackBar> log;
    return log;
}

// The page that shows the context: a child of the page stack, else the context's window.
QWidget *hostFor(QWidget *context)
{
    for (QWidget *w = context; w; w = w->parentWidget()) {
        // By class name: widgets do not depend on the application layer.
        if (w->parentWidget() && w->parentWidget()->inherits("PageStack"))
            return w;
    }
    return context->window();
}
} // namespace

SnackBar buildSnackBar(const ThemeProvider &theme, const std::optional<QString> &text, bool ok)
{
    const ThemeData &data = theme.getTheme();
    SnackBar bar;
    bar.text = text ? *text : QStringLiteral("null");
    bar.ok = ok;
    bar.foreground = data.primaryColorLight;
    if (ok)
        bar.background = data.primaryColor;
    else
        bar.background = theme_style::color(data, theme_style::Role::ErrorBackground);
    return bar;
}

SnackBarView *showSnackBar(QWidget *context, const SnackBar &snackBar)
{
    QList<SnackBar> &log = messageLog();
    log.append(snackBar);
    while (log.size() > kKeep)
        log.removeFirst();
    QWidget *host = hostFor(context);
    // A new message takes the place of the one still showing.
    const auto previous = host->findChildren<SnackBarView *>(QString(), Qt::FindDirectChildrenOnly);
    for (SnackBarView *old : previous)
        old->deleteLater();
    return new SnackBarView(snackBar, host);
}

SnackBarView *show(QWidget *context, const ThemeProvider &theme, const std::optional<QString> &text,
                   bool ok)
{
    return showSnackBar(context, buildSnackBar(theme, text, ok));
}

QList<SnackBar> lastMessages()
{
    return messageLog();
}

void clearMessages()
{
    messageLog().clear();
}

SnackBarView::SnackBarView(const SnackBar &snackBar, QWidget *host)
    : QWidget(host)
    , m_snackBar(snackBar)
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
    host->installEventFilter(this);
    connect(scaling_view::FocusMoves::instance(), &scaling_view::FocusMoves::moved, this,
            &SnackBarView::relayout);
    relayout();
    raise();
    QWidget::show();
    // Painted text: screen readers learn it from the accessible name.
    accessibility::announce(this, m_snackBar.text, accessibility::Kind::Alert);
    QTimer::singleShot(kDisplayMs, this, &QObject::deleteLater);
}

QString SnackBarView::shownText() const
{
    return m_lines.join(QLatin1Char('\n'));
}

void SnackBarView::relayout()
{
    const QWidget *host = parentWidget();
    const int textWidth = qMax(40, host->width() - 2 * kPadH - kIcon - 16);
    QString text = m_snackBar.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    m_lines.clear();
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(textWidth);
        if (m_lines.size() == kMaxLines)
            break;
        QString part = text.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        m_lines << part.trimmed();
    }
    layout.endLayout();
    const int lineHeight = fontMetrics().lineSpacing();
    const int h = qMax(kIcon, int(m_lines.size()) * lineHeight) + 2 * kPadV;
    // At the foot of the page, unless the control the user is on lies there
    // (a form's "Add Product", pressed with the keyboard): then at the top.
    const QRect foot(0, host->height() - h, host->width(), h);
    const QRect head(0, 0, host->width(), h);
    const QWidget *focus = scaling_view::focusedControl();
    const QRect on = focus && host->isAncestorOf(focus)
                         ? QRect(focus->mapTo(host, QPoint(0, 0)), focus->size())
                         : QRect();
    setGeometry(on.intersects(foot) && !on.intersects(head) ? head : foot);
}

bool SnackBarView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void SnackBarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), m_snackBar.background);
    p.setPen(m_snackBar.foreground);
    const int lineHeight = fontMetrics().lineSpacing();
    const int textHeight = int(m_lines.size()) * lineHeight;
    int y = (height() - textHeight) / 2;
    const int textWidth = width() - 2 * kPadH - kIcon - 16;
    for (const QString &line : m_lines) {
        p.drawText(QRect(kPadH, y, textWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    const QIcon icon =
        app_icons::icon(m_snackBar.ok ? app_icons::Role::Check : app_icons::Role::Error,
                        m_snackBar.foreground, kIcon);
    icon.paint(&p, QRect(width() - kPadH - kIcon, (height() - kIcon) / 2, kIcon, kIcon));
}

} // namespace truthy_snackbar
