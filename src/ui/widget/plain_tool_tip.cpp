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
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace plain_tool_tip
