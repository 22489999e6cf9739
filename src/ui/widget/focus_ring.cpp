#include "widget/focus_ring.h"

#include "constants/theme_style.h"
#include "widget/scaling_view.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

namespace focus_ring {
namespace {

constexpr int kWidth = 3;

// The ring itself: a widget laid over the face, above all it holds, that
// takes no click and no focus, shown while the control has the focus.
class Ring : public QWidget
{
public:
    Ring(QWidget *control, QWidget *face, int radius)
        : QWidget(face)
        , m_control(control)
        , m_radius(radius)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        control->installEventFilter(this);
        if (face != control)
            face->installEventFilter(this);
        // A scroll area is ringed round what it shows, not across its bars.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(face))
            area->viewport()->installEventFilter(this);
        // In a scaled page a control that loses the focus may hear no
        // FocusOut (the scene takes it): the ring follows the moves there.
        connect(scaling_view::FocusMoves::instance(), &scaling_view::FocusMoves::moved, this,
                [this](QWidget *, QWidget *now) {
                    if (!m_control)
                        return;
                    if (now == m_control)
                        showOver();
                    else
                        hide();
                });
        if (control->hasFocus())
            showOver();
    }

    QWidget *control() const { return m_control; }
    void setRadius(int radius)
    {
        m_radius = radius;
        update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched == m_control)
                showOver();
            break;
        case QEvent::FocusOut:
            if (watched == m_control)
                hide();
            break;
        case QEvent::Resize:
        case QEvent::ChildAdded:
            if ((watched == parentWidget() || watched->parent() == parentWidget()) && isVisible())
                showOver();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        // Nothing while the control has lost the focus unheard (see above),
        // nor while Tab passes it.
        if (!m_control || !m_control->hasFocus() || !isStop())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Against what the face is drawn on: its own fill, or the page; a
        // scroll area's ring lies over the page it shows (a white sheet on
        // a dark screen).
        const QWidget *ground = parentWidget();
        if (auto *pages = qobject_cast<const QScrollArea *>(ground); pages && pages->widget())
            ground = pages->widget();
        painter.setPen(QPen(theme_style::readableInk(theme_style::groundOf(ground)), kWidth));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = kWidth / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius,
                                m_radius);
    }

private:
    // A ring marks where Tab stops: a control given the focus while Tab
    // passes it (a page area the program parks the focus on) shows none.
    bool isStop() const { return m_control->focusPolicy() & Qt::TabFocus; }

    void showOver()
    {
        if (!isStop()) {
            hide();
            return;
        }
        auto *area = qobject_cast<QAbstractScrollArea *>(parentWidget());
        setGeometry(area ? area->viewport()->geometry() : parentWidget()->rect());
        raise();
        show();
    }

    QPointer<QWidget> m_control;
    int m_radius;
};

Ring *ringOf(QWidget *control)
{
    for (Ring *ring : control->findChildren<Ring *>(QStringLiteral("focusRing"))) {
        if (ring->control() == control)
            return ring;
    }
    return nullptr;
}

} // namespace

void attach(QWidget *control, QWidget *face, int radius)
{
    if (!face)
        face = control;
    // Once per control: a card that takes a new face moves its ring there.
    if (Ring *ring = ringOf(control)) {
        if (ring->parentWidget() == face) {
            ring->setRadius(radius);
            return;
        }
        delete ring;
    }
    new Ring(control, face, radius);
}

} // namespace focus_ring
