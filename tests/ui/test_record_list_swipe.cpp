/*
 * Exercises a swipe-to-delete card through mouse drags, key clicks, accessibility actions and a
 * confirm callback. Answerer supplies that callback as a coroutine and counts how often the card
 * calls it. With immediate set to false, the coroutine waits for Answerer's opened signal, so a
 * question stays open until the test calls release(). newCard builds each card with a label face,
 * a zero slide duration and the answerer's callback, and drag presses, moves in four steps and
 * releases. Each test then checks the asked count, the signals the card emits (deleteConfirmed,
 * settled, faceTapped) and the card's offset.
 */
#include "await.h"
#include "test_env.h"

#include "widget/swipe_to_delete_card.h"

#include <QAccessible>
#include <QAction>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QSignalSpy>

namespace {

// The confirm callback's side: counts questions, and answers when the test
// opens the gate (so a question can stay open).
class Answerer : public QObject
{
    Q_OBJECT
public:
    // Incremented once per call of the confirm callback; tests compare it with how many questions
    // they expect the card to have opened.
    int asked = 0;
    // Read when a question starts: ask copies it before it can suspend, so changing it afterwards
    // does not change an answer already pending.
    bool answer = false;
    // When false, each question suspends until release() emits opened, which keeps the card in its
    // asking state for as long as the test needs.
    bool immediate = true;

    // The returned callable holds a raw pointer to this Answerer, so the Answerer must outlive
    // every question the card opens.
    SwipeToDeleteCard::Confirm confirm()
    {
        return [this] { return ask(this); };
    }
    // With no question waiting on opened, this emits to nobody and changes nothing.
    void release() { emit opened(); }

signals:
    void opened();

private:
    // Static and given self explicitly, so the coroutine frame carries the pointer itself; with
    // immediate true it reaches co_return without waiting on any signal.
    static QCoro::Task<bool> ask(Answerer *self)
    {
        ++self->asked;
        const bool answer = self->answer;
        if (!self->immediate)
            co_await qCoro(self, &Answerer::opened);
        co_return answer;
    }
};

// The card is a child of window and is destroyed with it; its 300 by 80 geometry matches the 300
// by 80 window most tests use.
SwipeToDeleteCard *newCard(QWidget *window, Answerer &answerer)
{
    auto *card = new SwipeToDeleteCard(window);
    auto *face = new QLabel(QStringLiteral("Ada Lovelace"));
    face->setAccessibleName(QStringLiteral("Ada Lovelace"));
    // An opaque face covers the card beneath it, so the reveal colour shows only where the face
    // has moved away.
    face->setAutoFillBackground(true);
    card->setContent(face);
    // A zero duration makes slides need no animation time, which the exact offset checks after a
    // drag rely on.
    card->setSlideDuration(0);
    card->setConfirm(answerer.confirm());
    card->setGeometry(0, 0, 300, 80);
    return card;
}

// Presses at the card's centre and moves by dx*step/4 with integer division; for dx = -90 the
// moves land at -22, -45, -67 and then -90 before the release at -90.
void drag(QWidget *card, int dx)
{
    const QPoint start(150, 40);
    QTest::mousePress(card, Qt::LeftButton, {}, start);
    // In steps, as a finger moves.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(card, start + QPoint(dx * step / 4, 0));
    QTest::mouseRelease(card, Qt::LeftButton, {}, start + QPoint(dx, 0));
}

} // namespace

class TestRecordListSwipe : public QObject
{
    Q_OBJECT
private slots:
    // A 90 pixel swipe stays short of asking while 200 reaches it; offset -300 or 300 is the
    // card's full width, where a confirmed delete leaves the face. The right-to-left rows mirror
    // the left-to-right ones, so the direction that asks flips with the layout.
    void swipe_data()
    {
        QTest::addColumn<bool>("rightToLeftLayout");
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("offset");
        QTest::newRow("short swipe slides back") << false << -90 << true << 0 << false << 0;
        QTest::newRow("long swipe, kept") << false << -200 << false << 1 << false << 0;
        QTest::newRow("long swipe, deleted") << false << -200 << true << 1 << true << -300;
        QTest::newRow("towards the end does nothing") << false << 250 << true << 0 << false << 0;
        QTest::newRow("right-to-left layout, towards its start")
            << true << 200 << true << 1 << true << 300;
        QTest::newRow("right-to-left layout, towards its end")
            << true << -250 << true << 0 << false << 0;
    }

    // The layout direction is set on the window and inherited by the card. QTRY_VERIFY waits for
    // any question to finish before the counts and offsets are read.
    void swipe()
    {
        QFETCH(bool, rightToLeftLayout);
        QFETCH(int, dx);
        QFETCH(bool, answer);
        QFETCH(int, asked);
        QFETCH(bool, deleted);
        QFETCH(int, offset);
        QWidget window;
        window.resize(300, 80);
        window.setLayoutDirection(rightToLeftLayout ? Qt::RightToLeft : Qt::LeftToRight);
        Answerer answerer;
        answerer.answer = answer;
        SwipeToDeleteCard *card = newCard(&window, answerer);
        QSignalSpy confirmed(card, &SwipeToDeleteCard::deleteConfirmed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The accessible name was set only on the face label in newCard, so this checks that the
        // card exposes its face's name.
        QCOMPARE(card->accessibleName(), QStringLiteral("Ada Lovelace"));

        drag(card, dx);
        QTRY_VERIFY(!card->isAsking());
        QCOMPARE(answerer.asked, asked);
        QCOMPARE(confirmed.size(), deleted ? 1 : 0);
        QCOMPARE(card->offset(), offset);
        // The face's own x must equal the card's offset, so the offset and the painted position
        // cannot drift apart.
        QCOMPARE(card->content()->x(), offset);
    }

    // While the face is out, the uncovered strip shows the reveal colour.
    void revealStrip()
    {
        QWidget window;
        window.resize(300, 80);
        Answerer answerer;
        // Holds the question open so the face stays out while the card is grabbed.
        answerer.immediate = false;
        SwipeToDeleteCard *card = newCard(&window, answerer);
        card->setRevealColor(QColor(0xB0, 0x00, 0x20));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        drag(card, -200);
        QTRY_COMPARE(answerer.asked, 1);
        const QImage image = card->grab().toImage();
        QCOMPARE(image.pixelColor(5, 5), QColor(0xB0, 0x00, 0x20));
        // answer keeps its default of false, so releasing keeps the card and the face slides back
        // to 0.
        answerer.release();
        QTRY_COMPARE(card->offset(), 0);
    }

    // The Delete key and the "Delete" action ask once while a question is
    // open; a card dropped while asking is left alone.
    void keyboardAndAction()
    {
        QWidget window;
        window.resize(300, 80);
        Answerer answerer;
        answerer.immediate = false;
        SwipeToDeleteCard *card = newCard(&window, answerer);
        QSignalSpy settled(card, &SwipeToDeleteCard::settled);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Being in the card's actions list makes the Delete action reachable beyond the key alone.
        QCOMPARE(card->deleteAction()->text(), QStringLiteral("Delete"));
        QVERIFY(card->actions().contains(card->deleteAction()));
        QTest::keyClick(card, Qt::Key_Delete);
        QTRY_COMPARE(answerer.asked, 1);
        // While the first question is pending, neither the action, a long drag nor a second Delete
        // key may ask again, so asked stays at 1.
        card->deleteAction()->trigger();
        drag(card, -200);
        QTest::keyClick(card, Qt::Key_Delete);
        QCOMPARE(answerer.asked, 1);
        // The answer is false, so the card is kept; settled fires exactly once and the face is
        // back at 0.
        answerer.release();
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(card->offset(), 0);

        card->deleteAction()->trigger();
        QTRY_COMPARE(answerer.asked, 2);
        // Deleting the card while the question is suspended; the Answerer stays alive, so release
        // can still resume the coroutine.
        delete card;
        answerer.release();
        vantro_test::drainEvents(); // the answer reaches no card
    }

    // A card that opens on a tap opens once by Enter, Space or its press
    // action (offered before "Delete"), never while its question is open; a
    // plain card keeps those keys for its list, and a tap that catches the
    // face sliding back sends it home instead of opening.
    void opensOnTapByKeyboard()
    {
        QWidget window;
        window.resize(300, 80);
        Answerer answerer;
        answerer.immediate = false;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The plain card is created after the window is shown; it is deleted before the
        // tap-opening card is made, so only one card is left at a time.
        SwipeToDeleteCard *plain = newCard(&window, answerer);
        QSignalSpy plainTaps(plain, &SwipeToDeleteCard::faceTapped);
        QTest::keyClick(plain, Qt::Key_Return);
        QTest::keyClick(plain, Qt::Key_Space);
        QCOMPARE(plainTaps.size(), 0);
        QAccessibleInterface *plainIface = QAccessible::queryAccessibleInterface(plain);
        // A plain card must not offer a press action to accessibility tools.
        QVERIFY(!plainIface->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        delete plain;

        SwipeToDeleteCard *card = newCard(&window, answerer);
        card->setOpensOnTap();
        QSignalSpy taps(card, &SwipeToDeleteCard::faceTapped);
        // Created after the window was shown, so the child must be shown explicitly before it
        // takes key clicks.
        card->show();
        QTest::keyClick(card, Qt::Key_Return);
        QTest::keyClick(card, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(card, Qt::Key_Space);
        QTest::keyClick(card, Qt::Key_Space, Qt::ControlModifier);
        // Four clicks but three taps: Return, keypad Enter and plain Space open the card, while
        // Space with Control does not.
        QCOMPARE(taps.size(), 3);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(iface->role(), QAccessible::Button);
        const QStringList actions = iface->actionInterface()->actionNames();
        // The press action comes first and "Delete" second.
        QCOMPARE(actions.mid(0, 2),
                 (QStringList{QAccessibleActionInterface::pressAction(), "Delete"}));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // QTRY because the press action's tap may arrive through the event loop.
        QTRY_COMPARE(taps.size(), 4);

        QTest::keyClick(card, Qt::Key_Delete);
        QTRY_COMPARE(answerer.asked, 1);
        QTest::keyClick(card, Qt::Key_Return);
        // Events are drained so that a tap queued by Return while asking would have arrived before
        // the count is checked.
        vantro_test::drainEvents();
        QCOMPARE(taps.size(), 4);
        answerer.release();
        QTRY_COMPARE(card->offset(), 0);

        // Caught mid-slide: no opening, the face goes home.
        card->setSlideDuration(10000);
        drag(card, -90);
        QTRY_VERIFY(card->offset() < 0 && card->offset() > -90);
        // With the duration back at 0, the click that catches the slide puts the face at 0 at
        // once, which the plain QCOMPARE after it relies on.
        card->setSlideDuration(0);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(150, 40));
        QCOMPARE(card->offset(), 0);
        QCOMPARE(taps.size(), 4);
        // Once the face is home, a click is an ordinary tap and opens the card.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(150, 40));
        QCOMPARE(taps.size(), 5);
    }

    // A press opens the card only when let go on it without having moved
    // away: one that slides off (to scroll, or to think better of it) opens
    // nothing, even if it comes back.
    void tapOpensOnlyInPlace_data()
    {
        // Each row lists pointer moves made between the press and the release.
        QTest::addColumn<QList<QPoint>>("moves"); // after the press at (150, 40)
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("opens");
        QTest::newRow("still") << QList<QPoint>{} << QPoint(150, 40) << true;
        // A 2 pixel wobble still counts as a tap, but a 30 pixel move downward inside the card
        // does not.
        QTest::newRow("a tremble") << QList<QPoint>{{152, 42}} << QPoint(152, 42) << true;
        QTest::newRow("down off the card")
            << QList<QPoint>{{152, 120}, {153, 300}} << QPoint(153, 300) << false;
        QTest::newRow("off and back")
            << QList<QPoint>{{150, 200}, {150, 40}} << QPoint(150, 40) << false;
        QTest::newRow("down within the card")
            << QList<QPoint>{{150, 70}} << QPoint(150, 70) << false;
        QTest::newRow("let go off it") << QList<QPoint>{} << QPoint(150, 200) << false;
    }
    // The window is 400 tall so that points like y = 300 lie in the window but outside the 100
    // pixel card.
    void tapOpensOnlyInPlace()
    {
        QFETCH(QList<QPoint>, moves);
        QFETCH(QPoint, release);
        QFETCH(bool, opens);
        QWidget window;
        window.resize(300, 400);
        Answerer answerer;
        SwipeToDeleteCard *card = newCard(&window, answerer);
        // 100 pixels high rather than 80, so the move to y = 70 stays inside the card.
        card->setGeometry(0, 0, 300, 100);
        card->setOpensOnTap();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy taps(card, &SwipeToDeleteCard::faceTapped);
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(150, 40));
        for (const QPoint &at : moves)
            QTest::mouseMove(card, at);
        QTest::mouseRelease(card, Qt::LeftButton, {}, release);
        QCOMPARE(taps.size(), opens ? 1 : 0);
        // Vertical moves and a still press never slide the face or ask, whatever the outcome for
        // the tap.
        QCOMPARE(card->offset(), 0);
        QCOMPARE(answerer.asked, 0);
    }

    // With an animated slide, the face moves over time and ends in place.
    void animatedSlideBack()
    {
        QWidget window;
        window.resize(300, 80);
        Answerer answerer;
        SwipeToDeleteCard *card = newCard(&window, answerer);
        // A 60 ms slide makes the return visible over time rather than instant.
        card->setSlideDuration(60);
        QSignalSpy settled(card, &SwipeToDeleteCard::settled);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        drag(card, -90);
        // Waits up to 10 seconds for settled, which marks the end of the slide back.
        QVERIFY(settled.wait(10000));
        QCOMPARE(card->offset(), 0);
        QCOMPARE(answerer.asked, 0);
    }
};

VANTRO_TEST_MAIN(TestRecordListSwipe)
#include "test_record_list_swipe.moc"
