#include "app_fixture.h"
#include "gallery.h"
#include "test_env.h"

#include "app/page_stack.h"
#include "app/route.h"
#include "tab_chain_check.h"
#include "ui_actions.h"
#include "widget/app_icons.h"
#include "widget/focus_into_view.h"
#include "widget/form_drop_down.h"
#include "widget/scaling_view.h"
#include "widget/swipe_to_delete_card.h"
#include "widget/tap_card.h"
#include "widget/toggle_switch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace vantro_test;

namespace {

// A list cell painted by hand, in a grey that hardly shows on white.
class FaintCells : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->fillRect(option.rect, Qt::white);
        painter->setPen(QColor(0xFFBDBDBD));
        painter->drawText(option.rect.adjusted(8, 0, 0, 0), Qt::AlignVCenter,
                          index.data().toString());
    }
};

// List cells in black on white that never mark the focus.
class PlainCells : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->fillRect(option.rect, Qt::white);
        painter->setPen(Qt::black);
        painter->drawText(option.rect.adjusted(8, 0, 0, 0), Qt::AlignVCenter,
                          index.data().toString());
    }
};

// A white window of 400x300 holding what `fill` puts in its column.
using Fill = std::function<void(QWidget *window, QVBoxLayout *column)>;

std::unique_ptr<QWidget> fixture(const Fill &fill)
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName("fixtureWindow");
    window->setStyleSheet("#fixtureWindow { background: white; } QLabel { color: black; }");
    window->setAttribute(Qt::WA_StyledBackground, true);
    auto *column = new QVBoxLayout(window.get());
    fill(window.get(), column);
    column->addStretch(1);
    window->resize(400, 300);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the fixture window was not exposed");
    finishLayout();
    // Pictured without the keyboard focus, as a screen first shows.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    return window;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QToolButton *iconButton(const QString &name, const QColor &ink, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAccessibleName("Add");
    button->setAutoRaise(true);
    button->setStyleSheet("QToolButton { border: 2px solid white; background: white; }"
                          "QToolButton:focus { border-color: black; }");
    button->setIcon(app_icons::icon(app_icons::Role::Add, ink));
    button->setIconSize(QSize(24, 24));
    return button;
}

QLineEdit *plainField(const QString &name, const QString &caption, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAccessibleName(caption);
    field->setStyleSheet("QLineEdit { background: white; color: black; border: 1px solid #757575; }"
                         "QLineEdit:focus { border: 2px solid black; }");
    return field;
}

// Takes every Tab key its widget is sent.
class TabSwallower : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab;
    }
};

// A page of three fields drawn scaled up in a graphics view, as the window's
// scaling layer draws its pages: by the program's own scaling view, or put
// into the scene as Qt's proxy puts it (which keeps Tab on the page's last
// stop).
void scaledFields(QWidget *w, QVBoxLayout *c, bool ownView)
{
    QGraphicsView *view = nullptr;
    auto *page = new scaling_view::Holder(w);
    page->setObjectName("scaledPage");
    page->setStyleSheet("#scaledPage { background: white; }");
    page->setAttribute(Qt::WA_StyledBackground, true);
    for (const char *name : {"First", "Second", "Third"})
        page->layout()->addWidget(plainField(QString("field%1").arg(name), name, page));
    page->resize(200, 120);
    if (ownView) {
        auto *scaled = new scaling_view::ScaledPage(w, "scaleView");
        view = scaled;
        c->addWidget(view);
        scaled->embed(page, w);
    } else {
        view = new QGraphicsView(w);
        view->setObjectName("scaleView");
        view->setScene(new QGraphicsScene(view));
        c->addWidget(view);
        page->setParent(nullptr);
        view->scene()->addWidget(page, Qt::Window | Qt::FramelessWindowHint);
    }
    view->setAccessibleName("Scaled page");
    view->setTransform(QTransform::fromScale(1.25, 1.25));
    view->setFixedSize(260, 160);
}

// A white card of a list that takes the focus, as the program's record cards
// do, and rings itself in `ring` while it has it (none: no ring at all).
class FocusCard : public QFrame
{
public:
    FocusCard(const QString &name, const QString &spoken, const QColor &ring, QWidget *parent)
        : QFrame(parent)
        , m_ring(ring)
    {
        setObjectName(name);
        setAccessibleName(spoken);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(60);
        setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(name));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        auto *text = new QLabel(spoken, this);
        text->setStyleSheet("color: black;");
        row->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        if (!hasFocus() || !m_ring.isValid())
            return;
        QPainter painter(this);
        painter.setPen(QPen(m_ring, 3));
        painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QFrame::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QFrame::focusOutEvent(event);
        update();
    }

private:
    QColor m_ring;
};

// A scroll area as a screen's page: fields on white, and the area a Tab stop
// of its own as Qt makes it (named `name` when not empty).
QScrollArea *pageArea(const QString &name, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName("pageScroll");
    area->setAccessibleName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto *page = new QWidget(area);
    page->setObjectName("page");
    page->setStyleSheet("#page { background: white; }");
    auto *column = new QVBoxLayout(page);
    column->addWidget(plainField("nameField", "Name", page));
    area->setWidget(page);
    return area;
}

// Five drinks on white, in black; the list's edge turns black while it has
// the focus, as the program's lists ring themselves.
QListView *drinkList(QWidget *parent)
{
    auto *list = new QListView(parent);
    list->setObjectName("drinkList");
    list->setModel(
        new QStringListModel({"Cola", "Green tea", "Orange juice", "Sugarcane", "Water"}, list));
    list->setStyleSheet("QListView { background: white; color: black; border: 1px solid #757575; }"
                        " QListView:focus { border-color: black; }");
    return list;
}

QPushButton *kindButton(const QString &name, int height, QWidget *parent)
{
    auto *button = new QPushButton(name, parent);
    button->setObjectName(name);
    button->setProperty("control", "primary");
    button->setFixedHeight(height);
    button->setStyleSheet("QPushButton { background: #1565C0; color: white;"
                          " border: 2px solid #1565C0; }"
                          "QPushButton:focus { border-color: black; }");
    return button;
}

// What a planted fault does to a screen's way out: its button and the
// screen that holds it.
using Spoil = std::function<void(QToolButton *way, QWidget *screen)>;

// A page with a title row: a button named `wayName` (an arrow) and a title.
QWidget *titledPage(const QString &name, const QString &wayName)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *column = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    auto *way = new QToolButton(page);
    way->setObjectName("wayButton");
    way->setAccessibleName(wayName);
    way->setAutoRaise(true);
    way->setStyleSheet("QToolButton { border: 2px solid white; background: white; }"
                       "QToolButton:focus { border-color: black; }");
    way->setIcon(app_icons::icon(app_icons::Role::ArrowBack, QColor(0xFF424242)));
    way->setIconSize(QSize(24, 24));
    row->addWidget(way);
    row->addWidget(label("title", "Stock Details", page), 1);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

// A screen of the home page's content area.
QWidget *contentScreen(const QString &wayName, QWidget *parent)
{
    return new RouteScope(titledPage("screen", wayName), {"/", {}}, {}, parent);
}

// A page stack with a form page opened above the home page.
Fill formPage(const QString &wayName)
{
    return [wayName](QWidget *w, QVBoxLayout *c) {
        auto *pages = new PageStack(w);
        pages->registerPage("/", [](const QVariantMap &) { return new QWidget; });
        pages->registerPage("login_form", [wayName](const QVariantMap &) {
            return titledPage("loginForm", wayName);
        });
        pages->pushNamed("/");
        pages->pushNamed("login_form");
        c->addWidget(pages, 1);
    };
}

Fill screenWith(const QString &wayName, const Spoil &spoil)
{
    return [wayName, spoil](QWidget *w, QVBoxLayout *c) {
        auto *scope = static_cast<RouteScope *>(contentScreen(wayName, w));
        c->addWidget(scope, 1);
        if (spoil)
            spoil(scope->screen()->findChild<QToolButton *>("wayButton"), scope->screen());
    };
}

// A working button in its own colours: `sheet` is its style sheet, `kind`
// its kind for the shared controls (none when empty).
QPushButton *paintedButton(const QString &name, const QString &kind, const QString &sheet,
                           QWidget *parent)
{
    auto *button = new QPushButton(name, parent);
    button->setObjectName(name);
    if (!kind.isEmpty())
        button->setProperty("control", kind);
    button->setFixedHeight(44);
    button->setStyleSheet(sheet);
    return button;
}

} // namespace

// The picture checks find each fault they are for, name where it is, and
// stay quiet on a screen without faults.
class TestGalleryChecks : public QObject
{
    Q_OBJECT

private slots:
    void findsPlantedFaults_data()
    {
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QString>("expected");

        QTest::newRow("faint text") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *l = label("faintLabel", "Faint words", w);
            l->setStyleSheet("color: #BDBDBD;");
            c->addWidget(l);
        }) << "QLabel#faintLabel [Faint words] \"Faint words\": text contrast 1.88 < 4.5";
        QTest::newRow("chip ink") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *chip = label("dueChip", "Due $10.00", w);
            chip->setStyleSheet("background: #F44336; color: white; padding: 2px 6px;");
            c->addWidget(chip);
        }) << "QLabel#dueChip [Due $10.00] \"Due $10.00\": text contrast 3.68 < 4.5";
        QTest::newRow("painted cell") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *list = new QListView(w);
            list->setObjectName("drinkList");
            list->setModel(new QStringListModel({"Cola", "Green tea"}, list));
            list->setItemDelegate(new FaintCells(list));
            c->addWidget(list);
        }) << "QListView#drinkList cell 1 \"Green tea\" \"Green tea\": text contrast 1.88 < 4.5";
        QTest::newRow("faint icon") << Fill([](QWidget *w, QVBoxLayout *c) {
            c->addWidget(iconButton("addButton", QColor(0xFFE0E0E0), w));
        }) << "QToolButton#addButton [Add]: icon contrast 1.32 < 3";
        QTest::newRow("unseen box") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *box = new QCheckBox("Allow returns", w);
            box->setObjectName("returnsBox");
            box->setStyleSheet("QCheckBox::indicator { width: 16px; height: 16px; "
                               "border: 1px solid #EEEEEE; background: white; }");
            c->addWidget(box);
        }) << "QCheckBox#returnsBox [Allow returns]: mark contrast 1.16 < 3";
        QTest::newRow("clipped heading") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *heading = label("formHeading", "Stock", w);
            QFont font = heading->font();
            font.setPixelSize(32);
            heading->setFont(font);
            heading->setFixedHeight(20);
            c->addWidget(heading);
        }) << "QLabel#formHeading [Stock] \"Stock\": text cut by";
        QTest::newRow("narrow caption") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *caption = label("caption", "Amount left to be paid", w);
            caption->setFixedWidth(60);
            c->addWidget(caption);
        }) << "QLabel#caption [Amount left to be paid] \"Amount left to be paid\": text cut by";
        QTest::newRow("elided name") << Fill([](QWidget *w, QVBoxLayout *c) {
            const QString whole = "Fresh fruit and vegetables from the market";
            auto *name = label("categoryName", whole, w);
            name->setAccessibleName(whole);
            name->setText(name->fontMetrics().elidedText(whole, Qt::ElideRight, 120));
            c->addWidget(name);
        }) << "QLabel#categoryName [Fresh fruit and vegetables from the mark] \"Fresh fruit";
        QTest::newRow("overlapping boxes") << Fill([](QWidget *w, QVBoxLayout *c) {
            // Three rows of fixed height squeezed into less room than they need.
            auto *card = new QWidget(w);
            card->setObjectName("card");
            card->setFixedHeight(100);
            auto *rows = new QVBoxLayout(card);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            for (const char *name : {"top", "picture", "name"}) {
                auto *row = label(name, name, card);
                row->setFixedHeight(40);
                rows->addWidget(row);
            }
            c->addWidget(card);
        }) << "QLabel#top [top]: overlaps QLabel#picture [picture] by";
        QTest::newRow("outside the window") << Fill([](QWidget *w, QVBoxLayout *) {
            auto *badge = label("badge", "3", w);
            badge->setGeometry(380, 10, 40, 20);
        }) << "QLabel#badge [3]: lies outside its window (380,10 40x20 in 400x300)";
        QTest::newRow("button heights") << Fill([](QWidget *w, QVBoxLayout *c) {
            c->addWidget(kindButton("Save", 44, w));
            c->addWidget(kindButton("Print", 44, w));
            c->addWidget(kindButton("Send", 36, w));
        }) << "QPushButton#Send [Send]: primary 36 px high, others of its kind 44 px";

        // A content screen without a way back or to the menu.
        const QString noWay =
            "QWidget#screen: no way out (no Back or Menu button in view, no side bar)";
        QTest::newRow("no way out") << screenWith("Print", {}) << noWay;
        QTest::newRow("back arrow hidden")
            << screenWith("Back", [](QToolButton *back, QWidget *) { back->hide(); })
            << noWay + "; QToolButton#wayButton [Back] hidden";
        QTest::newRow("back arrow disabled")
            << screenWith("Back", [](QToolButton *back, QWidget *) { back->setEnabled(false); })
            << noWay + "; QToolButton#wayButton [Back] disabled";
        QTest::newRow("back arrow without its icon")
            << screenWith("Back", [](QToolButton *back, QWidget *) { back->setIcon(QIcon()); })
            << noWay + "; QToolButton#wayButton [Back] draws nothing";
        QTest::newRow("menu button cut off") << screenWith("Menu", [](QToolButton *menu,
                                                                      QWidget *screen) {
            // Squeezed into a box a quarter of its size.
            auto *box = new QWidget(screen);
            box->setFixedSize(menu->sizeHint() / 2);
            delete screen->layout()->replaceWidget(menu, box);
            menu->setParent(box);
            menu->move(0, 0);
            menu->show();
        }) << noWay + "; QToolButton#wayButton [Menu] out of view";
        // A menu button is no way out of a form page opened above the home page.
        QTest::newRow("form page without back")
            << formPage("Menu") << "QWidget#loginForm: no way out (no Back button in view)";
        QTest::newRow("field without an edge") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *field = new QLineEdit(w);
            field->setObjectName("searchField");
            field->setAccessibleName("Search");
            field->setProperty("control", "field");
            field->setStyleSheet("QLineEdit { background: #FAFAFA; border: none; }");
            c->addWidget(field);
        }) << "QLineEdit#searchField [Search]: field edge contrast 1.04 < 3";
        QTest::newRow("faint outline") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *button = new QPushButton("Cancel", w);
            button->setObjectName("cancelButton");
            button->setProperty("control", "secondary");
            button->setStyleSheet("QPushButton { color: #1565C0; background: white;"
                                  " border: 2px solid #E0E0E0; }"
                                  "QPushButton:focus { border-color: black; }");
            c->addWidget(button);
        }) << "QPushButton#cancelButton [Cancel]: outline contrast 1.32 < 3";
        QTest::newRow("faint switch") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *toggle = new ToggleSwitch(w);
            toggle->setObjectName("modeSwitch");
            toggle->setAccessibleName("Dark Mode");
            toggle->setColors(Qt::black, Qt::black, QColor(0xFFFAFAFA), QColor(0xFFEEEEEE));
            c->addWidget(toggle);
        }) << "ToggleSwitch#modeSwitch [Dark Mode]: switch thumb contrast 1.1";
        QTest::newRow("drop-down without focus") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *unit = new QComboBox(w);
            unit->setObjectName("unitDropDown");
            unit->setAccessibleName("Unit");
            unit->addItems({"Piece", "Box"});
            unit->setStyleSheet("QComboBox { background: #EEEEEE; color: black;"
                                " border: 1px solid #757575; }");
            c->addWidget(unit);
        }) << "QComboBox#unitDropDown [Unit]: focus contrast 1.00 < 3";
        // A stepper's button on a card of a list that shows its focus as a
        // faint tint alone (the cards' controls are checked too).
        QTest::newRow("tinted focus on a card") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *list = new QListWidget(w);
            list->setObjectName("cartList");
            list->setAccessibleName("Cart");
            list->setFocusPolicy(Qt::NoFocus);
            auto *item = new QListWidgetItem(list);
            item->setSizeHint(QSize(200, 56));
            auto *card = new QWidget;
            auto *row = new QHBoxLayout(card);
            auto *plus = new QToolButton(card);
            plus->setObjectName("addOne");
            plus->setAccessibleName("Add one");
            plus->setIcon(app_icons::icon(app_icons::Role::Add, QColor(0xFF1B5E20)));
            plus->setIconSize(QSize(24, 24));
            plus->setStyleSheet("QToolButton { border: none; background: white; }"
                                "QToolButton:focus { background: #EEEEEE; }");
            row->addWidget(plus);
            row->addStretch(1);
            list->setItemWidget(item, card);
            c->addWidget(list);
        }) << "QToolButton#addOne [Add one]: focus contrast 1.16 < 3";
        // A grid that takes a Tab stop and changes no pixel with it.
        QTest::newRow("list without focus") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *list = new QListView(w);
            list->setObjectName("productGrid");
            list->setAccessibleName("Products");
            list->setModel(new QStringListModel({"Cola", "Green tea"}, list));
            list->setItemDelegate(new PlainCells(list));
            list->setStyleSheet("QListView { border: none; background: white; }");
            c->addWidget(list);
        }) << "QListView#productGrid [Products]: focus contrast 1.00 < 3";
        QTest::newRow("faint focus frame") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *button = new QPushButton("Sign in", w);
            button->setObjectName("signIn");
            button->setStyleSheet("QPushButton { background: #EDEEF5; color: black;"
                                  " border: 2px solid #EDEEF5; }"
                                  "QPushButton:focus { border-color: #F8F8FB; }");
            c->addWidget(button);
        }) << "QPushButton#signIn [Sign in]: focus contrast 1.09 < 3";
        // A working status button in the grey of a disabled one, its caption readable.
        QTest::newRow("grey working button")
            << Fill([](QWidget *w, QVBoxLayout *c) {
                   c->addWidget(paintedButton("Mark as Paid", QString(),
                                              "QPushButton { background: #616161; color: white;"
                                              " border: none; }",
                                              w));
               })
            << "QPushButton#Mark as Paid [Mark as Paid]: working button drawn grey like a disabled "
               "one (face #616161)";
        // The dark theme's primary fill on a sheet that stays white.
        QTest::newRow("primary lost on its ground") << Fill([](QWidget *w, QVBoxLayout *c) {
            c->addWidget(paintedButton("View", "primary",
                                       "QPushButton { background: #90CAF9; color: black;"
                                       " border: none; }",
                                       w));
        }) << "QPushButton#View [View]: face contrast 1.75 < 3 against #FFFFFF around it";
        // An outlined button whose edge has the disabled grey, its caption readable.
        QTest::newRow("grey outline")
            << Fill([](QWidget *w, QVBoxLayout *c) {
                   c->addWidget(
                       paintedButton("Take picture", "secondary",
                                     "QPushButton { background: transparent; color: #616161;"
                                     " border: 2px solid #9E9E9E; border-radius: 4px; }",
                                     w));
               })
            << "QPushButton#Take picture [Take picture]: working button outlined grey like a "
               "disabled one (edge #9E9E9E)";
        // A sheet laid over a field: Tab stops in the field, which does not show.
        QTest::newRow("tab stop under a sheet") << Fill([](QWidget *w, QVBoxLayout *c) {
            c->addWidget(plainField("priceField", "Selling price", w));
            auto *sheet = new QFrame(w);
            sheet->setObjectName("cartSheet");
            sheet->setStyleSheet("background: #1565C0;");
            sheet->setGeometry(0, 0, 400, 120);
            sheet->raise();
        }) << "QLineEdit#priceField [Selling price]: Tab stop under QFrame#cartSheet at";
        QTest::newRow("tab stop outside the window")
            << Fill([](QWidget *w, QVBoxLayout *) {
                   auto *field = plainField("quantityField", "Quantity", w);
                   field->setGeometry(360, 10, 100, 30);
               })
            << "QLineEdit#quantityField [Quantity]: Tab stop outside its window (centre 409,24 in "
               "400x300)";
        // A text box that types the Tab: the walk goes no further.
        QTest::newRow("stop that keeps tab") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *note = new QPlainTextEdit(w);
            note->setObjectName("noteBox");
            note->setAccessibleName("Note");
            c->addWidget(note);
            c->addWidget(plainField("priceField", "Selling price", w));
        }) << "QPlainTextEdit#noteBox [Note]: keeps Tab";
        // A window that swallows Tab: a walk of no stop finds nothing, and says so.
        QTest::newRow("chain not walked") << Fill([](QWidget *w, QVBoxLayout *c) {
            c->addWidget(plainField("priceField", "Selling price", w));
            w->installEventFilter(new TabSwallower(w));
        }) << ": Tab chain not walked (Tab reached no stop)";
        // A scaled page whose last stop keeps Tab: the chain never comes round.
        QTest::newRow("scaled page keeps tab at its end")
            << Fill([](QWidget *w, QVBoxLayout *c) { scaledFields(w, c, false); })
            << "QLineEdit#fieldThird [Third]: keeps Tab";
        // Record cards that take a Tab stop: one changes no pixel with the
        // focus, one rings it too faintly, one has no name to be heard by.
        QTest::newRow("card without focus") << Fill([](QWidget *w, QVBoxLayout *c) {
            c->addWidget(new FocusCard("invoiceCard", "Invoice 7, Bola Buyer", QColor(), w));
        }) << "QFrame#invoiceCard [Invoice 7, Bola Buyer]: focus paints nothing";
        QTest::newRow("faint ring on a card") << Fill([](QWidget *w, QVBoxLayout *c) {
            c->addWidget(
                new FocusCard("invoiceCard", "Invoice 7, Bola Buyer", QColor(0xFFEEEEEE), w));
        }) << "QFrame#invoiceCard [Invoice 7, Bola Buyer]: focus mark contrast 1.16 < 3";
        QTest::newRow("nameless card") << Fill([](QWidget *w, QVBoxLayout *c) {
            c->addWidget(new FocusCard("invoiceCard", QString(), Qt::black, w));
        }) << "QFrame#invoiceCard: nameless Tab stop";
        // A page's scroll area that takes a stop of its own: without a name,
        // and named, with nothing to scroll either way.
        QTest::newRow("nameless scroll area")
            << Fill([](QWidget *w, QVBoxLayout *c) { c->addWidget(pageArea(QString(), w)); })
            << "QScrollArea#pageScroll: nameless Tab stop; empty Tab stop (a scroll area with "
               "nothing to scroll)";
        QTest::newRow("named scroll area")
            << Fill([](QWidget *w, QVBoxLayout *c) {
                   c->addWidget(pageArea("Backup data sets", w));
               })
            << "QScrollArea#pageScroll [Backup data sets]: empty Tab stop (a scroll area with "
               "nothing to scroll)";
        // A list with no rows: Tab stops where there is nothing to move to.
        QTest::newRow("empty list")
            << Fill([](QWidget *w, QVBoxLayout *c) {
                   auto *list = drinkList(w);
                   list->setAccessibleName("Drinks");
                   static_cast<QStringListModel *>(list->model())->setStringList({});
                   c->addWidget(list);
               })
            << "QListView#drinkList [Drinks]: empty Tab stop (a scroll area with nothing to "
               "scroll)";
        // A page that scrolls to its stops, with a picture between two of
        // them farther apart than the view: Tab passes it by unseen.
        QTest::newRow("band no stop shows") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *area = new QScrollArea(w);
            area->setObjectName("pageScroll");
            area->setFocusPolicy(Qt::NoFocus);
            area->setWidgetResizable(true);
            auto *page = new QWidget(area);
            page->setStyleSheet("background: white;");
            auto *column = new QVBoxLayout(page);
            column->addWidget(plainField("nameField", "Name", page));
            column->addSpacing(300);
            auto *chart = label("salesChart", "Sales", page);
            chart->setFixedHeight(60);
            column->addWidget(chart);
            column->addSpacing(300);
            column->addWidget(plainField("priceField", "Selling price", page));
            area->setWidget(page);
            area->setFixedHeight(120);
            c->addWidget(area);
        }) << "QLabel#salesChart [Sales]: no Tab stop shows it";
        // A list held to two rows above an empty page while three more wait below.
        QTest::newRow("empty band over hidden rows") << Fill([](QWidget *w, QVBoxLayout *c) {
            auto *list = drinkList(w);
            list->setFixedHeight(2 * list->sizeHintForRow(0) + 2 * list->frameWidth());
            c->addWidget(list);
        }) << "QListView#drinkList: hides an item below an empty band of";
    }
    void findsPlantedFaults()
    {
        QFETCH(Fill, fill);
        QFETCH(QString, expected);
        const auto window = fixture(fill);
        const QStringList found = pictureFindings(window.get(), window->grab().toImage());
        QVERIFY2(found.join('\n').contains(expected), qPrintable(found.join('\n')));
    }

    // An open drop-down list is checked as it shows: its scroll bar's handle
    // against its track and its current row against the others; the forms'
    // own list (FormDropDown::usePlainList) passes.
    void findsFaultsInOpenLists_data()
    {
        QTest::addColumn<QString>("sheet");    // the list's style sheet; none: the forms' list
        QTest::addColumn<QString>("expected"); // none: no finding
        const QString bar = " QScrollBar:vertical { background: white; width: 12px; }"
                            " QScrollBar::add-line, QScrollBar::sub-line { height: 0px; }"
                            " QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
                            " QScrollBar::handle:vertical { min-height: 24px; margin: 2px; ";
        const QString rows = "QAbstractItemView { background: white; color: black; outline: 0px; }"
                             " QAbstractItemView::item { min-height: 30px; }";
        QTest::newRow("white handle on a white track")
            << rows + " QAbstractItemView::item:selected { background: #1565C0; color: white; }" +
                   bar + "background: white; }"
            << "open list: QScrollBar in QWidget#qt_scrollarea_vcontainer: scroll bar handle "
               "contrast 1.00 < 3";
        QTest::newRow("pale current row")
            << rows + " QAbstractItemView::item:selected { background: #F5F5F5; color: black; }" +
                   bar + "background: #616161; }"
            << "open list: QComboBoxListView in QComboBox#customerDropDown: current row contrast "
               "1.09 < 3";
        QTest::newRow("forms' list") << QString() << QString();
    }
    void findsFaultsInOpenLists()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        QComboBox *customers = nullptr;
        const auto window = fixture([&customers](QWidget *w, QVBoxLayout *c) {
            customers = new QComboBox(w);
            customers->setObjectName("customerDropDown");
            customers->setAccessibleName("Customer");
            customers->setStyleSheet("QComboBox { background: #EEEEEE; color: black;"
                                     " border: 1px solid #616161; " +
                                     FormDropDown::kPlainListRule +
                                     " } QComboBox:focus { border: 3px solid black; }");
            for (int i = 1; i <= 20; ++i)
                customers->addItem(QString("Customer %1").arg(i));
            c->addWidget(customers);
        });
        FormDropDown::usePlainList(customers);
        if (!sheet.isEmpty()) {
            // In place of the forms' rules, the list's and its bar's own.
            customers->view()->setStyleSheet(sheet);
            customers->view()->verticalScrollBar()->setStyleSheet(sheet);
        }
        customers->showPopup();
        QVERIFY(waitUntil([&] { return customers->view()->isVisible(); }));
        customers->view()->setCurrentIndex(customers->model()->index(2, 0));
        drainEvents();
        const QStringList found = pictureFindings(window.get(), window->grab().toImage());
        customers->hidePopup();
        if (expected.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        else
            QVERIFY2(found.join('\n').contains(expected), qPrintable(found.join('\n')));
    }

    // What reads well, fits and is laid out in order passes; so does a
    // disabled control however faint (WCAG exempts it).
    void passesAScreenWithoutFaults()
    {
        const auto window = fixture([](QWidget *w, QVBoxLayout *c) {
            c->addWidget(label("heading", "Stock History", w));
            c->addWidget(iconButton("addButton", QColor(0xFF616161), w));
            auto *chip = label("paidChip", "Paid $30.00", w);
            chip->setStyleSheet("background: #1B5E20; color: white; padding: 2px 6px;");
            c->addWidget(chip);
            auto *box = new QCheckBox("Allow returns", w);
            box->setChecked(true);
            box->setStyleSheet("QCheckBox { border: 2px solid white; }"
                               "QCheckBox:focus { border-color: black; }"
                               "QCheckBox::indicator { width: 16px; height: 16px; "
                               "border: 2px solid #616161; background: white; }"
                               "QCheckBox::indicator:checked { background: #0D47A1; }");
            c->addWidget(box);
            auto *field = new QLineEdit(w);
            field->setAccessibleName("Search");
            field->setStyleSheet("QLineEdit { background: #EEEEEE; border: 1px solid #757575; }"
                                 "QLineEdit:focus { border: 2px solid black; }");
            c->addWidget(field);
            auto *toggle = new ToggleSwitch(w);
            toggle->setAccessibleName("Dark Mode");
            c->addWidget(toggle);
            c->addWidget(kindButton("Save", 44, w));
            c->addWidget(paintedButton("Print", "secondary",
                                       "QPushButton { background: transparent; color: #0D47A1;"
                                       " border: 2px solid #0D47A1; border-radius: 4px; }"
                                       "QPushButton:focus { border: 4px solid black; }",
                                       w));
            auto *off = new QPushButton("Delete", w);
            off->setStyleSheet("color: #EEEEEE; background: white; border: none;");
            off->setEnabled(false);
            c->addWidget(off);
        });
        const QStringList found = pictureFindings(window.get(), window->grab().toImage());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // Tab walks into a field below the fold of a scrolling form: the form
    // scrolls it into view, so the stop shows; the form is scrolled back
    // after the walk. A list that fills its room to its end shows no band.
    void tabChainAndListsThatShowPass()
    {
        QScrollArea *form = nullptr;
        const auto window = fixture([&form](QWidget *w, QVBoxLayout *c) {
            form = new QScrollArea(w);
            form->setObjectName("form");
            form->setWidgetResizable(true);
            // As the program's pages: the fields are the stops, not the page.
            form->setFocusPolicy(Qt::NoFocus);
            auto *fields = new QWidget(form);
            fields->setObjectName("fields");
            fields->setStyleSheet("#fields { background: white; }");
            auto *column = new QVBoxLayout(fields);
            for (int i = 0; i < 8; ++i)
                column->addWidget(plainField(QString("field%1").arg(i), "Name", fields));
            form->setWidget(fields);
            form->setFixedHeight(120);
            c->addWidget(form);
            auto *list = drinkList(w);
            list->setAccessibleName("Drinks");
            QStringList drinks;
            for (int i = 0; i < 30; ++i)
                drinks << QString("Drink %1").arg(i + 1);
            static_cast<QStringListModel *>(list->model())->setStringList(drinks);
            // Down to the window's foot (the fixture's stretch gets next to nothing).
            c->addWidget(list, 100);
        });
        QScrollBar *bar = form->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        const QStringList found = pictureFindings(window.get(), window->grab().toImage());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        QCOMPARE(bar->value(), 0);
    }

    // A page drawn scaled by the program's scaling view: Tab goes round from
    // its last stop to its first, each stop judged in the page's own window.
    void scaledPageChainComesRound()
    {
        const auto window = fixture([](QWidget *w, QVBoxLayout *c) { scaledFields(w, c, true); });
        const QStringList found = tabChainFindings(window.get());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // A switch on a dark page that has a style sheet of its own (which keeps
    // the page's palette from the switch) still rings its focus in the
    // page's ink, on and off.
    void switchFocusShowsOnAStyledDarkPage()
    {
        const auto window = fixture([](QWidget *w, QVBoxLayout *c) {
            auto *page = new QWidget(w);
            page->setObjectName("darkPage");
            QPalette palette = page->palette();
            palette.setColor(QPalette::Window, Qt::black);
            page->setPalette(palette);
            page->setAutoFillBackground(true);
            page->setStyleSheet("QLabel { color: white; }");
            auto *row = new QHBoxLayout(page);
            for (bool on : {true, false}) {
                auto *toggle = new ToggleSwitch(page);
                toggle->setObjectName(on ? "on" : "off");
                toggle->setAccessibleName("Dark Mode");
                toggle->setChecked(on);
                row->addWidget(toggle);
            }
            c->addWidget(page);
        });
        const QStringList found = pictureFindings(window.get(), window->grab().toImage());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // A screen with its Back or Menu button in view, and a page opened above
    // the home page with its Back button, leave the way-out check quiet.
    void waysOutPass_data()
    {
        QTest::addColumn<Fill>("fill");
        QTest::newRow("back arrow") << screenWith("Back", {});
        QTest::newRow("menu button") << screenWith("Menu", {});
        QTest::newRow("form page with back") << formPage("Back");
    }
    void waysOutPass()
    {
        QFETCH(Fill, fill);
        const auto window = fixture(fill);
        const QStringList found = pictureFindings(window.get(), window->grab().toImage());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // Every gallery picture goes through the checks: a finding fails the
    // test, naming the picture; in report mode it is only printed.
    void galleryPicturesAreChecked()
    {
        const auto window = fixture([](QWidget *w, QVBoxLayout *c) {
            auto *l = label("faintLabel", "Faint words", w);
            l->setStyleSheet("color: #BDBDBD;");
            c->addWidget(l);
        });
        qputenv("VANTRO_GALLERY_CHECKS", "report");
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression("gallery finding: checks_fixture: "
                                                "QLabel#faintLabel .*text contrast 1.88 < 4.5"));
        renderCheckFixture(window.get(), "checks_fixture");
        qunsetenv("VANTRO_GALLERY_CHECKS");
        QEXPECT_FAIL("", "the faint label fails the picture", Continue);
        renderCheckFixture(window.get(), "checks_fixture");
    }

    // The program's record cards (a card that slides to delete, its face
    // covering it, and a card that opens on a tap) ring their focus, on a
    // light page and on a dark one.
    void programCardsShowTheirFocus_data()
    {
        QTest::addColumn<QColor>("page");
        QTest::addColumn<QColor>("card");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("light") << QColor(0xFFF5F5F5) << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("dark") << QColor(0xFF212121) << QColor(0xFF303030) << QColor(Qt::white);
    }
    void programCardsShowTheirFocus()
    {
        QFETCH(QColor, page);
        QFETCH(QColor, card);
        QFETCH(QColor, ink);
        const QString faceSheet = QString("background: %1; border-radius: 8px;").arg(card.name());
        const QString textSheet = QString("color: %1;").arg(ink.name());
        const auto window = fixture([&](QWidget *w, QVBoxLayout *c) {
            QPalette palette = w->palette();
            palette.setColor(QPalette::Window, page);
            w->setPalette(palette);
            w->setStyleSheet(QString());
            w->setAutoFillBackground(true);
            auto *swipe = new SwipeToDeleteCard(w);
            swipe->setObjectName("invoiceCard");
            swipe->setAccessibleName("Invoice 7, Bola Buyer");
            swipe->setFixedHeight(72);
            auto *face = new QWidget;
            face->setObjectName("face");
            face->setAttribute(Qt::WA_StyledBackground);
            face->setStyleSheet("#face { " + faceSheet + " }");
            auto *faceRow = new QHBoxLayout(face);
            faceRow->setContentsMargins(16, 8, 16, 8);
            auto *name = label("customer", "Bola Buyer", face);
            name->setStyleSheet(textSheet);
            faceRow->addWidget(name);
            swipe->setContent(face);
            c->addWidget(swipe);
            auto *tap = new TapCard(w);
            tap->setObjectName("messageCard");
            tap->setAccessibleName("Ada Lovelace, 2 unread");
            tap->setColors(card, 8);
            tap->setFixedHeight(72);
            auto *tapRow = new QHBoxLayout(tap);
            tapRow->setContentsMargins(16, 8, 16, 8);
            auto *sender = label("sender", "Ada Lovelace", tap);
            sender->setStyleSheet(textSheet);
            tapRow->addWidget(sender);
            c->addWidget(tap);
        });
        const QStringList found = pictureFindings(window.get(), window->grab().toImage());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // A page of controls takes no stop of its own; a pane that is read is a
    // stop, named and ringed, while it has something to scroll, and none
    // once it has not.
    void pagesAndReadingPanesTakeTheirStops()
    {
        QScrollArea *form = nullptr;
        QScrollArea *sheet = nullptr;
        QLabel *lines = nullptr;
        const auto window = fixture([&](QWidget *w, QVBoxLayout *c) {
            form = pageArea(QString(), w);
            form->setFixedHeight(80);
            focus_into_view::follow(form);
            c->addWidget(form);
            sheet = new QScrollArea(w);
            sheet->setObjectName("sheetScroll");
            sheet->setWidgetResizable(true);
            sheet->setStyleSheet("QScrollArea, QLabel { background: white; color: black; }");
            QStringList text;
            for (int i = 1; i <= 20; ++i)
                text << QString("Line %1").arg(i);
            lines = label("sheetLines", text.join('\n'), sheet);
            sheet->setWidget(lines);
            sheet->setFixedHeight(120);
            focus_into_view::readingPane(sheet, "Invoice");
            c->addWidget(sheet);
        });
        QCOMPARE(form->focusPolicy(), Qt::NoFocus);
        QCOMPARE(sheet->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(sheet->accessibleName(), QString("Invoice"));
        QStringList found = pictureFindings(window.get(), window->grab().toImage());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        lines->setText("Line 1");
        QVERIFY(waitUntil([&] { return !(sheet->focusPolicy() & Qt::TabFocus); }));
        found = pictureFindings(window.get(), window->grab().toImage());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // A page laid out small and scaled up in a graphics view is checked as
    // laid out, from its own window.
    void scaledPagesAreCheckedUnscaled()
    {
        QGraphicsView view;
        view.setObjectName("scaleView");
        view.setAccessibleName("Scaled page");
        view.viewport()->setFocusPolicy(Qt::NoFocus);
        auto *scene = new QGraphicsScene(&view);
        view.setScene(scene);
        auto *page = new QWidget;
        page->setObjectName("page");
        page->setAccessibleName("Page");
        page->setStyleSheet("#page { background: white; }");
        page->setAttribute(Qt::WA_StyledBackground, true);
        auto *column = new QVBoxLayout(page);
        auto *faint = label("faintLabel", "Faint words", page);
        faint->setStyleSheet("color: #BDBDBD;");
        column->addWidget(faint);
        page->resize(200, 100);
        scene->addWidget(page);
        view.setTransform(QTransform::fromScale(2, 2));
        view.resize(420, 220);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        finishLayout();
        qputenv("VANTRO_GALLERY_CHECKS", "report");
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression("gallery finding: checks_scaled \\(unscaled\\): "
                                                "QLabel#faintLabel .*text contrast 1.88 < 4.5"));
        renderCheckFixture(&view, "checks_scaled");
        qunsetenv("VANTRO_GALLERY_CHECKS");
    }
};

VANTRO_TEST_MAIN(TestGalleryChecks)
#include "test_gallery_checks.moc"
