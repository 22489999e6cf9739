#include "widget/swipe_to_delete_card.h"

#include "helper/accessibility.h"
#include "helper/fire_and_forget.h"
#include "widget/enter_key.h"
#include "widget/focus_ring.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <exception>
#include <utility>

SwipeToDeleteCard::SwipeToDeleteCard(QWidget *parent)
    : QWidget(parent)
    , m_deleteAction(new QAction(tr("Delete"), this))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("swipeToDeleteCard"));
    setFocusPolicy(Qt::StrongFocus);
    focus_ring::attach(this);
    m_revealColor = palette().color(QPalette::Highlight);

    m_deleteAction->setObjectName(QStringLiteral("deleteAction"));
    addAction(m_deleteAction);
    // Heard as an item of its list, with "Delete" among its actions.
    accessibility::setElement(this, QAccessible::ListItem, QString());
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_deleteAction, &QAction::triggered, this, &SwipeToDeleteCard::requestDelete);

    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOffset(value.toInt()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (auto then = std::exchange(m_then, nullptr))
            then();
    });
}

void SwipeToDeleteCard::setContent(QWidget *content, int radius)
{
    if (m_content && m_content != content)
        m_content->deleteLater();
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    content->setGeometry(m_offset, 0, width(), height());
    content->show();
    // The face covers the card: the focus shows on it, and slides with it.
    focus_ring::attach(this, content, radius);
    if (accessibleName().isEmpty())
        setAccessibleName(content->accessibleName());
}

void SwipeToDeleteCard::setOpensOnTap()
{
    if (m_opensOnTap)
        return;
    m_opensOnTap = true;
    setCursor(Qt::PointingHandCursor);
    // The press action comes to keyPressEvent as Enter.
    accessibility::makePressable(this);
}

void SwipeToDeleteCard::setRevealColor(const QColor &color)
{
    m_revealColor = color;
    update();
}

int SwipeToDeleteCard::startSign() const
{
    return layoutDirection() == Qt::LeftToRight ? -1 : 1;
}

void SwipeToDeleteCard::setOffset(int offset)
{
    m_offset = offset;
    if (m_content)
        m_content->move(offset, 0);
    update();
}

void SwipeToDeleteCard::slideTo(int offset, std::function<void()> then)
{
    m_animation->stop();
    if (m_slideMs <= 0 || offset == m_offset) {
        m_then = nullptr;
        setOffset(offset);
        then();
        return;
    }
    m_then = std::move(then);
    m_animation->setDuration(m_slideMs);
    m_animation->setStartValue(m_offset);
    m_animation->setEndValue(offset);
    m_animation->start();
}

void SwipeToDeleteCard::requestDelete()
{
    if (m_asking)
        return;
    m_asking = true;
    m_pressed = m_dragging = false;
    slideTo(startSign() * width(), [this] { fireAndForget(ask(), "delete confirmation"); });
}

QCoro::Task<> SwipeToDeleteCard::ask()
{
    QPointer<SwipeToDeleteCard> self(this);
    bool confirmed = false;
    if (m_confirm) {
        try {
            QCoro::Task<bool> answer = m_confirm();
            confirmed = co_await std::move(answer);
        } catch (const std::exception &e) {
            qWarning().noquote() << "delete confirmation failed:" << e.what();
        }
    }
    // The list may have dropped the card while the question was open.
    if (!self)
        co_return;
    m_asking = false;
    if (confirmed) {
        emit deleteConfirmed();
        co_return;
    }
    slideTo(0, [this] { emit settled(); });
}

void SwipeToDeleteCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_asking) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_animation->stop();
    m_pressed = true;
    m_dragging = false;
    m_tapping = true;
    m_pressAt = event->position().toPoint();
    m_pressX = m_pressAt.x() - m_offset;
    event->accept();
}

void SwipeToDeleteCard::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // Moved away in any direction (to scroll, or thought better of): no tap,
    // even if it comes back.
    if ((at - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
        m_tapping = false;
    const int dx = at.x() - m_pressX;
    if (!m_dragging && qAbs(dx) < QApplication::startDragDistance())
        return;
    m_dragging = true;
    // Only towards the start: the other way the face stays in place.
    setOffset(startSign() < 0 ? qBound(-width(), dx, 0) : qBound(0, dx, width()));
}

void SwipeToDeleteCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    if (!m_dragging) {
        // Caught while sliding back, the face goes home rather than open.
        if (m_offset != 0)
            slideTo(0, [this] { emit settled(); });
        else if (m_tapping && rect().contains(event->position().toPoint()))
            emit faceTapped();
        return;
    }
    m_dragging = false;
    if (qAbs(m_offset) >= m_threshold * width())
        requestDelete();
    else
        slideTo(0, [this] { emit settled(); });
}

void SwipeToDeleteCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        requestDelete();
        event->accept();
        return;
    }
    if (m_opensOnTap && enter_key::pressesCard(event)) {
        // A held key opens once; a card out for its question opens nothing.
        if (!event->isAutoRepeat() && !m_asking && m_offset == 0)
            emit faceTapped();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QRect SwipeToDeleteCard::uncovered() const
{
    return startSign() < 0 ? QRect(width() + m_offset, 0, -m_offset, height())
                           : QRect(0, 0, m_offset, height());
}

void SwipeToDeleteCard::paintEvent(QPaintEvent *)
{
    if (m_offset == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(uncovered(), m_revealColor);

    // A bin with sweep lines, 40 pixels in from the end.
    constexpr int kIcon = 24;
    constexpr int kInset = 40;
    const int x = startSign() < 0 ? width() - kInset - kIcon : kInset;
    const QRectF icon(x, (height() - kIcon) / 2.0, kIcon, kIcon);
    painter.setClipRect(uncovered());
    painter.setPen(
        QPen(palette().color(QPalette::HighlightedText), 2, Qt::SolidLine, Qt::RoundCap));
    const qreal unit = kIcon / 12.0;
    const QPointF o = icon.topLeft();
    painter.drawLine(o + QPointF(5 * unit, 3 * unit), o + QPointF(11 * unit, 3 * unit));
    painter.drawLine(o + QPointF(7 * unit, 2 * unit), o + QPointF(9 * unit, 2 * unit));
    painter.drawRoundedRect(QRectF(o + QPointF(6 * unit, 4 * unit), QSizeF(4 * unit, 6 * unit)),
                            unit, unit);
    for (int i = 0; i < 3; ++i)
        painter.drawLine(o + QPointF(1 * unit, (5 + 2 * i) * unit),
                         o + QPointF((4 - i) * unit, (5 + 2 * i) * unit));
}

void SwipeToDeleteCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(m_offset, 0, width(), height());
}
