#include "widget/plain_tool_tip.h"

#include "widget/app_filter.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace plain_tool_tip {
namespace {

class PlainToolTip : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const QString text = widget->toolTip();
        // Widgets without a tool tip of their own (item views, tab bars)
        // show their parts' tips themselves.
        if (text.isEmpty() || !Qt::mightBeRichText(text))
            return false;
        // What QWidget does, with the text escaped.
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), shown(text), widget, QRect(),
                           widget->toolTipDuration());
        return true;
    }
};

} // namespace

void install()
{
    app_filter::installOnce<PlainToolTip>();
}

QString shown(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaped by hand: convertFromPlainText() merges doubled blanks, and its
    // WhiteSpacePre keeps a long name from wrapping. A blank at either end of
    // a line or after another becomes a no-break space, so the name reads as
    // typed and still breaks at its single blanks.
    const QString escaped = text.toHtmlEscaped();
    QString rich = QStringLiteral("<p>");
    rich.reserve(escaped.size() + 16);
    bool lineStart = true;
    const auto endLine = [&rich] {
        if (rich.endsWith(QLatin1Char(' '))) {
            rich.chop(1);
            rich += QStringLiteral("&nbsp;");
        }
    };
    for (const QChar c : escaped) {
        if (c == QLatin1Char('\n')) {
            endLine();
            rich += QStringLiteral("<br>");
            lineStart = true;
            continue;
        }
        if (c == QLatin1Char(' ') && (lineStart || rich.endsWith(QLatin1Char(' '))))
            rich += QStringLiteral("&nbsp;");
        else
            rich += c;
        lineStart = false;
    }
    endLine();
    rich += QStringLiteral("</p>");
    return rich;
}

} // namespace plain_tool_tip
