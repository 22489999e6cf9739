#include "widget/focus_ring.h"

#include "constants/theme_style.h"
#include "widget/controls.h"
#include "widget/scaling_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFocusFrame>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

namespace focus_ring {
namespace {

// A card's ring: kCardWidth wide, in the ink of the ground it is drawn on.
constexpr int kCardWidth = 3;
// A field's ring: two bands of kFieldWidth round the field's own corner.
constexpr int kFieldWidth = 2;
constexpr int kFieldRadius = 5;

enum class Kind {
    Card,
    Field,
};

// What a control asked for: kept on the control, so it goes with it.
class RingAsk : public QObject
{
public:
    static constexpr char kName[] = "focusRingAsk";

    RingAsk(QWidget *control, QWidget *face, int radius, Kind kind)
        : QObject(control)
        , face(face)
        , radius(radius)
        , kind(kind)
    {
        setObjectName(QLatin1String(kName));
    }

    static RingAsk *of(const QWidget *control)
    {
        return control
                   ? control->findChild<RingAsk *>(QLatin1String(kName), Qt::FindDirectChildrenOnly)
                   : nullptr;
    }

    QPointer<QWidget> face;
    int radius;
    Kind kind;
};

// Whether the control shows the ring now: a card only while Tab stops at it
// (a page area the program parks the focus on shows none).
bool shows(const QWidget *control, const RingAsk &wanted)
{
    return wanted.kind == Kind::Field || (control->focusPolicy() & Qt::TabFocus);
}

// The window's ring, laid over the face of the control it marks, above all
// the face holds; it takes no click and no focus. A QFocusFrame, so that a
// screen reader does not hear it as a part of what it rings.
class Ring : public QFocusFrame
{
public:
    explicit Ring(QWidget *face)
        : QFocusFrame(face)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

    QWidget *control() const { return m_control; }

    void ringRound(QWidget *control, const RingAsk &wanted)
    {
        QWidget *face = wanted.face ? wanted.face.data() : control;
        if (face != parentWidget()) {
            unwatch();
            setParent(face); // hidden until shown below
        }
        if (m_watched.isEmpty())
            watch(face);
        m_control = control;
        m_radius = wanted.radius;
        m_kind = wanted.kind;
        place();
        show();
        update();
    }

    void release()
    {
        m_control = nullptr;
        hide();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::ChildAdded:
            // A face that grows a child (a card's new row) or changes its
            // size keeps the ring on top and all round.
            if ((watched == parentWidget() || watched->parent() == parentWidget()) && isVisible())
                place();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        // Nothing while the control has lost the focus unheard (a scene
        // takes it without a FocusOut), nor while Tab passes it.
        if (!m_control)
            return;
        if (m_kind == Kind::Field)
            paintField();
        else if (m_control->hasFocus() && (m_control->focusPolicy() & Qt::TabFocus))
            paintCard();
    }

private:
    void paintCard()
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Against what the face is drawn on: its own fill, or the page; a
        // scroll area's ring lies over the page it shows (a white sheet on
        // a dark screen).
        const QWidget *ground = parentWidget();
        if (auto *pages = qobject_cast<const QScrollArea *>(ground); pages && pages->widget())
            ground = pages->widget();
        painter.setPen(QPen(theme_style::readableInk(theme_style::groundOf(ground)), kCardWidth));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = kCardWidth / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius,
                                m_radius);
    }

    // The field's focused edge is the ink of its light fill (black), which
    // stands out from the fill but not from a dark page, card or dialog:
    // there a ring in the ground's ink (white) goes round it, inside the
    // field's outline so that nothing beside the field is covered, and the
    // black edge moves in by its width. On a light ground the edge alone
    // stands out from both and nothing more is drawn.
    void paintField()
    {
        using theme_style::Role;
        const QColor edge = theme_style::readableInk(theme_style::color(Role::Field));
        // Round the field: the field's own palette holds its fill.
        const QWidget *field = parentWidget();
        const QColor ground =
            theme_style::groundOf(field->parentWidget() ? field->parentWidget() : field);
        if (theme_style::contrast(edge, ground) >= 3)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        const QColor inks[] = {theme_style::readableInk(ground), edge};
        for (int band = 0; band < 2; ++band) {
            const qreal inset = kFieldWidth * (band + 0.5);
            painter.setPen(QPen(inks[band], kFieldWidth));
            painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                    kFieldRadius - inset, kFieldRadius - inset);
        }
    }

    void watch(QWidget *face)
    {
        m_watched = {face};
        if (auto *area = qobject_cast<QAbstractScrollArea *>(face))
            m_watched << area->viewport();
        for (const QPointer<QWidget> &w : std::as_const(m_watched))
            w->installEventFilter(this);
    }

    void unwatch()
    {
        for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
            if (w)
                w->removeEventFilter(this);
        }
        m_watched.clear();
    }

    // Over the whole face; a scroll area is ringed round what it shows.
    void place()
    {
        auto *area =
            m_kind == Kind::Card ? qobject_cast<QAbstractScrollArea *>(parentWidget()) : nullptr;
        setGeometry(area ? area->viewport()->geometry() : parentWidget()->rect());
        raise();
    }

    QPointer<QWidget> m_control;
    QList<QPointer<QWidget>> m_watched;
    int m_radius = 0;
    Kind m_kind = Kind::Card;
};

// The one listener: where the focus moves (inside scaled scenes too, where
// QApplication::focusChanged says nothing), the fields it leaves and enters
// are marked, and the ring of the window it enters goes to the control.
class Marks : public QObject
{
public:
    static Marks &instance()
    {
        static auto *marks = new Marks(qApp);
        return *marks;
    }

    // Rings `control` now when it has the focus (asked to be ringed while focused).
    void refresh(QWidget *control)
    {
        if (control && scaling_view::focusedControl() == control)
            ring(control);
    }

private:
    explicit Marks(QObject *parent)
        : QObject(parent)
    {
        connect(scaling_view::FocusMoves::instance(), &scaling_view::FocusMoves::moved, this,
                [this](QWidget *old, QWidget *now) {
                    markField(old, false);
                    markField(now, true);
                    ring(now);
                });
    }

    // The control the ring goes round when `focus` has the focus: the
    // control itself, or the field whose input it is.
    static QWidget *ringed(QWidget *focus)
    {
        if (!focus)
            return nullptr;
        if (RingAsk *wanted = RingAsk::of(focus); wanted && shows(focus, *wanted))
            return focus;
        QWidget *field = fieldOf(focus);
        RingAsk *wanted = RingAsk::of(field);
        return wanted && wanted->kind == Kind::Field ? field : nullptr;
    }

    static QWidget *fieldOf(QWidget *widget)
    {
        for (; widget; widget = widget->parentWidget()) {
            if (widget->property(controls::kControlProperty).toString() == QLatin1String("field"))
                return widget;
        }
        return nullptr;
    }

    static void markField(QWidget *focus, bool focused)
    {
        QWidget *field = fieldOf(focus);
        if (!field || field->property(controls::kFieldFocusProperty).toBool() == focused)
            return;
        field->setProperty(controls::kFieldFocusProperty, focused);
        controls::reapplyStyle(field);
    }

    void ring(QWidget *focus)
    {
        QWidget *control = ringed(focus);
        for (auto it = m_rings.cbegin(); it != m_rings.cend(); ++it) {
            if (it.value() && it.value()->control() != control)
                it.value()->release();
        }
        if (!control)
            return;
        QWidget *window = control->window();
        auto at = m_rings.find(window);
        if (at == m_rings.end()) {
            at = m_rings.insert(window, nullptr);
            // The ring may lie in a page that leaves the window (a page
            // moved into a scaled scene): it stops marking with the window.
            connect(window, &QObject::destroyed, this, [this, window] {
                if (const QPointer<Ring> ring = m_rings.take(window))
                    ring->release();
            });
        }
        const RingAsk &wanted = *RingAsk::of(control);
        // A page moved into or out of a scaled scene took its ring to
        // another window: this window gets a ring of its own again.
        if (at.value() && at.value()->window() != window) {
            at.value()->release();
            at.value() = nullptr;
        }
        if (!at.value())
            at.value() = new Ring(wanted.face ? wanted.face.data() : control);
        at.value()->ringRound(control, wanted);
    }

    QHash<QWidget *, QPointer<Ring>> m_rings;
};

void ask(QWidget *control, QWidget *face, int radius, Kind kind)
{
    Marks &marks = Marks::instance();
    if (RingAsk *wanted = RingAsk::of(control)) {
        wanted->face = face;
        wanted->radius = radius;
        wanted->kind = kind;
    } else {
        new RingAsk(control, face, radius, kind);
    }
    marks.refresh(control);
}

} // namespace

void attach(QWidget *control, QWidget *face, int radius)
{
    ask(control, face ? face : control, radius, Kind::Card);
}

void attachField(QWidget *field, bool ring)
{
    Marks::instance();
    if (ring)
        ask(field, field, kFieldRadius, Kind::Field);
}

} // namespace focus_ring
