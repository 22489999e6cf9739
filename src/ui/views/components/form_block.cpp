#include "views/components/form_block.h"

#include "widget/scaling_view.h"

#include <QEvent>
#include <QLayout>
#include <QVBoxLayout>

#include <cmath>

FormBlock::FormBlock(QWidget *parent)
    : FormBlock(kMaxWidth, parent)
{
}

FormBlock::FormBlock(int maxWidth, QWidget *parent)
    : QWidget(parent)
    , m_maxWidth(qMax(int(kMinWidth), maxWidth))
    , m_size{m_maxWidth, 1.0}
{
    setObjectName(QStringLiteral("formBlock"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

FormBlock::~FormBlock() = default;

bool FormBlock::isScaled() const
{
    return m_view && m_view->isEmbedded();
}

LogicalSize FormBlock::layoutFor(int availableWidth, int maxWidth)
{
    // The width breakpoints of the form pages (MOBILE 200 resize, TABLET 800
    // and 4K 2460 autoscale, DESKTOP 1000 resize, each at factor 1) all lie
    // outside the bounds, so inside them the content takes the space it has.
    if (availableWidth >= maxWidth)
        return {maxWidth, 1.0};
    if (availableWidth >= kMinWidth)
        return {availableWidth, 1.0};
    return {kMinWidth, qMax(1, availableWidth) / qreal(kMinWidth)};
}

void FormBlock::setContent(QWidget *content)
{
    Q_ASSERT(!m_content);
    m_content = content;
    m_holder = new scaling_view::Holder(this);
    m_holder->layout()->addWidget(content);
    m_holder->installEventFilter(this);
    m_holder->show();
    relayout();
}

int FormBlock::contentHeight(int logicalWidth) const
{
    if (!m_holder)
        return 0;
    const int h = m_holder->hasHeightForWidth() ? m_holder->heightForWidth(logicalWidth)
                                                : m_holder->sizeHint().height();
    return qMax(h, m_holder->minimumSizeHint().height());
}

int FormBlock::heightForWidth(int width) const
{
    const LogicalSize size = layoutFor(width, m_maxWidth);
    return int(std::ceil(contentHeight(size.width) * size.scale));
}

QSize FormBlock::sizeHint() const
{
    return {m_maxWidth, heightForWidth(width() > 0 ? width() : m_maxWidth)};
}

QSize FormBlock::minimumSizeHint() const
{
    // Never wider than the space it gets: below the minimum the content scales.
    return {0, heightForWidth(width() > 0 ? width() : m_maxWidth)};
}

bool FormBlock::eventFilter(QObject *watched, QEvent *event)
{
    // A message under a field makes the content higher.
    if (watched == m_holder && event->type() == QEvent::LayoutRequest && !m_relayingOut)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void FormBlock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void FormBlock::relayout()
{
    if (!m_holder || m_relayingOut)
        return;
    m_relayingOut = true;
    m_size = layoutFor(width(), m_maxWidth);
    const bool scaled = m_size.scale < 1.0;
    if (scaled && !isScaled())
        embedScaled();
    else if (!scaled && isScaled())
        embedDirect();

    const int h = contentHeight(m_size.width);
    if (isScaled()) {
        m_view->setGeometry(0, 0, width(), int(std::ceil(h * m_size.scale)));
        m_view->place(QSizeF(m_size.width, h), m_size.scale);
    } else {
        m_holder->setGeometry((width() - m_size.width) / 2, 0, m_size.width, h);
    }
    const int wanted = int(std::ceil(h * m_size.scale));
    if (minimumHeight() != wanted) {
        setMinimumHeight(wanted);
        updateGeometry();
    }
    m_relayingOut = false;
}

void FormBlock::embedScaled()
{
    if (!m_view) {
        m_view = new scaling_view::ScaledPage(this, QStringLiteral("formBlockView"));
        // The page shows through; the content paints its own background.
        m_view->setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; }"));
    }
    m_view->embed(m_holder, this);
}

void FormBlock::embedDirect()
{
    m_view->unembed(m_holder, this);
}
