#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace scaling_view {
class Holder;
class ScaledPage;
} // namespace scaling_view

// One width breakpoint: from this window width on, the layout either takes
// the window's width (resize) or keeps the breakpoint's width and is scaled
// up to fill the window (autoscale).
struct Breakpoint
{
    QString name;
    int from = 0;
    bool autoscale = false;
};

struct LogicalSize
{
    int width = 0;
    qreal scale = 1.0;
};

// Lays its content out at the logical width that the breakpoints give for
// the window's width, so every width test below it sees the logical width.
// At scale 1 the content is a plain child (no cost); only an autoscaling
// breakpoint puts it into a scaled graphics view.
class ScaleLayer : public QWidget
{
    Q_OBJECT
public:
    explicit ScaleLayer(QList<Breakpoint> breakpoints, QWidget *parent = nullptr);

    // MOBILE 350 resize, TABLET 800 autoscale, DESKTOP 1200 resize, 4K 2460 autoscale.
    static const QList<Breakpoint> &appBreakpoints();
    // Windows narrower than the first breakpoint resize as well.
    static LogicalSize logicalSizeFor(int windowWidth, const QList<Breakpoint> &breakpoints);

    // Takes ownership of the content.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    ~ScaleLayer() override;
    LogicalSize logicalSize() const { return m_size; }
    bool isScaled() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void embedScaled();
    void embedDirect();

    QList<Breakpoint> m_breakpoints;
    QPointer<QWidget> m_content;
    QPointer<scaling_view::Holder> m_holder;
    scaling_view::ScaledPage *m_view = nullptr;
    LogicalSize m_size;
};
