#pragma once

#include "app/scale_layer.h"

#include <QPointer>
#include <QWidget>

namespace scaling_view {
class Holder;
class ScaledPage;
} // namespace scaling_view

// The responsive wrapper of the form pages: lays its content out between a
// minimum and a maximum width, centred at the top. Wider space leaves equal
// margins; narrower space lays the content out at the minimum width and
// scales it down to fit. The block is as high as its (scaled) content.
class FormBlock : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 480;
    // The sign-in and account forms; the catalogue's edit forms are 700 wide.
    static constexpr int kMaxWidth = 500;
    static constexpr int kEditMaxWidth = 700;

    explicit FormBlock(QWidget *parent = nullptr);
    explicit FormBlock(int maxWidth, QWidget *parent = nullptr);
    ~FormBlock() override;

    // The width the content is laid out at for the available width, and the
    // factor it is drawn at (below 1 only when the space is narrower than the minimum).
    static LogicalSize layoutFor(int availableWidth, int maxWidth = kMaxWidth);
    int maxWidth() const { return m_maxWidth; }

    // Takes ownership of the content.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    LogicalSize logicalSize() const { return m_size; }
    bool isScaled() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int contentHeight(int logicalWidth) const;
    void relayout();
    void embedScaled();
    void embedDirect();

    QPointer<QWidget> m_content;
    QPointer<scaling_view::Holder> m_holder;
    scaling_view::ScaledPage *m_view = nullptr;
    int m_maxWidth = kMaxWidth;
    LogicalSize m_size{kMaxWidth, 1.0};
    bool m_relayingOut = false;
};
