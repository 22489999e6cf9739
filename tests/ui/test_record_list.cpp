#include "await.h"
#include "test_env.h"
#include "ui_actions.h"

#include "views/components/grid_rule.h"
#include "views/components/record_grid_view.h"
#include "views/components/record_list_model.h"
#include "widget/swipe_to_delete_card.h"

#include <QAccessible>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <chrono>
#include <stdexcept>

namespace {

struct Item
{
    QString id;
    QString name;
};
using ItemPtr = std::shared_ptr<Item>;
using ItemModel = RecordListModel<Item>;

ItemPtr item(int i)
{
    return std::make_shared<Item>(
        Item{QStringLiteral("id-%1").arg(i), QStringLiteral("Item %1").arg(i)});
}

QList<ItemPtr> items(int from, int to)
{
    QList<ItemPtr> list;
    for (int i = from; i < to; ++i)
        list.append(item(i));
    return list;
}

ItemModel *newModel(QObject *parent = nullptr)
{
    auto *model = new ItemModel([](const Item &i) { return i.id; }, parent);
    model->setTextOf([](const Item &i) { return i.name; });
    return model;
}

// A source of `total` records whose pages are answered when the test says
// so, with every request it received.
struct DeferredSource
{
    explicit DeferredSource(int total)
        : total(total)
    {
    }
    int total = 0;
    QList<int> offsets;
    QList<ItemModel::PageReply> replies;

    void attach(ItemModel &model)
    {
        model.setPageCallback([this](int offset, int limit, ItemModel::PageReply reply) {
            offsets.append(offset);
            replies.append(reply);
            Q_UNUSED(limit);
        });
    }
    void answer(int request)
    {
        const int offset = offsets.at(request);
        replies.at(request)(items(offset, qMin(total, offset + 100)));
    }
};

// A source answering each request at once from `total` records.
void attachImmediate(ItemModel &model, int total, QList<int> *offsets)
{
    model.setPageCallback([total, offsets](int offset, int limit, ItemModel::PageReply reply) {
        offsets->append(offset);
        reply(items(offset, qMin(total, offset + limit)));
    });
}

// How many slow pages have come to their answer.
int slowPagesEnded = 0;

QCoro::Task<QList<ItemPtr>> slowPage(int offset, int limit, bool failing)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    ++slowPagesEnded;
    if (failing)
        throw std::runtime_error("service unavailable");
    co_return items(offset, offset + limit);
}

// Counts what the view asks the delegate to paint, and where.
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        ++paints;
        rows.insert(index.row());
        if (!option.rect.intersects(area))
            ++outside;
    }
    mutable int paints = 0;
    mutable int outside = 0;
    mutable QSet<int> rows;
    QRect area;
};

// A point-of-sale-like card: a name and an input that writes to its record
// when the edit ends.
class ItemCard : public QWidget
{
public:
    explicit ItemCard(QWidget *parent)
        : QWidget(parent)
        , name(new QLabel(this))
        , input(new QLineEdit(this))
    {
        auto *layout = new QHBoxLayout(this);
        layout->addWidget(name);
        layout->addWidget(input);
        input->setObjectName(QStringLiteral("quantity"));
        input->setAccessibleName(QStringLiteral("Quantity"));
        connect(input, &QLineEdit::editingFinished, this, [this] {
            if (record)
                record->name = input->text();
        });
    }
    void bind(ItemPtr r)
    {
        record = std::move(r);
        name->setText(record->id);
        input->setText(record->name);
    }
    QLabel *name;
    QLineEdit *input;
    ItemPtr record;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};

GridRule rule(WidthTable columns, int spacing, int height)
{
    return {std::move(columns), WidthTable::constant(spacing), WidthTable::constant(height), 0};
}

// The card grid at 500 x 400, rows of 90 px, over the model.
bool showCards(RecordGridView &view, ItemModel *model)
{
    view.setLogicalWidthSource([] { return 1000; });
    view.setRule(rule(grid_columns::records(), 10, 90));
    view.setModel(model);
    view.resize(500, 400);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

} // namespace

class TestRecordList : public QObject
{
    Q_OBJECT
private slots:
    void paging_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("offsets");
        QTest::newRow("empty source") << 0 << QList<int>{0};
        QTest::newRow("short first page") << 37 << QList<int>{0};
        QTest::newRow("exactly one page: an empty page ends") << 100 << QList<int>{0, 100};
        QTest::newRow("two pages and a half") << 250 << QList<int>{0, 100, 200};
    }

    // Pages follow each other from the loaded count; a page in flight is not
    // asked for again; a short page ends paging.
    void paging()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, offsets);
        ItemModel *model = newModel(this);
        DeferredSource source{total};
        source.attach(*model);
        QSignalSpy ended(model, &ItemModel::endReached);

        for (int request = 0; model->canFetchMore({}); ++request) {
            model->fetchMore({});
            QVERIFY(model->isLoading());
            QVERIFY(!model->canFetchMore({}));
            model->fetchMore({}); // the view asks again while the page is read
            QCOMPARE(source.offsets.size(), request + 1);
            source.answer(request);
        }
        QCOMPARE(source.offsets, offsets);
        QCOMPARE(model->rowCount(), total);
        QVERIFY(model->atEnd());
        QCOMPARE(ended.size(), 1);
        if (total > 0)
            QCOMPARE(model->find(QStringLiteral("id-%1").arg(total - 1))->name,
                     QStringLiteral("Item %1").arg(total - 1));
        delete model;
    }

    // A page that arrives after the list was emptied, or a second answer to
    // one request, is ignored.
    void stalePagesIgnored()
    {
        ItemModel *model = newModel(this);
        DeferredSource source{1000};
        source.attach(*model);
        model->fetchMore({});
        model->clear();
        QVERIFY(!model->isLoading());
        QVERIFY(model->canFetchMore({}));
        source.answer(0); // the old request
        QCOMPARE(model->rowCount(), 0);

        model->fetchMore({});
        source.answer(1);
        source.answer(1); // answered twice
        QCOMPARE(model->rowCount(), 100);
        QCOMPARE(model->nextOffset(), 100);

        model->fetchMore({});
        delete model;
        source.answer(2); // the model is gone
    }

    // Coroutine pages: their records arrive, a failure stops paging until a
    // retry, and a model destroyed mid-page is not touched.
    void coroutinePages()
    {
        ItemModel *model = newModel(this);
        bool failing = false;
        model->setPageTask(
            [&failing](int offset, int limit) { return slowPage(offset, limit, failing); });
        QSignalSpy failed(model, &ItemModel::pageFailed);

        model->fetchMore({});
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 100, 10000);
        QCOMPARE(model->data(model->index(42), Qt::DisplayRole).toString(),
                 QStringLiteral("Item 42"));

        failing = true;
        model->fetchMore({});
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("service unavailable"));
        QVERIFY(!model->canFetchMore({}));
        QCOMPARE(model->rowCount(), 100);

        failing = false;
        model->retryPaging();
        model->fetchMore({});
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 200, 10000);

        const int ended = slowPagesEnded;
        model->fetchMore({});
        delete model;
        // The page completes after the model is gone.
        QVERIFY(vantro_test::waitUntil([ended] { return slowPagesEnded > ended; }));
        vantro_test::drainEvents();
    }

    // The identifier index follows inserts, removals and replacements, and
    // the next page's offset follows the source.
    void identifierIndex()
    {
        ItemModel *model = newModel(this);
        QList<int> offsets;
        attachImmediate(*model, 1000, &offsets);
        model->fetchMore({});
        QCOMPARE(model->rowOf(QStringLiteral("id-50")), 50);

        QVERIFY(model->remove(QStringLiteral("id-10")));
        QVERIFY(!model->remove(QStringLiteral("id-10")));
        QCOMPARE(model->rowOf(QStringLiteral("id-50")), 49);
        QCOMPARE(model->record(10)->id, QStringLiteral("id-11"));

        QVERIFY(model->insert(
            0, std::make_shared<Item>(Item{QStringLiteral("new"), QStringLiteral("New")})));
        QVERIFY(!model->insert(5, item(20))); // already listed
        QCOMPARE(model->rowOf(QStringLiteral("new")), 0);
        QCOMPARE(model->rowOf(QStringLiteral("id-50")), 50);
        QCOMPARE(model->nextOffset(), 100);

        auto renamed =
            std::make_shared<Item>(Item{QStringLiteral("id-30b"), QStringLiteral("Thirty")});
        QVERIFY(model->replace(QStringLiteral("id-30"), renamed));
        QCOMPARE(model->rowOf(QStringLiteral("id-30")), -1);
        QCOMPARE(model->find(QStringLiteral("id-30b")), renamed);
        QVERIFY(!model->replace(QStringLiteral("id-31"), item(32))); // would list id-32 twice

        // The next page overlaps the loaded rows: listed identifiers are
        // skipped, and paging goes on after all the source delivered.
        model->setPageCallback([](int offset, int, ItemModel::PageReply reply) {
            reply(items(offset - 5, offset + 95));
        });
        model->fetchMore({});
        QCOMPARE(model->rowCount(), 195);
        QCOMPARE(model->rowOf(QStringLiteral("id-99")), 99);
        QCOMPARE(model->rowOf(QStringLiteral("id-194")), 194);
        QCOMPARE(model->nextOffset(), 200);
        delete model;
    }

    void columns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("columns");
        QTest::newRow("catalogue")
            << "catalogue" << QList<int>{0, 450, 451, 800, 801, 1500, 1501, 3000}
            << QList<int>{2, 2, 3, 3, 4, 4, 5, 5};
        QTest::newRow("records") << "records" << QList<int>{200, 800, 801, 802, 1400, 1401}
                                 << QList<int>{1, 1, 2, 2, 2, 3};
        QTest::newRow("records, 3 at 801")
            << "three at 801" << QList<int>{200, 800, 801, 802, 1400, 1401}
            << QList<int>{1, 1, 3, 2, 2, 3};
    }

    // The column tables, and the view reading them at the logical width.
    void columns()
    {
        QFETCH(QString, table);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, columns);
        const WidthTable rule = table == QLatin1String("catalogue") ? grid_columns::catalogue()
                                : table == QLatin1String("records")
                                    ? grid_columns::records()
                                    : grid_columns::recordsThreeAt801();
        RecordGridView view;
        int width = 0;
        view.setLogicalWidthSource([&width] { return width; });
        view.setRule(::rule(rule, 16, 100));
        for (int i = 0; i < widths.size(); ++i) {
            QCOMPARE(rule.at(widths.at(i)), columns.at(i));
            width = widths.at(i);
            view.setRule(view.rule());
            QCOMPARE(view.columnCount(), columns.at(i));
        }
    }

    // Cells, gaps and the inset by the rule at the current width; the gaps
    // belong to no cell.
    void cellGeometry()
    {
        ItemModel *model = newModel(this);
        model->setRecords(items(0, 10), true);
        RecordGridView view;
        int width = 1200;
        view.setLogicalWidthSource([&width] { return width; });
        view.setRule(
            {grid_columns::catalogue(), {{{0, 1201, 12}}, 24}, WidthTable::constant(281), 5});
        view.setModel(model);
        view.resize(1000, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int cell = view.cellWidth();
        QCOMPARE(cell, (view.viewport()->width() - 10 - 3 * 12) / 4);
        QCOMPARE(view.visualRect(model->index(5)), QRect(5 + cell + 12, 5 + 281 + 12, cell, 281));
        QCOMPARE(view.indexAt(QPoint(5 + cell + 6, 10)), QModelIndex()); // in the gap
        QCOMPARE(view.indexAt(QPoint(5 + cell + 12, 5 + 281 + 12)), model->index(5));

        width = 1201;
        view.setRule(
            {grid_columns::catalogue(), {{{0, 1201, 12}}, 24}, WidthTable::constant(281), 5});
        QCOMPARE(view.spacing(), 24);
        // Units: a gap between columns only.
        width = 1500;
        const GridRule units{grid_columns::recordsThreeAt801(), WidthTable::constant(16),
                             WidthTable::constant(80), 0, WidthTable::constant(0)};
        view.setRule(units);
        QCOMPARE(view.columnCount(), 3);
        QCOMPARE(view.visualRect(model->index(4)).top(), 80);
        delete model;
    }

    // By default the columns follow the window's width, side bar included,
    // not the view's own width.
    void columnsFollowTheWindow()
    {
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *sideBar = new QWidget;
        sideBar->setFixedWidth(300);
        auto *view = new RecordGridView;
        layout->addWidget(sideBar);
        layout->addWidget(view);
        view->setRule(rule(grid_columns::catalogue(), 12, 281));
        window.resize(1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(view->columnCount(), 4); // 1000 wide, though the view is about 700
        QSignalSpy changed(view, &RecordGridView::layoutChanged);
        window.resize(1600, 600);
        QTRY_COMPARE(view->columnCount(), 5);
        QVERIFY(changed.size() >= 1);
        window.resize(450, 600);
        QTRY_COMPARE(view->columnCount(), 2);
    }

    // 100,000 records: the first page opens, scrolling to the end loads
    // every page once, and only cells in view are ever painted.
    void hundredThousandRecords()
    {
        ItemModel model([](const Item &i) { return i.id; });
        QList<int> offsets;
        attachImmediate(model, 100'000, &offsets);

        RecordGridView view;
        auto *delegate = new CountingDelegate(&view);
        view.setItemDelegate(delegate);
        view.setLogicalWidthSource([] { return 900; });
        view.setRule(rule(grid_columns::records(), 16, 100));
        auto *spinner = new QLabel(QStringLiteral("..."));
        view.setEndCell(spinner);
        view.setModel(&model);
        view.resize(600, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(model.rowCount(), 100);
        QCOMPARE(offsets, QList<int>{0});
        QCOMPARE(view.columnCount(), 2);
        delegate->area = view.viewport()->rect();
        delegate->paints = delegate->outside =
            0; // the paints of show() came before the area was known
        auto *paintEvents = new PaintCounter(view.viewport());
        view.viewport()->repaint();
        // Cells of at most five grid rows meet a 500-pixel viewport.
        const int perScreen = 5 * 2;
        QCOMPARE(paintEvents->count, 1);
        QVERIFY2(delegate->paints > 0 && delegate->paints <= perScreen,
                 qPrintable(QString::number(delegate->paints)));
        QVERIFY(!spinner->isVisible()); // below the viewport

        QScrollBar *bar = view.verticalScrollBar();
        for (int steps = 0; !model.atEnd() && steps < 5000; ++steps) {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            view.viewport()->repaint();
        }
        QVERIFY(model.atEnd());
        QCOMPARE(model.rowCount(), 100'000);
        QCOMPARE(offsets.size(), 1001); // each page once, and the empty one
        QCOMPARE(offsets.last(), 100'000);
        QCOMPARE(delegate->outside, 0);
        QVERIFY2(delegate->paints <= paintEvents->count * perScreen,
                 qPrintable(QString::number(delegate->paints)));
        QVERIFY(delegate->rows.contains(99'999));
        QVERIFY(!spinner->isVisible()); // nothing more to come
        QVERIFY(view.indexAt(view.visualRect(model.index(99'999)).center()) == model.index(99'999));
    }

    // A screen reader's press reaches the card a moment later: if the list
    // has given the card another record by then, nothing opens (never the
    // record the card shows now); left alone, the pressed record opens.
    void pressOpensOnlyTheRecordPressed()
    {
        ItemModel *model = newModel(this);
        model->setRecords(items(0, 40), true);
        RecordGridView view;
        QStringList opened;
        view.setCardWidgets(
            [&opened](QWidget *parent) {
                auto *card = new SwipeToDeleteCard(parent);
                card->setContent(new QLabel);
                card->setOpensOnTap();
                QObject::connect(card, &SwipeToDeleteCard::faceTapped, card, [card, &opened] {
                    opened << static_cast<QLabel *>(card->content())->text();
                });
                return card;
            },
            [model](QWidget *card, const QModelIndex &index) {
                static_cast<QLabel *>(static_cast<SwipeToDeleteCard *>(card)->content())
                    ->setText(model->record(index)->name);
            });
        QVERIFY(showCards(view, model));
        const auto shows = [](QWidget *card) {
            return static_cast<QLabel *>(static_cast<SwipeToDeleteCard *>(card)->content())->text();
        };
        const auto press = [](QWidget *card) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(card);
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };

        press(view.cardFor(model->index(1)));
        QTRY_COMPARE(opened, QStringList{"Item 1"});

        // The card made last is the first the list takes again.
        QWidget *card = view.cards().last();
        const QString pressed = shows(card);
        press(card);
        // Scrolled on before the press arrives: the card now shows another row.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QVERIFY(card->isVisible());
        QVERIFY(shows(card) != pressed);
        vantro_test::drainEvents();
        QCOMPARE(opened, QStringList{"Item 1"});
    }

    // Card widgets: about a screenful is built and reused; each shows its
    // own row; an edit in a card that scrolls away lands on its record.
    void cardPoolReuse()
    {
        ItemModel *model = newModel(this);
        model->setRecords(items(0, 1000), true);
        RecordGridView view;
        int built = 0;
        view.setCardWidgets(
            [&built](QWidget *parent) {
                ++built;
                return new ItemCard(parent);
            },
            [model](QWidget *card, const QModelIndex &index) {
                static_cast<ItemCard *>(card)->bind(model->record(index));
            });
        QVERIFY(showCards(view, model));
        const int pool = (400 / 100 + 2) * 2;
        QVERIFY2(built > 0 && built <= pool, qPrintable(QString::number(built)));

        auto *first = static_cast<ItemCard *>(view.cardFor(model->index(1)));
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        first->input->setFocus();
        QTRY_VERIFY(first->input->hasFocus());
        first->input->clear();
        QTest::keyClicks(first->input, QStringLiteral("edited"));
        QCOMPARE(model->record(1)->name, QStringLiteral("Item 1")); // not yet finished

        QScrollBar *bar = view.verticalScrollBar();
        for (int value = 0; value <= bar->maximum(); value += 37) {
            bar->setValue(value);
            for (QWidget *w : view.cards()) {
                auto *card = static_cast<ItemCard *>(w);
                if (!card->isVisible())
                    continue;
                const QModelIndex shown = model->indexOf(card->name->text());
                QCOMPARE(view.cardFor(shown), w);
                QCOMPARE(card->geometry(), view.visualRect(shown));
                QVERIFY(card->geometry().intersects(view.viewport()->rect()));
            }
        }
        QVERIFY2(built <= pool, qPrintable(QString::number(built)));
        QCOMPARE(model->record(1)->name, QStringLiteral("edited"));

        // A changed record shows in its card; a removed one leaves it.
        bar->setValue(0);
        model->record(2)->name = QStringLiteral("changed");
        model->recordChanged(QStringLiteral("id-2"));
        QCOMPARE(static_cast<ItemCard *>(view.cardFor(model->index(2)))->input->text(),
                 QStringLiteral("changed"));
        model->remove(QStringLiteral("id-0"));
        QCOMPARE(static_cast<ItemCard *>(view.cardFor(model->index(0)))->name->text(),
                 QStringLiteral("id-1"));
        QCOMPARE(view.cardFor(model->index(0))->geometry(), view.visualRect(model->index(0)));
        delete model;
        QVERIFY(view.cardFor(QModelIndex()) == nullptr);
    }

    // Tab on the last card loaded of a list that brings more pages waits for
    // the next page and goes on to its first card, rather than out of the
    // list to the stop after it.
    void tabAtTheLastLoadedCardGoesOnToTheNextPage()
    {
        ItemModel *model = newModel(this);
        DeferredSource source{150};
        source.attach(*model);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *view = new RecordGridView(&window);
        auto *after = new QLineEdit(&window);
        after->setObjectName("after");
        column->addWidget(view);
        column->addWidget(after);
        view->setCardWidgets([](QWidget *parent) { return new ItemCard(parent); },
                             [model](QWidget *card, const QModelIndex &index) {
                                 static_cast<ItemCard *>(card)->bind(model->record(index));
                             });
        view->setLogicalWidthSource([] { return 1000; });
        view->setRule(rule(grid_columns::records(), 10, 90));
        view->setModel(model);
        model->fetchMore({});
        source.answer(0);
        window.resize(500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto input = [&](int row) {
            auto *card = static_cast<ItemCard *>(view->cardFor(model->index(row)));
            return card ? card->input : nullptr;
        };
        view->scrollTo(model->index(99));
        QVERIFY(input(99));
        input(99)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(input(99)->hasFocus());
        QCOMPARE(model->rowCount(), 100);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(input(99) && input(99)->hasFocus(),
                 qPrintable(QApplication::focusWidget()->objectName()));
        QVERIFY(source.offsets.contains(100));
        source.answer(int(source.offsets.indexOf(100)));
        QCOMPARE(model->rowCount(), 150);
        QTRY_VERIFY(input(100) && input(100)->hasFocus());
        delete model;
    }
};

VANTRO_TEST_MAIN(TestRecordList)
#include "test_record_list.moc"
