#include "paint_record.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <climits>

namespace vantro_test {
namespace {

// Keeps what is drawn instead of drawing it. Every feature is claimed so that
// QPainter hands texts and pictures over as they are, with the transform in
// the state rather than baked into them.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine(QWidget *root, PaintRecord &record)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_root(root)
        , m_record(record)
    {
    }

    void setPainting(QWidget *w) { m_painting = w; }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // The state is read off the painter at each draw: a painter that takes
    // over a widget's palette does not always announce its pen.
    void updateState(const QPaintEngineState &) override {}

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        if (!counts())
            return;
        const QPainter *painter = this->painter();
        PaintedText text;
        text.widget = m_painting;
        text.text = item.text();
        text.box = painter->deviceTransform().mapRect(
            QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        text.clip = clip();
        text.solid = painter->pen().brush().style() == Qt::SolidPattern;
        text.ink = painter->pen().color();
        text.ink.setAlphaF(text.ink.alphaF() * painter->opacity());
        m_record.texts.append(text);
    }

    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags) override
    {
        if (!counts() || image.isNull())
            return;
        const QPainter *painter = this->painter();
        PaintedImage drawn;
        drawn.widget = m_painting;
        drawn.image = image.copy(sr.toAlignedRect());
        drawn.target = painter->deviceTransform().mapRect(r);
        drawn.clip = clip();
        drawn.opacity = painter->opacity();
        m_record.images.append(drawn);
    }

    // Shapes and lines are read off the rendered picture instead.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}

private:
    bool counts() const
    {
        return m_painting && m_painting->window() == m_root->window() &&
               (m_painting == m_root || m_root->isAncestorOf(m_painting));
    }
    QRectF clip() const
    {
        const QPainter *painter = this->painter();
        if (!painter->hasClipping())
            return {};
        return painter->deviceTransform().mapRect(painter->clipBoundingRect());
    }

    QWidget *m_root;
    PaintRecord &m_record;
    QPointer<QWidget> m_painting;
};

// A device the size of the root with its resolution, so that fonts come out
// at the sizes the screen shows.
class RecordingDevice : public QPaintDevice
{
public:
    RecordingDevice(QWidget *root, PaintRecord &record)
        : m_root(root)
        , m_engine(root, record)
    {
    }
    ~RecordingDevice() override = default;

    QPaintEngine *paintEngine() const override { return &m_engine; }
    RecordingEngine &engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_root->width();
        case PdmHeight:
            return m_root->height();
        case PdmWidthMM:
            return m_root->widthMM();
        case PdmHeightMM:
            return m_root->heightMM();
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
            return m_root->logicalDpiX();
        case PdmDpiY:
            return m_root->logicalDpiY();
        case PdmPhysicalDpiX:
            return m_root->physicalDpiX();
        case PdmPhysicalDpiY:
            return m_root->physicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QWidget *m_root;
    mutable RecordingEngine m_engine;
};

// Tells the engine which widget paints: a widget's paint event comes before
// everything it draws, and its children paint after it has finished.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(RecordingEngine &engine)
        : m_engine(engine)
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            m_engine.setPainting(static_cast<QWidget *>(watched));
        return false;
    }

private:
    RecordingEngine &m_engine;
};

} // namespace

PaintRecord recordPainting(QWidget *root)
{
    PaintRecord record;
    QList<QGraphicsEffect *> effects;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        QGraphicsEffect *effect = w->graphicsEffect();
        if (effect && effect->isEnabled() && w->window() == root->window()) {
            effect->setEnabled(false);
            effects << effect;
        }
    }
    {
        RecordingDevice device(root, record);
        PaintWatcher watcher(device.engine());
        qApp->installEventFilter(&watcher);
        root->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
        qApp->removeEventFilter(&watcher);
    }
    for (QGraphicsEffect *effect : std::as_const(effects))
        effect->setEnabled(true);
    return record;
}

QRect visibleRectIn(const QWidget *w, const QWidget *root)
{
    QRect rect(w->mapTo(root, QPoint(0, 0)), w->size());
    for (const QWidget *up = w; up != root && up->parentWidget();) {
        up = up->parentWidget();
        rect &= QRect(up->mapTo(root, QPoint(0, 0)), up->size());
    }
    return rect;
}

QString describeWidget(const QWidget *w, QWidget *root, QPointF at)
{
    if (!w)
        return QStringLiteral("(gone)");
    // A list's cells are painted by its viewport: name the view and the cell.
    if (auto *view = qobject_cast<QAbstractItemView *>(w->parentWidget());
        view && view->viewport() == w) {
        QString cell;
        if (at.x() >= 0) {
            const QPoint inView = w->mapFrom(root, at.toPoint());
            const QModelIndex index = view->indexAt(inView);
            if (index.isValid()) {
                QString text = index.data(Qt::AccessibleTextRole).toString();
                if (text.isEmpty())
                    text = index.data(Qt::DisplayRole).toString();
                cell = QStringLiteral(" cell %1 \"%2\"").arg(index.row()).arg(text.left(40));
            }
        }
        return describeWidget(view, root) + cell;
    }
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    QString said = w->accessibleName();
    if (said.isEmpty()) {
        if (const auto *label = qobject_cast<const QLabel *>(w))
            said = label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            said = button->text();
    }
    said = said.simplified();
    if (!said.isEmpty())
        name += QStringLiteral(" [%1]").arg(said.left(40));
    // A widget without a name of its own is found by the nearest that has one.
    if (w->objectName().isEmpty()) {
        for (const QWidget *up = w->parentWidget(); up; up = up->parentWidget()) {
            if (!up->objectName().isEmpty()) {
                name +=
                    QStringLiteral(" in %1#%2")
                        .arg(QString::fromLatin1(up->metaObject()->className()), up->objectName());
                break;
            }
        }
    }
    return name;
}

} // namespace vantro_test
