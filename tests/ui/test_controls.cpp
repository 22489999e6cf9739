#include "await.h"
#include "contrast_check.h"
#include "gallery.h"
#include "test_env.h"
#include "ui_actions.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "views/components/contact_form.h"
#include "views/components/edit_form_header.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/flat_button.h"
#include "widget/focus_into_view.h"
#include "widget/scaling_view.h"
#include "widget/swipe_to_delete_card.h"
#include "widget/tap_card.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace vantro_test;

namespace {
// Gives a page the theme as the application does: the palette to the page,
// the style sheet to the controls.
void applyTheme(QWidget *page, bool dark)
{
    const ThemeData &theme = dark ? ThemeData::darkTheme() : ThemeData::lightTheme();
    page->setPalette(theme_style::palette(theme));
    page->setAutoFillBackground(true);
    controls::useTheme(theme);
}

std::unique_ptr<QWidget> themedPage(bool dark)
{
    auto page = std::make_unique<QWidget>();
    applyTheme(page.get(), dark);
    page->resize(420, 120);
    return page;
}

QColor mostFrequent(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    }
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return QColor(most);
}

// The strongest contrast of any pixel of the image with the given colour.
double strongestContrast(const QImage &image, const QColor &against)
{
    double best = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, contrastRatio(against, QColor(image.pixel(x, y))));
    }
    return best;
}

// What the check box's indicator shows on its window.
QImage indicator(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect rect = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QWidget *window = box->window();
    return window->grab(QRect(box->mapTo(window, rect.topLeft()), rect.size())).toImage();
}
} // namespace

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    // A text box takes as much as a backup can hold: what goes beyond the
    // limit is cut from the end of what was pasted, as a line's maxLength
    // cuts, and a text set whole is cut to the limit too.
    void textBoxesTakeTheirLimit()
    {
        QPlainTextEdit box;
        controls::setField(&box);
        QString line(99, QLatin1Char('x'));
        line += QLatin1Char('\n');
        const QString pasted = line.repeated(controls::kMaxTextLength / 100 + 1);
        box.setPlainText(QStringLiteral("[]"));
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(1);
        box.setTextCursor(cursor);
        box.insertPlainText(pasted);
        const QString text = box.toPlainText();
        QCOMPARE(text.size(), controls::kMaxTextLength);
        QVERIFY(text.startsWith(QStringLiteral("[xx")));
        QVERIFY(text.endsWith(QLatin1Char(']')));
        // A record's text the program fills in is kept whole, however long
        // (the service may hold one longer); typed text adds nothing to it.
        box.setPlainText(pasted);
        QCOMPARE(box.toPlainText(), pasted);
        cursor = box.textCursor();
        cursor.setPosition(10);
        box.setTextCursor(cursor);
        box.insertPlainText(QStringLiteral("typed"));
        QCOMPARE(box.toPlainText(), pasted);
        box.moveCursor(QTextCursor::Start);
        box.insertPlainText(QStringLiteral("at the start\n"));
        QCOMPARE(box.toPlainText(), pasted);
        // A selection replaced by shorter typing, and text moved within it (as
        // a drag does, in one edit block), take nothing of what was there.
        cursor = box.textCursor();
        cursor.setPosition(20);
        cursor.setPosition(23, QTextCursor::KeepAnchor);
        box.setTextCursor(cursor);
        box.insertPlainText(QStringLiteral("x"));
        QCOMPARE(box.toPlainText(), pasted.left(20) + "x" + pasted.mid(23));
        box.setPlainText(pasted);
        cursor = box.textCursor();
        cursor.beginEditBlock();
        cursor.setPosition(0);
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.setPosition(500);
        cursor.insertText(pasted.left(4));
        cursor.endEditBlock();
        QCOMPARE(box.toPlainText(), pasted.mid(4, 496) + pasted.left(4) + pasted.mid(500));
        // Pasted over all of it, the user's own text takes the limit.
        box.selectAll();
        box.insertPlainText(pasted + pasted);
        QCOMPARE(box.toPlainText(), (pasted + pasted).left(controls::kMaxTextLength));
        box.setPlainText(pasted);
        cursor.setPosition(0);
        cursor.setPosition(100, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QCOMPARE(box.toPlainText(), pasted.mid(100));
        // Shortened below the limit, it takes typing up to the limit again.
        const int room = controls::kMaxTextLength - int(pasted.size() - 100);
        QVERIFY(room > 0);
        box.moveCursor(QTextCursor::End);
        box.insertPlainText(QString(room + 50, QLatin1Char('y')));
        QCOMPARE(box.toPlainText(), pasted.mid(100) + QString(room, QLatin1Char('y')));
        box.setPlainText(QStringLiteral("short"));
        box.moveCursor(QTextCursor::End);
        box.insertPlainText(QStringLiteral(" text"));
        QCOMPARE(box.toPlainText(), QStringLiteral("short text"));
    }

    void undoAndRedoAtTheLimit_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("from"); // the selection (or the cursor) the keys act on
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("pasted"); // by Ctrl+V, when not empty
        QTest::addColumn<QString>("typed");  // "\b" is Backspace
        QTest::addColumn<QString>("after");
        const int limit = controls::kMaxTextLength;
        QString line(99, QLatin1Char('x'));
        line += QLatin1Char('\n');
        const QString pasted = line.repeated(limit / 100 + 1);
        QTest::newRow("a paste cut to the limit") << "[]" << 1 << 1 << pasted << ""
                                                  << "[" + pasted.left(limit - 2) + "]";
        const QString nearlyFull(limit - 1, QLatin1Char('y'));
        QTest::newRow("typing at the limit") << nearlyFull << limit - 1 << limit - 1 << ""
                                             << "abc" << nearlyFull + "a";
        const QString record = "head " + pasted;
        QTest::newRow("a deletion from a long record text") << record << 0 << 5 << ""
                                                            << "\b" << record.mid(5);
        // Cut whole: there is nothing to undo, and nothing to make again.
        const QString full(limit, QLatin1Char('y'));
        QTest::newRow("a key typed at the limit") << full << limit << limit << ""
                                                  << "z" << full;
    }

    // Ctrl+Z takes back an edit at the limit whole, and Ctrl+Shift+Z (or
    // Ctrl+Y) makes it again: undo and redo are not typing to be cut (a cut
    // undo restored nothing and cleared the redo steps), and redo never makes
    // again what was cut (a key cut whole came back by redo, past the limit).
    void undoAndRedoAtTheLimit()
    {
        QFETCH(QString, start);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, pasted);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QPlainTextEdit box;
        controls::setField(&box);
        box.setPlainText(start);
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        box.setTextCursor(cursor);
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        }
        if (typed == "\b")
            QTest::keyClick(&box, Qt::Key_Backspace);
        else
            QTest::keyClicks(&box, typed);
        QCOMPARE(box.toPlainText(), after);
        for (const QKeyCombination redo : {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z,
                                           Qt::ControlModifier | Qt::Key_Y}) {
            QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(box.toPlainText(), start);
            QTest::keyClick(&box, redo.key(), redo.keyboardModifiers());
            QCOMPARE(box.toPlainText().size(), after.size());
            QCOMPARE(box.toPlainText(), after);
        }
    }

    // With no step to take back (the history cleared as the text changed),
    // what goes beyond the limit is still cut.
    void limitHoldsWithNoStepToTakeBack()
    {
        QPlainTextEdit box;
        controls::setField(&box);
        const QString full(controls::kMaxTextLength, QLatin1Char('y'));
        box.setPlainText(full);
        box.moveCursor(QTextCursor::End);
        connect(box.document(), &QTextDocument::contentsChange, &box,
                [&box] { box.document()->clearUndoRedoStacks(); });
        QTest::keyClicks(&box, "za");
        QCOMPARE(box.toPlainText().size(), full.size());
        QCOMPARE(box.toPlainText(), full);
    }

    void fieldFocusChangesAWideRing_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("button");    // a picker's button (the reports' "From"), else a line
        QTest::addColumn<QString>("ground"); // what the field stands on
        for (const char *ground : {"page", "card", "dialog"}) {
            for (const bool dark : {false, true}) {
                for (const bool button : {true, false}) {
                    QTest::addRow("%s, %s, %s", button ? "date button" : "line",
                                  dark ? "dark" : "light", ground)
                        << dark << button << QString::fromLatin1(ground);
                }
            }
        }
    }

    // The focus of a field changes at 3:1 at least as many pixels as a ring
    // 2 pixels wide just inside its rounded outline holds, and its outermost
    // pixels stand 3:1 from the ground round the field. Its blue 800 edge
    // changed one pixel all round (blue 800 stands 1.25:1 from the grey of
    // the edge it replaced); a black edge alone changed enough pixels but
    // could not be told from a dark page.
    void fieldFocusChangesAWideRing()
    {
        QFETCH(bool, dark);
        QFETCH(bool, button);
        QFETCH(QString, ground);
        using theme_style::Role;
        const ThemeData &theme = dark ? ThemeData::darkTheme() : ThemeData::lightTheme();
        auto page = themedPage(dark);
        auto *row = new QHBoxLayout(page.get());
        auto *holder = new QWidget;
        if (ground != QLatin1String("page")) {
            theme_style::setBackground(holder,
                                       theme_style::color(theme, ground == QLatin1String("card")
                                                                     ? Role::Card
                                                                     : Role::DialogPanel));
        }
        row->addWidget(holder);
        auto *inHolder = new QHBoxLayout(holder);
        QWidget *field = button ? static_cast<QWidget *>(new QPushButton("From 2024-01-01"))
                                : static_cast<QWidget *>(new QLineEdit);
        controls::setField(field);
        inHolder->addWidget(field);
        page->show();
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        const QRect area =
            QRect(field->mapTo(page.get(), QPoint()), field->size()).adjusted(-4, -4, 4, 4);
        field->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return field->property("focusWithin").toBool(); }));
        const QImage focused = page->grab(area).toImage();
        field->clearFocus();
        QVERIFY(waitUntil([&] { return !field->property("focusWithin").toBool(); }));
        const QImage plain = page->grab(area).toImage();
        int changed = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x)
                changed += contrastRatio(focused.pixelColor(x, y), plain.pixelColor(x, y)) >= 3;
        }
        // A rectangle with corners of radius r leaves out (4 - pi) r squared.
        const auto rounded = [](double w, double h, double r) {
            return w * h - (4 - M_PI) * r * r;
        };
        const double w = field->width();
        const double h = field->height();
        const double ring = rounded(w, h, 5) - rounded(w - 4, h - 4, 3);
        QVERIFY2(changed >= ring,
                 qPrintable(QStringLiteral("%1 pixels changed at 3:1, a 2 pixel ring holds %2")
                                .arg(changed)
                                .arg(ring)));
        // Midway along each side: the field's outermost pixel against the
        // ground two pixels outside it.
        const int left = 4;
        const int top = 4;
        const int right = 4 + field->width() - 1;
        const int bottom = 4 + field->height() - 1;
        const int midX = 4 + field->width() / 2;
        const int midY = 4 + field->height() / 2;
        const struct
        {
            QPoint edge;
            QPoint outside;
        } sides[] = {{{left, midY}, {left - 2, midY}},
                     {{right, midY}, {right + 2, midY}},
                     {{midX, top}, {midX, top - 2}},
                     {{midX, bottom}, {midX, bottom + 2}}};
        for (const auto &side : sides) {
            const double ratio =
                contrastRatio(focused.pixelColor(side.edge), focused.pixelColor(side.outside));
            QVERIFY2(ratio >= 3, qPrintable(QStringLiteral("edge %1 on ground %2: %3:1")
                                                .arg(focused.pixelColor(side.edge).name(),
                                                     focused.pixelColor(side.outside).name())
                                                .arg(ratio, 0, 'f', 2)));
        }
    }

    void buttonsReadInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Every kind is one height, and its caption reads on what it is drawn on.
    void buttonsReadInBothThemes()
    {
        QFETCH(bool, dark);
        auto page = themedPage(dark);
        auto *row = new QHBoxLayout(page.get());
        QList<QPushButton *> buttons{
            controls::button(ButtonKind::Primary, QStringLiteral("Search"), page.get()),
            controls::button(ButtonKind::Secondary, QStringLiteral("Preview"), page.get()),
            controls::button(ButtonKind::Destructive, QStringLiteral("Delete"), page.get()),
        };
        for (QPushButton *b : std::as_const(buttons))
            row->addWidget(b);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        for (QPushButton *b : std::as_const(buttons)) {
            QCOMPARE(b->height(), controls::kButtonHeight);
            QCOMPARE(b->accessibleName().isEmpty() ? b->text() : b->accessibleName(), b->text());
        }
        const QImage picture = page->grab().toImage();
        QCOMPARE(pictureFindings(page.get(), picture), QStringList());
        // Filled kinds stand out from the page.
        const QColor pageColor = mostFrequent(picture);
        for (QPushButton *b : {buttons[0], buttons[2]}) {
            const QColor fill = mostFrequent(b->grab().toImage());
            QVERIFY2(contrastRatio(fill, pageColor) >= 3.0, qPrintable(b->text()));
        }
    }

    // On a sheet that stays white in the dark theme (a report), a primary
    // button of the page's kind fades into it; set on a light ground it takes
    // the light look and stands out, and a ground set later takes effect.
    void buttonsOnAWhiteSheetInTheDarkTheme()
    {
        auto page = themedPage(true);
        page->setObjectName("sheet");
        page->setStyleSheet("#sheet { background: white; }");
        page->setAttribute(Qt::WA_StyledBackground, true);
        auto *row = new QHBoxLayout(page.get());
        auto *plain = controls::button(ButtonKind::Primary, QStringLiteral("Print"), page.get());
        auto *onSheet = controls::button(ButtonKind::Primary, QStringLiteral("View"), page.get());
        controls::setGround(onSheet, ButtonGround::Light);
        auto *later = controls::button(ButtonKind::Secondary, QStringLiteral("Share"), page.get());
        row->addWidget(plain);
        row->addWidget(onSheet);
        row->addWidget(later);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        controls::setGround(later, ButtonGround::Light);
        const QColor white(Qt::white);
        QVERIFY(contrastRatio(mostFrequent(plain->grab().toImage()), white) < 3.0);
        QCOMPARE(mostFrequent(onSheet->grab().toImage()),
                 theme_style::color(theme_style::Role::Action, false));
        // The outline in the light look's blue, at the button's middle row.
        const QImage outlined = later->grab().toImage();
        QCOMPARE(outlined.pixelColor(0, outlined.height() / 2),
                 theme_style::color(theme_style::Role::Action, false));
        // The picture check finds the faded one, and only that one.
        const QStringList found = pictureFindings(page.get(), page->grab().toImage());
        // (its focus ring, made for the dark page, is lost on the sheet too)
        QVERIFY2(found.size() == 2, qPrintable(found.join("; ")));
        for (const QString &finding : found)
            QVERIFY2(finding.contains("[Print]"), qPrintable(finding));
        const qsizetype face = found.first().contains("face contrast") ? 0 : 1;
        QVERIFY2(found.at(face).contains("face contrast"), qPrintable(found.join("; ")));
        QVERIFY2(found.at(1 - face).contains("focus"), qPrintable(found.join("; ")));
    }

    // A focused filled button (and a ticked outlined one) shows its ring in
    // both themes: the ring's outer line stands 3:1 from the page and a ring
    // pixel 3:1 from the fill. In dark an ink ring once vanished on the page.
    // So do the self-painted buttons of the entry screen on its dark page
    // (blue 900, black): a light fill there was ringed in black.
    void focusRingShowsAroundFills_data() { buttonsReadInBothThemes_data(); }
    void focusRingShowsAroundFills()
    {
        QFETCH(bool, dark);
        const ThemeData &theme = dark ? ThemeData::darkTheme() : ThemeData::lightTheme();
        auto page = themedPage(dark);
        page->resize(420, 260);
        auto *rows = new QVBoxLayout(page.get());
        auto *row = new QHBoxLayout;
        rows->addLayout(row);
        QList<QPushButton *> buttons{
            controls::button(ButtonKind::Primary, QStringLiteral("Submit"), page.get()),
            controls::button(ButtonKind::Destructive, QStringLiteral("Delete"), page.get()),
            controls::button(ButtonKind::Secondary, QStringLiteral("Cash"), page.get()),
        };
        buttons.last()->setCheckable(true);
        buttons.last()->setChecked(true);
        for (QPushButton *b : std::as_const(buttons))
            row->addWidget(b);
        auto *entryPage = new QWidget(page.get());
        theme_style::setBackground(entryPage, theme.primaryColorDark);
        auto *entryRow = new QHBoxLayout(entryPage);
        rows->addWidget(entryPage);
        const QColor focus = theme_style::color(theme_style::Role::FocusBorder);
        const QColor action = theme_style::color(theme_style::Role::Action, true);
        auto *filled = new FlatButton(QStringLiteral("Create"), entryPage);
        filled->setColors(action, theme_style::readableInk(action), focus);
        auto *outlined = new FlatButton(QStringLiteral("Login"), entryPage);
        outlined->setColors(Qt::transparent, action, focus, action);
        for (FlatButton *b : {filled, outlined}) {
            b->setMinimumHeight(44);
            entryRow->addWidget(b);
            buttons << b;
        }
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        page->activateWindow();
        for (QPushButton *b : std::as_const(buttons)) {
            const QColor fill = mostFrequent(b->grab().toImage());
            b->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(b->hasFocus());
            // From 3 pixels left of the button: the page round it, then the ring.
            const QRect place(b->mapTo(page.get(), QPoint(-3, 0)), b->size() + QSize(3, 0));
            const QImage look = page->grab(place).toImage();
            const int middle = look.height() / 2;
            const QColor ground = look.pixelColor(0, middle);
            // The outer line is 2 pixels wide: its first falls half on the page.
            const double outer = std::max(contrastRatio(look.pixelColor(3, middle), ground),
                                          contrastRatio(look.pixelColor(4, middle), ground));
            double inner = 1;
            for (int x = 3; x < 11; ++x)
                inner = std::max(inner, contrastRatio(look.pixelColor(x, middle), fill));
            QVERIFY2(outer >= 3.0 && inner >= 3.0,
                     qPrintable(QStringLiteral("%1: %2:1 on the page, %3:1 on the fill")
                                    .arg(b->text())
                                    .arg(outer)
                                    .arg(inner)));
        }
    }

    // A focused button shows its focus by its ring alone: inside the ring
    // it is its fill, in both themes. Qt's own focus frame showed through
    // there, a faint rectangle round the caption.
    void focusedButtonsShowOnlyTheirRing_data() { buttonsReadInBothThemes_data(); }
    void focusedButtonsShowOnlyTheirRing()
    {
        QFETCH(bool, dark);
        auto page = themedPage(dark);
        auto *row = new QHBoxLayout(page.get());
        QList<QPushButton *> buttons;
        for (const ButtonKind kind :
             {ButtonKind::Primary, ButtonKind::Secondary, ButtonKind::Destructive}) {
            // No caption: whatever else is drawn inside shows on the bare fill.
            QPushButton *b = controls::button(kind, QString(), page.get());
            b->setAccessibleName(QStringLiteral("kind %1").arg(int(kind)));
            b->setFixedWidth(120);
            row->addWidget(b);
            buttons << b;
        }
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        buttons.last()->setFocus();
        for (QPushButton *b : std::as_const(buttons)) {
            // By Tab: Qt draws its frame only for a focus the keyboard moved.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_VERIFY(b->hasFocus());
            // Inside the widest ring (4 px) and its rounded corners.
            const QImage inside = b->grab(b->rect().adjusted(6, 6, -6, -6)).toImage();
            const QColor fill = inside.pixelColor(inside.width() / 2, inside.height() / 2);
            QVERIFY2(strongestContrast(inside, fill) < 1.05,
                     qPrintable(QStringLiteral("%1: %2:1 inside the ring")
                                    .arg(b->accessibleName())
                                    .arg(strongestContrast(inside, fill))));
        }
    }

    // An icon button is a 44 px target named by its tool tip, and its icon
    // reads on the page in either theme, after a switch of theme too.
    // The ring follows the corners of what it rings: a square card shows no
    // corner of its face outside a round ring; and a pane that is read is
    // ringed round what it shows, not across its scroll bar.
    void focusRingFollowsTheCorners()
    {
        QWidget window;
        window.resize(400, 500);
        auto *layout = new QVBoxLayout(&window);
        auto *tap = new TapCard(&window);
        tap->setColors(Qt::white, 0);
        tap->setFixedSize(120, 60);
        auto *swipe = new SwipeToDeleteCard(&window);
        auto *face = new QWidget;
        face->setAttribute(Qt::WA_StyledBackground);
        face->setStyleSheet("background: white;");
        swipe->setFixedSize(120, 60);
        swipe->setContent(face, 0);
        auto *pane = new QScrollArea(&window);
        auto *page = new QWidget;
        page->setMinimumSize(200, 1000);
        pane->setWidget(page);
        pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        focus_into_view::readingPane(pane, "Pane");
        for (QWidget *w : {static_cast<QWidget *>(tap), static_cast<QWidget *>(swipe),
                           static_cast<QWidget *>(pane)})
            layout->addWidget(w);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (QWidget *card : {static_cast<QWidget *>(tap), static_cast<QWidget *>(swipe)}) {
            card->setFocus(Qt::TabFocusReason);
            QVERIFY(waitUntil([&] { return card->hasFocus(); }));
            const QImage shown = card->grab().toImage();
            card->clearFocus();
            QVERIFY(waitUntil([&] { return !card->hasFocus(); }));
            const QImage plain = card->grab().toImage();
            // The ring is there: the middle of its top edge stands apart from
            // the card's own look there, and so does the corner, in the ring's ink.
            const QPoint edge(shown.width() / 2, 1);
            const QPoint corner(1, 1);
            const double ring = contrastRatio(shown.pixelColor(edge), plain.pixelColor(edge));
            QVERIFY2(ring >= 3, qPrintable(QStringLiteral("%1: ring contrast %2")
                                               .arg(card->metaObject()->className())
                                               .arg(ring)));
            QCOMPARE(shown.pixelColor(corner).name(), shown.pixelColor(edge).name());
        }
        pane->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return pane->hasFocus(); }));
        QWidget *ring = pane->findChild<QWidget *>("focusRing");
        QVERIFY(ring && ring->isVisible());
        QCOMPARE(ring->geometry(), pane->viewport()->geometry());
    }

    // A window has one ring, and Tab takes it along: round each card, the
    // read pane and a field on a dark ground in turn, never left shown on a
    // control the focus has left, and gone once the focus is on a control
    // with a look of its own.
    void oneRingFollowsTheFocus()
    {
        auto window = themedPage(true);
        window->resize(400, 600);
        auto *layout = new QVBoxLayout(window.get());
        auto *tap = new TapCard;
        tap->setColors(Qt::white, 8);
        tap->setFixedSize(120, 60);
        auto *swipe = new SwipeToDeleteCard;
        auto *face = new QWidget;
        swipe->setFixedSize(120, 60);
        swipe->setContent(face, 8);
        auto *field = new QLineEdit;
        controls::setField(field);
        auto *pane = new QScrollArea;
        auto *page = new QWidget;
        page->setMinimumSize(200, 1000);
        pane->setWidget(page);
        focus_into_view::readingPane(pane, "Pane");
        auto *plain = controls::button(ButtonKind::Primary, QStringLiteral("Save"));
        for (QWidget *w : {static_cast<QWidget *>(tap), static_cast<QWidget *>(swipe),
                           static_cast<QWidget *>(field), static_cast<QWidget *>(pane),
                           static_cast<QWidget *>(plain)})
            layout->addWidget(w);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const auto shownRings = [&] {
            QList<QWidget *> shown;
            for (QWidget *ring : window->findChildren<QWidget *>("focusRing")) {
                if (ring->isVisible())
                    shown << ring;
            }
            return shown;
        };
        const QList<QPair<QWidget *, QWidget *>> walk{
            {tap, tap}, {swipe, face}, {field, field}, {pane, pane}, {tap, tap}};
        for (const auto &[control, ringed] : walk) {
            control->setFocus(Qt::TabFocusReason);
            QVERIFY(waitUntil([&] { return control->hasFocus(); }));
            drainEvents();
            const QList<QWidget *> shown = shownRings();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first()->parentWidget(), ringed);
            QCOMPARE(window->findChildren<QWidget *>("focusRing").size(), 1);
            // The ring is paint, not a part of the control a screen reader reads.
            QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(ringed);
            QVERIFY(heard);
            for (int i = 0; i < heard->childCount(); ++i)
                QVERIFY(heard->child(i)->object() != shown.first());
        }
        plain->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return plain->hasFocus(); }));
        drainEvents();
        QVERIFY(shownRings().isEmpty());

        // A card deleted while it holds the ring takes the ring with it; the
        // next control the focus reaches gets one.
        tap->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return tap->hasFocus(); }));
        drainEvents();
        delete tap;
        field->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return field->hasFocus(); }));
        drainEvents();
        QCOMPARE(shownRings().size(), 1);
        QCOMPARE(shownRings().first()->parentWidget(), field);
    }

    // A page that follows the focus: a click on a shown control lands on
    // it (the page does not move under the pointer), a keyboard move is no
    // click even with a button held, Tab pressed twice at
    // once past a control taller than the view leaves the focus in view, and
    // the first field of a form brings its heading into view.
    void pageFollowsTheFocus()
    {
        QWidget window;
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *heading = new QLabel(QStringLiteral("Add Unit"));
        heading->setFixedHeight(40);
        column->addWidget(heading);
        column->addSpacing(30);
        auto *first = new QLineEdit;
        column->addWidget(first);
        auto *save = new QPushButton(QStringLiteral("Save"));
        column->addWidget(save);
        auto *tall = new QPlainTextEdit;
        tall->setTabChangesFocus(true);
        tall->setFixedHeight(700);
        column->addWidget(tall);
        auto *last = new QLineEdit;
        column->addWidget(last);
        column->addSpacing(600);
        area->setWidget(page);
        layout->addWidget(area);
        focus_into_view::follow(area);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QScrollBar *bar = area->verticalScrollBar();
        const auto shownWhole = [&](QWidget *w) {
            const QRect place(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
            return area->viewport()->rect().contains(place);
        };

        // The save button shown whole, with room around it or just under the
        // view's top edge: pressed and released at one place of the window, as
        // a mouse does, it is clicked and the page does not move.
        const int saveTop = save->mapTo(page, QPoint(0, 0)).y();
        for (const int value : {20, saveTop - 4}) {
            bar->setValue(value);
            QVERIFY(shownWhole(save));
            QSignalSpy clicked(save, &QPushButton::clicked);
            const QPoint at = save->mapTo(&window, save->rect().center());
            QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
            QCOMPARE(bar->value(), value);
            QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at);
            QCOMPARE(clicked.count(), 1);
            save->clearFocus();
        }

        // A keyboard move made while a button happens to be held (pressed on
        // the window's edge) is told by its reason, not taken for a click:
        // the first field comes in with its heading.
        bar->setValue(first->mapTo(page, QPoint(0, 0)).y() - 2);
        QVERIFY(shownWhole(first) && !shownWhole(heading));
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(2, 2));
        first->setFocus(Qt::TabFocusReason);
        drainEvents();
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(bar->value(), 0);

        // Tab twice in one go: onto the tall box, and on to the field below it.
        save->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 2; ++i)
            QCoreApplication::postEvent(QApplication::focusWidget(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, {}));
        QVERIFY(waitUntil([&] { return last->hasFocus(); }));
        drainEvents();
        QVERIFY(shownWhole(last));

        // Back to the first field from the foot: the heading above it shows too.
        first->setFocus(Qt::BacktabFocusReason);
        drainEvents();
        QCOMPARE(bar->value(), 0);
        QVERIFY(shownWhole(heading));
    }

    // The same in a scaled page, where Qt tells the control it left before
    // the one it comes to: each move is told by its own reason. A click
    // after Tab leaves a shown field under the pointer; Tab after a click
    // onto a box taller than the view brings in its top.
    void scaledPageFollowsTheFocus()
    {
        QWidget window;
        window.resize(500, 375);
        auto *outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *holder = new scaling_view::Holder(&window);
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        QList<QLineEdit *> fields;
        QPlainTextEdit *tall = nullptr;
        for (int i = 0; i < 12; ++i) {
            if (i == 6) {
                tall = new QPlainTextEdit;
                tall->setTabChangesFocus(true);
                tall->setFixedHeight(400);
                column->addWidget(tall);
            }
            fields << new QLineEdit;
            fields.last()->setFixedHeight(40);
            column->addWidget(fields.last());
            column->addSpacing(20);
        }
        area->setWidget(page);
        holder->layout()->addWidget(area);
        focus_into_view::follow(area);
        auto *view = new scaling_view::ScaledPage(&window, QStringLiteral("scaled"));
        outer->addWidget(view);
        view->embed(holder, &window);
        view->place(QSizeF(400, 300), 1.25);
        drainEvents();
        QScrollBar *bar = area->verticalScrollBar();
        const auto click = [&](QWidget *w) {
            const QPoint inHolder = w->mapTo(holder, w->rect().center());
            const QPoint at =
                view->mapFromScene(QPointF(inHolder)) + view->mapTo(&window, QPoint(0, 0));
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
            drainEvents();
        };

        // Tab onto a field, then a click on another shown just under the
        // view's top edge: it takes the focus where it stands.
        view->setFocus(Qt::TabFocusReason);
        fields[1]->setFocus(Qt::TabFocusReason);
        drainEvents();
        bar->setValue(fields[5]->mapTo(page, QPoint(0, 0)).y() - 4);
        const int before = bar->value();
        click(fields[5]);
        QCOMPARE(scaling_view::focusedControl(), fields[5]);
        QCOMPARE(bar->value(), before);

        // Tab from the clicked field onto the tall box: its top comes in.
        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(waitUntil([&] { return scaling_view::focusedControl() == tall; }));
        QVERIFY(waitUntil([&] { return bar->value() == tall->mapTo(page, QPoint(0, 0)).y(); }));
    }

    // A page area is a stop only while it scrolls what no stop of its shows:
    // a row of counts takes no click, an area the program parks the focus
    // on while Tab passes it shows no ring, and the stop is decided again as
    // soon as what the area shows changes, with no Tab pressed.
    void pageAreasStopOnlyWhileTheyScroll()
    {
        QWidget window;
        window.resize(400, 400);
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit;
        layout->addWidget(field);
        const auto pageArea = [&](QWidget *page, int height) {
            auto *area = new QScrollArea;
            area->setWidget(page);
            area->setFixedHeight(height);
            focus_into_view::follow(area);
            layout->addWidget(area);
            return area;
        };
        auto *row = new QWidget;
        auto *counts = new QHBoxLayout(row);
        for (const char *count : {"12 Products", "3 Suppliers"})
            counts->addWidget(new QLabel(QString::fromLatin1(count)));
        row->setFixedSize(300, 50);
        QScrollArea *countRow = pageArea(row, 70);
        auto *formPage = new QWidget;
        (new QVBoxLayout(formPage))->addWidget(new QLineEdit);
        formPage->setFixedSize(300, 50);
        QScrollArea *form = pageArea(formPage, 70);
        auto *sheet = new QWidget;
        sheet->setFixedSize(300, 600);
        QScrollArea *text = pageArea(sheet, 100);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QCOMPARE(countRow->focusPolicy(), Qt::NoFocus);
        field->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          row->mapTo(&window, row->rect().center()));
        drainEvents();
        QVERIFY(field->hasFocus());

        QCOMPARE(form->focusPolicy(), Qt::NoFocus);
        form->setFocus(Qt::OtherFocusReason);
        QVERIFY(waitUntil([&] { return form->hasFocus(); }));
        drainEvents();
        const QWidget *ring = form->findChild<QWidget *>(QStringLiteral("focusRing"));
        QVERIFY(!ring || !ring->isVisible());

        QCOMPARE(text->focusPolicy(), Qt::StrongFocus);
        auto *late = new QPushButton(QStringLiteral("Late"), sheet);
        late->show();
        QVERIFY(waitUntil([&] { return text->focusPolicy() == Qt::NoFocus; }));
        late->hide();
        QVERIFY(waitUntil([&] { return text->focusPolicy() == Qt::StrongFocus; }));
        late->show();
        QVERIFY(waitUntil([&] { return text->focusPolicy() == Qt::NoFocus; }));
        delete late;
        QVERIFY(waitUntil([&] { return text->focusPolicy() == Qt::StrongFocus; }));
    }

    void iconButtonFollowsTheTheme()
    {
        auto page = themedPage(false);
        QPushButton *b =
            controls::iconButton(app_icons::Role::Search, QStringLiteral("Search"), page.get());
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QCOMPARE(b->size(), QSize(controls::kButtonHeight, controls::kButtonHeight));
        QCOMPARE(b->accessibleName(), QStringLiteral("Search"));
        QCOMPARE(b->toolTip(), QStringLiteral("Search"));
        QVERIFY(b->text().isEmpty());
        for (const bool dark : {false, true}) {
            applyTheme(page.get(), dark);
            const QColor ground = mostFrequent(page->grab().toImage());
            QVERIFY2(strongestContrast(b->grab().toImage(), ground) >= 4.5,
                     dark ? "dark" : "light");
        }
    }

    // The back button of a form's title row is a full target apart from the title.
    void formBackButtonsStandApart()
    {
        ThemeProvider theme;
        auto page = themedPage(false);
        auto *column = new QVBoxLayout(page.get());
        auto *header = new EditFormHeader(theme, QStringLiteral("Add Category"), {}, page.get());
        column->addWidget(header);
        auto *contactPage = new QWidget(page.get());
        ContactForm contact(ContactFormTexts{QStringLiteral("Customer Name"),
                                             QStringLiteral("customerName"),
                                             QStringLiteral("Customer Address"),
                                             {},
                                             {}});
        contact.title->setText(QStringLiteral("Add Customer"));
        contact.layOut(contactPage, {}, {});
        column->addWidget(contactPage, 1);
        page->resize(600, 900);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const QList<QPair<QToolButton *, QLabel *>> rows{
            {header->backButton(), header->titleLabel()}, {contact.back, contact.title}};
        for (const auto &[back, title] : rows) {
            QCOMPARE(back->size(), QSize(controls::kButtonHeight, controls::kButtonHeight));
            QCOMPARE(back->accessibleName(), QStringLiteral("Back"));
            QVERIFY(!back->icon().isNull());
            const QRect backRect(back->mapTo(page.get(), QPoint()), back->size());
            const QRect titleRect(title->mapTo(page.get(), QPoint()), title->size());
            QVERIFY2(titleRect.left() - backRect.right() > 8, qPrintable(title->text()));
        }
    }

    // An action has one look wherever it stands: the same caption, kind,
    // height and icon on a push button and on a tool button, after a switch
    // of theme too; on a shaded picture it reads in white in both themes.
    void actionsHaveOneLook()
    {
        auto page = themedPage(false);
        auto *column = new QVBoxLayout(page.get());
        auto *bar = new QWidget(page.get());
        auto *row = new QHBoxLayout(bar);
        column->addWidget(bar);
        QPushButton *edit = controls::actionButton(controls::Action::Edit, bar);
        auto *toolEdit = new QToolButton(bar);
        toolEdit->setAutoRaise(true);
        controls::setAction(toolEdit, controls::Action::Edit);
        QPushButton *add = controls::actionButton(controls::Action::Add, bar);
        row->addWidget(edit);
        row->addWidget(toolEdit);
        row->addWidget(add);
        // The store's banner: a light picture under a black shade of 54 %
        // is mid grey, in both themes.
        auto *picture = new QWidget(page.get());
        theme_style::setBackground(picture, QColor(0xFF6E6E6E));
        auto *pictureRow = new QHBoxLayout(picture);
        QPushButton *onPicture = controls::actionButton(controls::Action::Edit, picture);
        controls::setOnPicture(onPicture);
        pictureRow->addWidget(onPicture);
        pictureRow->addStretch(1);
        column->addWidget(picture);
        page->resize(420, 200);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));

        const auto kindOf = [](QAbstractButton *b) {
            return b->property(controls::kControlProperty).toString();
        };
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{edit, toolEdit}) {
            QCOMPARE(b->text(), QStringLiteral("Edit"));
            QCOMPARE(b->accessibleName(), QStringLiteral("Edit"));
            QCOMPARE(kindOf(b), QStringLiteral("secondary"));
            QCOMPARE(b->height(), controls::kButtonHeight);
            QVERIFY(!b->icon().isNull());
        }
        QCOMPARE(add->text(), QStringLiteral("Add"));
        QCOMPARE(kindOf(add), QStringLiteral("primary"));
        QVERIFY(!add->icon().isNull());
        QCOMPARE(pictureFindings(bar, bar->grab().toImage()), QStringList());

        // The edit on the picture reads there, and looks the same in both themes.
        const QImage lightPicture = onPicture->grab().toImage();
        QCOMPARE(pictureFindings(picture, picture->grab().toImage()), QStringList());
        applyTheme(page.get(), true);
        QCOMPARE(pictureFindings(bar, bar->grab().toImage()), QStringList());
        QCOMPARE(onPicture->grab().toImage(), lightPicture);
        applyTheme(page.get(), false);
        QCOMPARE(onPicture->grab().toImage(), lightPicture);
    }

    // The search toggle is one icon button: a magnifier, a cross while open.
    void searchToggleSwapsIcon()
    {
        auto page = themedPage(false);
        auto *toggle = new QToolButton(page.get());
        toggle->setText(QStringLiteral("Search"));
        controls::setSearchToggle(toggle, false);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QVERIFY(toggle->text().isEmpty());
        QCOMPARE(toggle->size(), QSize(controls::kButtonHeight, controls::kButtonHeight));
        QCOMPARE(toggle->accessibleName(), QStringLiteral("Search"));
        const QImage closed = toggle->grab().toImage();
        controls::setSearchToggle(toggle, true);
        QCOMPARE(toggle->accessibleName(), QStringLiteral("Close search"));
        QCOMPARE(toggle->toolTip(), QStringLiteral("Close search"));
        QVERIFY(toggle->grab().toImage() != closed);
        controls::setSearchToggle(toggle, false);
        QCOMPARE(toggle->grab().toImage(), closed);
    }

    void checkBoxTickShows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Ticked and empty boxes differ at a glance, and the tick reads on its fill.
    void checkBoxTickShows()
    {
        QFETCH(bool, dark);
        auto page = themedPage(dark);
        auto *row = new QHBoxLayout(page.get());
        auto *granted = new QCheckBox(QStringLiteral("Granted"), page.get());
        auto *refused = new QCheckBox(QStringLiteral("Refused"), page.get());
        granted->setChecked(true);
        row->addWidget(granted);
        row->addWidget(refused);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const QColor pageColor = mostFrequent(page->grab().toImage());

        const QImage ticked = indicator(granted);
        const QColor fill = mostFrequent(ticked);
        QVERIFY2(contrastRatio(fill, pageColor) >= 3.0, qPrintable(fill.name()));
        QVERIFY(strongestContrast(ticked, fill) >= 4.5);

        const QImage empty = indicator(refused);
        QCOMPARE(mostFrequent(empty), pageColor);
        // The empty box's frame shows on the page.
        QVERIFY(strongestContrast(empty, pageColor) >= 3.0);
    }

    // A field's open list has an edge that shows on the dialog under it (it
    // was white on the white dialog), and its rows' text starts where the
    // field's does (3 px from the list's edge against 12 in the field).
    void openListHasAnEdgeAndLinesUp_data() { checkBoxTickShows_data(); }
    void openListHasAnEdgeAndLinesUp()
    {
        QFETCH(bool, dark);
        auto page = themedPage(dark);
        auto *row = new QHBoxLayout(page.get());
        auto *list = new QComboBox(page.get());
        for (int i = 0; i < 12; ++i)
            list->addItem(QStringLiteral("Customer %1").arg(i));
        controls::setField(list);
        row->addWidget(list);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        list->showPopup();
        QWidget *popup = list->view()->window();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        const QImage shot = popup->grab().toImage();
        const QColor paper = theme_style::color(theme_style::Role::Paper);
        const auto edge = [&](const QList<QPoint> &outermost) {
            double best = 0;
            for (const QPoint &p : outermost)
                best = qMax(best, contrastRatio(shot.pixelColor(p), paper));
            return best;
        };
        const int w = shot.width();
        const int h = shot.height();
        for (const auto &[side, at] : QList<QPair<const char *, QList<QPoint>>>{
                 {"left", {{0, h / 2}, {1, h / 2}}},
                 {"top", {{w / 3, 0}, {w / 3, 1}}},
                 {"bottom", {{w / 3, h - 1}, {w / 3, h - 2}}}}) {
            const double ratio = edge(at);
            QVERIFY2(ratio >= 3.0, qPrintable(QString("%1 edge %2").arg(side).arg(ratio)));
        }
        // The first column of ink, from inside the edges, in a row of text.
        const auto inkFrom = [](const QImage &image, const QRect &band, const QColor &ground) {
            for (int x = band.left(); x <= band.right(); ++x) {
                for (int y = band.top(); y <= band.bottom(); ++y) {
                    if (contrastRatio(image.pixelColor(x, y), ground) >= 3.0)
                        return x;
                }
            }
            return -1;
        };
        const QRect line = list->view()->visualRect(list->model()->index(1, 0));
        const QPoint origin = list->view()->viewport()->mapTo(popup, QPoint());
        const QRect band(origin.x() + 3, origin.y() + line.top() + 4, w / 2, line.height() - 8);
        const int inList = inkFrom(shot, band, paper);
        list->hidePopup();
        list->setCurrentIndex(1);
        const QImage face = list->grab().toImage();
        // Inside the field's edges: 4 px while it has the focus on a dark ground.
        const int inField = inkFrom(face, QRect(5, 6, list->width() / 2, list->height() - 12),
                                    face.pixelColor(list->width() - 40, list->height() / 2));
        QVERIFY(inList > 0 && inField > 0);
        const int listX = popup->mapToGlobal(QPoint(inList, 0)).x();
        const int fieldX = list->mapToGlobal(QPoint(inField, 0)).x();
        QVERIFY2(qAbs(listX - fieldX) <= 2,
                 qPrintable(QString("list text at %1, field text at %2").arg(listX).arg(fieldX)));
    }
};

VANTRO_TEST_MAIN(TestControls)
#include "test_controls.moc"
