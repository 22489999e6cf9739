#pragma once

#include "views/components/grid_rule.h"

#include <QAbstractItemView>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>

#include <functional>

// The one list and grid view of the screens: cells in rows from left to
// right, their number of columns, spacing and height chosen by a GridRule
// at the logical width of the shell (by default the width of the window the
// view is in, side bar included). A list is a grid of one column.
//
// Only the cells that intersect the viewport cost anything, whatever the
// number of rows:
// - delegate cells (the default): the item delegate paints each visible
//   cell; nothing is built per row;
// - card widgets (setCardWidgets, for cards that hold inputs such as the
//   point of sale's quantity and price fields): a small pool of widgets,
//   about as many as fit in the viewport, is bound to the visible rows and
//   rebound as rows scroll in and out. A card that leaves while it holds
//   the focus loses it first, so its inputs finish their edit on the record
//   they showed. The parts of a card cut by the view's edge that lie wholly
//   out of view are hidden (their room kept), so that no key reaches and no
//   screen reader hears as shown what does not show; a card that takes the
//   focus (itself or a control on it) is scrolled into view whole. Tab and
//   Shift+Tab walk the cards' controls in the order of the rows: leaving a
//   card goes to the next (or previous) record's card, scrolled into view
//   first, so that rows below the fold are reached by keyboard; past the
//   first or last record the focus leaves the view; at the last record
//   loaded of a model that brings more, Tab goes on into the next page once
//   it comes.
//
// When the view nears its end, a RecordListModel is asked for its next page
// (QAbstractItemView's fetch-more). An optional end cell (a progress ring)
// follows the last record while the model may bring more.
class RecordGridView : public QAbstractItemView
{
    Q_OBJECT
public:
    using CardFactory = std::function<QWidget *(QWidget *parent)>;
    using CardBinder = std::function<void(QWidget *card, const QModelIndex &index)>;

    explicit RecordGridView(QWidget *parent = nullptr);
    ~RecordGridView() override;

    void setRule(const GridRule &rule);
    const GridRule &rule() const { return m_rule; }

    // Where the rule's width comes from; by default window()->width().
    void setLogicalWidthSource(std::function<int()> source);
    int logicalWidth() const;

    // The layout at the current logical width.
    int columnCount() const { return m_columns; }
    int spacing() const { return m_spacing; }
    int rowSpacing() const { return m_rowSpacing; }
    int cellHeight() const { return m_cellHeight; }
    int cellWidth() const;

    // Cards instead of delegate painting. `make` builds one card (parented
    // to the viewport); `bind` shows a row in it, and is called again when
    // the row's data changes.
    void setCardWidgets(CardFactory make, CardBinder bind);
    bool usesCards() const { return bool(m_makeCard); }
    // The card that shows this row, when it is visible.
    QWidget *cardFor(const QModelIndex &index) const;
    // Every card built so far (shown and spare).
    QList<QWidget *> cards() const;

    // A widget shown in one more cell after the last record while the model
    // can bring further pages (taken over by the view).
    void setEndCell(QWidget *widget);
    QWidget *endCell() const { return m_endCell; }

    // Whole rows only: the viewport ends below the last row that fits whole,
    // and the rest of the view's height stays empty in the ground's colour, so
    // that what lies below the view (a sheet over the page) never cuts a row
    // at rest. Scrolled to the end, the last row shows whole too. Where the
    // rest would show kPeekHeight pixels or more of the next row, the viewport
    // takes the room and shows them: a cut card tells that there are more,
    // where an empty band hid them.
    void setWholeRows(bool wholeRows);
    static constexpr int kPeekHeight = 40;
    // At most this much of the next row shows (0: all the room): a card's top
    // band, so that the cut never runs through controls a tap could reach.
    void setPeekLimit(int limit);
    bool wholeRows() const { return m_wholeRows; }
    int peekLimit() const { return m_peekLimit; }

    // The rows that intersect the viewport (first > last when none).
    int firstVisibleRow() const;
    int lastVisibleRow() const;

    // QAbstractItemView
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void setModel(QAbstractItemModel *model) override;
    void reset() override;

signals:
    void layoutChanged();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    struct Card
    {
        QPointer<QWidget> widget;
        QPersistentModelIndex index;
    };

    int count() const;
    bool endCellShown() const;
    // Whether the model may bring further pages.
    bool morePagesMayCome() const;
    // Gives the focus to the first (last) stop of the first card after
    // (before) the row that has one, scrolled into view; false when none.
    bool focusCardAfter(int row, bool next);
    int cellCount() const { return count() + (endCellShown() ? 1 : 0); }
    QRect cellRect(int cell) const; // in content coordinates
    int rowAtY(int y) const;        // grid row at a content y
    int contentHeight() const;
    void applyRule();
    void watchWindow();
    void layoutCards();
    void placeEndCell();
    void fitWholeRows();
    void showFocusedCard(QWidget *old, QWidget *now);
    // The card that holds `widget`, and its row (invalid when none).
    QPersistentModelIndex cardRowOf(const QWidget *widget) const;

    GridRule m_rule;
    std::function<int()> m_widthSource;
    QPointer<QWidget> m_watchedWindow;
    int m_columns = 1;
    int m_spacing = 0;
    int m_rowSpacing = 0;
    int m_cellHeight = 100;
    bool m_wholeRows = false;
    int m_peekLimit = 0;

    CardFactory m_makeCard;
    CardBinder m_bindCard;
    QList<Card> m_cards;

    QPointer<QWidget> m_endCell;
    // The card whose Tab waits for the next page.
    QPersistentModelIndex m_tabAwaitsPage;
};
