#include "views/components/dashboard_kit.h"

#include "constants/theme_style.h"
#include "widget/chip.h"

#include <QWidget>

namespace dashboard_kit {
namespace {
int &pendingCounter()
{
    static int count = 0;
    return count;
}
} // namespace

int pendingLoads()
{
    return pendingCounter();
}

Loads &Loads::instance()
{
    static Loads loads;
    return loads;
}

detail::PendingLoad::PendingLoad()
{
    ++pendingCounter();
}

detail::PendingLoad::~PendingLoad()
{
    --pendingCounter();
}

int windowWidth(const QWidget *widget)
{
    return widget->window()->width();
}

QLabel *plainLabel(const QString &text, QWidget *parent, int pixelSize, int weight)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (pixelSize > 0)
        theme_style::setFont(label, pixelSize, weight);
    return label;
}

QLabel *chip(const QString &text, const QColor &ground, const QString &kind)
{
    auto *label = new Chip(QString());
    label->setText(text);
    label->setProperty("kind", kind);
    label->setColors(ground);
    return label;
}

} // namespace dashboard_kit
