#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QVariantAnimation;

// A card that the user swipes from its end towards its start (right to left
// in a left-to-right layout) to delete what it shows. The swipe uncovers a
// strip in the reveal colour with a delete icon near the end; once the card
// has travelled past the threshold and is let go, it slides out and the
// confirm callback decides: true leaves it out and emits deleteConfirmed(),
// false (the usual answer: the list's own refresh removes a deleted record)
// slides it back. A shorter swipe slides back without asking; a swipe the
// other way does nothing.
//
// The Delete key (on the card or any child that does not take the key) and
// the card's "Delete" action (context menu, accessibility) ask the same
// callback. Only one question is open at a time.
//
// A card that opens what it shows (setOpensOnTap) opens it by a tap, by Enter
// or Space while it has the focus, and by the press action of assistive
// technology, which is offered first, before "Delete".
class SwipeToDeleteCard : public QWidget
{
    Q_OBJECT
public:
    // Answers whether the record is gone. Awaited, so it may open a dialog.
    using Confirm = std::function<QCoro::Task<bool>()>;

    explicit SwipeToDeleteCard(QWidget *parent = nullptr);

    // The card's face (taken over); it slides over the strip. `radius` is
    // its corner radius, which the focus ring follows.
    void setContent(QWidget *content, int radius = 8);
    QWidget *content() const { return m_content; }

    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    // The strip's colour: the theme's error colour.
    void setRevealColor(const QColor &color);
    // The share of the width past which a swipe asks (0.4 by default).
    void setThreshold(qreal share) { m_threshold = share; }
    // Enter, Space and the press action emit faceTapped() as a tap does, and
    // the card is a button to assistive technology. For cards that open a
    // record; call once, when the card is made.
    void setOpensOnTap();
    bool opensOnTap() const { return m_opensOnTap; }
    // Length of the slide out and back; 0 moves at once (tests).
    void setSlideDuration(int ms) { m_slideMs = ms; }

    // How far the face has moved, in pixels (negative towards the left).
    int offset() const { return m_offset; }
    bool isAsking() const { return m_asking; }
    QAction *deleteAction() const { return m_deleteAction; }

    // Asks the callback as a completed swipe does.
    void requestDelete();

signals:
    void deleteConfirmed();
    // A press let go on the card without having moved away; on a card that
    // opens on a tap, also Enter, Space and the press action.
    void faceTapped();
    // The face is back in place after an answer of false or a short swipe.
    void settled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The sign of an offset towards the start: -1 in a left-to-right layout.
    int startSign() const;
    QRect uncovered() const;
    void setOffset(int offset);
    void slideTo(int offset, std::function<void()> then);
    QCoro::Task<> ask();

    QPointer<QWidget> m_content;
    Confirm m_confirm;
    QColor m_revealColor;
    QAction *m_deleteAction;
    QVariantAnimation *m_animation;
    std::function<void()> m_then; // runs when the running slide ends
    qreal m_threshold = 0.4;
    int m_slideMs = 200;
    int m_offset = 0;
    int m_pressX = 0;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_tapping = false; // the press has not moved away yet
    bool m_dragging = false;
    bool m_asking = false;
    bool m_opensOnTap = false;
};
