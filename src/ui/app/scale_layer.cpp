#include "app/scale_layer.h"

#include "widget/scaling_view.h"

#include <QResizeEvent>
#include <QVBoxLayout>

ScaleLayer::ScaleLayer(QList<Breakpoint> breakpoints, QWidget *parent)
    : QWidget(parent)
    , m_breakpoints(std::move(breakpoints))
{
    setObjectName(QStringLiteral("scaleLayer"));
}

const QList<Breakpoint> &ScaleLayer::appBreakpoints()
{
    static const QList<Breakpoint> breakpoints{
        {QStringLiteral("MOBILE"), 350, false},
        {QStringLiteral("TABLET"), 800, true},
        {QStringLiteral("DESKTOP"), 1200, false},
        {QStringLiteral("4K"), 2460, true},
    };
    return breakpoints;
}

LogicalSize ScaleLayer::logicalSizeFor(int windowWidth, const QList<Breakpoint> &breakpoints)
{
    const Breakpoint *active = nullptr;
    for (const Breakpoint &bp : breakpoints) {
        if (windowWidth >= bp.from && (!active || bp.from >= active->from))
            active = &bp;
    }
    if (!active || !active->autoscale || active->from <= 0 || windowWidth <= 0)
        return {windowWidth, 1.0};
    return {active->from, qreal(windowWidth) / active->from};
}

ScaleLayer::~ScaleLayer() = default;

bool ScaleLayer::isScaled() const
{
    return m_view && m_view->isEmbedded();
}

void ScaleLayer::setContent(QWidget *content)
{
    Q_ASSERT(!m_content);
    m_content = content;
    m_holder = new scaling_view::Holder(this);
    m_holder->layout()->addWidget(content);
    m_holder->show();
    relayout();
}

void ScaleLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ScaleLayer::relayout()
{
    m_size = logicalSizeFor(width(), m_breakpoints);
    if (!m_holder)
        return;
    const bool scaled = !qFuzzyCompare(m_size.scale, 1.0);
    if (scaled && !isScaled())
        embedScaled();
    else if (!scaled && isScaled())
        embedDirect();

    if (!isScaled()) {
        m_holder->setGeometry(rect());
        return;
    }
    m_view->setGeometry(rect());
    m_view->place(QSizeF(m_size.width, qMax(1, qRound(height() / m_size.scale))), m_size.scale);
}

void ScaleLayer::embedScaled()
{
    if (!m_view) {
        m_view = new scaling_view::ScaledPage(this, QStringLiteral("scaleView"));
        m_view->setOptimizationFlags(QGraphicsView::DontSavePainterState |
                                     QGraphicsView::DontAdjustForAntialiasing);
    }
    m_view->embed(m_holder, this);
}

void ScaleLayer::embedDirect()
{
    m_view->unembed(m_holder, this);
}
