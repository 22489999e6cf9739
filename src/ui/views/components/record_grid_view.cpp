#include "views/components/record_grid_view.h"

#include "helper/accessibility.h"
#include "views/components/record_list_model.h"
#include "widget/focus_ring.h"
#include "widget/scaling_view.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHash>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <utility>

namespace {

// A card's part that the view hid because it lies out of view, and whether
// the part kept its room when hidden before that.
constexpr const char *kOutOfView = "vantroOutOfView";
constexpr const char *kOwnRetain = "vantroOwnRetain";

void hidePart(QWidget *part)
{
    QSizePolicy policy = part->sizePolicy();
    part->setProperty(kOwnRetain, policy.retainSizeWhenHidden());
    // The card keeps its layout: what shows of it does not move.
    policy.setRetainSizeWhenHidden(true);
    part->setSizePolicy(policy);
    part->setProperty(kOutOfView, true);
    part->hide();
}

void showPart(QWidget *part)
{
    part->setProperty(kOutOfView, QVariant());
    part->show();
    QSizePolicy policy = part->sizePolicy();
    policy.setRetainSizeWhenHidden(part->property(kOwnRetain).toBool());
    part->setSizePolicy(policy);
}

// Shows every part the view hid: the card is bound as its owner built it.
void showAllParts(QWidget *card)
{
    for (QWidget *part : card->findChildren<QWidget *>()) {
        if (part->property(kOutOfView).toBool())
            showPart(part);
    }
}

// Hides the parts of `widget` that lie wholly outside `area` (the viewport's
// rectangle) and shows again those that came back; a part cut by the edge
// is looked into. What is hidden takes no key and is not heard as shown.
void fitPartsTo(QWidget *widget, QWidget *viewport, QWidget *view)
{
    if (QLayout *layout = widget->layout())
        layout->activate();
    const QRect area = viewport->rect();
    for (QObject *child : widget->children()) {
        auto *part = qobject_cast<QWidget *>(child);
        if (!part || part->isWindow())
            continue;
        const bool ours = part->property(kOutOfView).toBool();
        if (part->isHidden() && !ours)
            continue; // hidden by the card itself
        const QRect at(part->mapTo(viewport, QPoint(0, 0)), part->size());
        if (!at.intersects(area)) {
            if (!part->isHidden()) {
                // The focus does not go on to another card of its own accord.
                QWidget *focused = scaling_view::focusedControl();
                if (focused && (part == focused || part->isAncestorOf(focused)))
                    view->setFocus(Qt::OtherFocusReason);
                hidePart(part);
            }
            continue;
        }
        if (ours)
            showPart(part);
        if (area.contains(at))
            showAllParts(part);
        else
            fitPartsTo(part, viewport, view);
    }
}

// The Tab stops on a card, in the window's Tab order.
QList<QWidget *> cardStops(QWidget *card)
{
    QList<QWidget *> stops;
    if (scaling_view::isStop(card))
        stops << card;
    const auto onCard = [card](const QWidget *w) { return card->isAncestorOf(w); };
    for (QWidget *w = card; (w = scaling_view::nextStop(w, true, onCard, card));)
        stops << w;
    return stops;
}

} // namespace

RecordGridView::RecordGridView(QWidget *parent)
    : QAbstractItemView(parent)
{
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setFrameShape(QFrame::NoFrame);
    // The cards stand on the page's own colour: the view's base colour was
    // the dark card's, and the cards could not be told from the ground.
    viewport()->setAutoFillBackground(false);
    setMouseTracking(true);
    setObjectName(QStringLiteral("recordGrid"));
    // Where the view keeps the focus itself (a card it held scrolled away),
    // the whole list is ringed.
    focus_ring::attach(this, this, 4);
}

RecordGridView::~RecordGridView()
{
    // QWidget's destructor moves the focus when this holds it: nothing of this
    // view may run then.
    if (scaling_view::FocusMoves *moves = scaling_view::FocusMoves::instance())
        disconnect(moves, nullptr, this, nullptr);
}

void RecordGridView::setRule(const GridRule &rule)
{
    m_rule = rule;
    updateGeometries();
    viewport()->update();
}

void RecordGridView::setLogicalWidthSource(std::function<int()> source)
{
    m_widthSource = std::move(source);
    updateGeometries();
    viewport()->update();
}

int RecordGridView::logicalWidth() const
{
    return m_widthSource ? m_widthSource() : window()->width();
}

int RecordGridView::cellWidth() const
{
    const int free = viewport()->width() - 2 * m_rule.margin - (m_columns - 1) * m_spacing;
    return qMax(1, free / m_columns);
}

void RecordGridView::setCardWidgets(CardFactory make, CardBinder bind)
{
    for (Card &card : m_cards)
        delete card.widget;
    m_cards.clear();
    m_makeCard = std::move(make);
    m_bindCard = std::move(bind);
    // A screen reader reads and presses the cards, not the model's cells.
    accessibility::exposeCards(this);
    // In a scaled page too, where the application's focus widget stays the view.
    connect(scaling_view::FocusMoves::instance(), &scaling_view::FocusMoves::moved, this,
            &RecordGridView::showFocusedCard, Qt::UniqueConnection);
    layoutCards();
    viewport()->update();
}

QWidget *RecordGridView::cardFor(const QModelIndex &index) const
{
    for (const Card &card : m_cards) {
        if (card.widget && card.index.isValid() && card.index == index)
            return card.widget;
    }
    return nullptr;
}

QList<QWidget *> RecordGridView::cards() const
{
    QList<QWidget *> list;
    for (const Card &card : m_cards) {
        if (card.widget)
            list.append(card.widget);
    }
    return list;
}

void RecordGridView::setEndCell(QWidget *widget)
{
    if (m_endCell && m_endCell != widget)
        m_endCell->deleteLater();
    m_endCell = widget;
    if (widget) {
        widget->setParent(viewport());
        widget->hide();
    }
    updateGeometries();
}

void RecordGridView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model())
        old->disconnect(this);
    QAbstractItemView::setModel(model);
    if (!model)
        return;
    const auto relayout = [this] {
        updateGeometries();
        viewport()->update();
    };
    connect(model, &QAbstractItemModel::rowsRemoved, this, relayout);
    connect(model, &QAbstractItemModel::rowsMoved, this, relayout);
    connect(model, &QAbstractItemModel::layoutChanged, this, relayout);
    // The end cell comes and goes with the model's paging state.
    if (auto *records = qobject_cast<RecordListModelBase *>(model)) {
        connect(records, &RecordListModelBase::loadingChanged, this, relayout);
        connect(records, &RecordListModelBase::endReached, this, relayout);
    }
    updateGeometries();
}

int RecordGridView::count() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

bool RecordGridView::endCellShown() const
{
    return m_endCell && morePagesMayCome();
}

bool RecordGridView::morePagesMayCome() const
{
    if (!model())
        return false;
    if (auto *records = qobject_cast<const RecordListModelBase *>(model()))
        return records->hasPageLoader() && !records->atEnd() && !records->hasFailed();
    return model()->canFetchMore(rootIndex());
}

QRect RecordGridView::cellRect(int cell) const
{
    const int row = cell / m_columns;
    const int column = cell % m_columns;
    const int width = cellWidth();
    return {m_rule.margin + column * (width + m_spacing),
            m_rule.margin + row * (m_cellHeight + m_rowSpacing), width, m_cellHeight};
}

int RecordGridView::rowAtY(int y) const
{
    return qMax(0, (y - m_rule.margin) / (m_cellHeight + m_rowSpacing));
}

int RecordGridView::contentHeight() const
{
    const int cells = cellCount();
    if (cells == 0)
        return 0;
    const int rows = (cells + m_columns - 1) / m_columns;
    return 2 * m_rule.margin + rows * m_cellHeight + (rows - 1) * m_rowSpacing;
}

int RecordGridView::firstVisibleRow() const
{
    return rowAtY(verticalOffset()) * m_columns;
}

int RecordGridView::lastVisibleRow() const
{
    const int bottom = verticalOffset() + viewport()->height() - 1;
    return qMin(count() - 1, (rowAtY(bottom) + 1) * m_columns - 1);
}

QRect RecordGridView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.model() != model())
        return {};
    return cellRect(index.row()).translated(0, -verticalOffset());
}

void RecordGridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    QScrollBar *bar = verticalScrollBar();
    int target = bar->value();
    switch (hint) {
    case PositionAtTop:
        target += rect.top();
        break;
    case PositionAtBottom:
        target += rect.bottom() - area.height() + 1;
        break;
    case PositionAtCenter:
        target += rect.center().y() - area.height() / 2;
        break;
    case EnsureVisible:
        if (rect.top() < 0)
            target += rect.top();
        else if (rect.bottom() > area.bottom())
            target += qMin(rect.top(), rect.bottom() - area.height() + 1);
        break;
    }
    bar->setValue(target);
}

QModelIndex RecordGridView::indexAt(const QPoint &point) const
{
    if (!model())
        return {};
    const int y = point.y() + verticalOffset();
    const int column = (point.x() - m_rule.margin) / (cellWidth() + m_spacing);
    if (point.x() < m_rule.margin || column >= m_columns)
        return {};
    const int row = rowAtY(y) * m_columns + column;
    if (row >= count() || !cellRect(row).contains(point.x(), y))
        return {};
    return model()->index(row, 0, rootIndex());
}

QModelIndex RecordGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int total = count();
    if (total == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    const int perPage = qMax(1, viewport()->height() / (m_cellHeight + m_rowSpacing)) * m_columns;
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
        row -= m_columns;
        break;
    case MoveDown:
        row += m_columns;
        break;
    case MoveLeft:
    case MovePrevious:
        row -= 1;
        break;
    case MoveRight:
    case MoveNext:
        row += 1;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = total - 1;
        break;
    case MovePageUp:
        row -= perPage;
        break;
    case MovePageDown:
        row += perPage;
        break;
    }
    return model()->index(qBound(0, row, total - 1), 0, rootIndex());
}

int RecordGridView::horizontalOffset() const
{
    return 0;
}

int RecordGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool RecordGridView::isIndexHidden(const QModelIndex &) const
{
    return false;
}

void RecordGridView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    const QRect area = rect.normalized();
    QItemSelection selection;
    for (int row = qMax(0, firstVisibleRow()); row <= lastVisibleRow(); ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (visualRect(index).intersects(area))
            selection.select(index, index);
    }
    selectionModel()->select(selection, command);
}

QRegion RecordGridView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const int first = firstVisibleRow();
    const int last = lastVisibleRow();
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != rootIndex())
            continue;
        for (int row = qMax(first, range.top()); row <= qMin(last, range.bottom()); ++row)
            region += visualRect(model()->index(row, 0, rootIndex()));
    }
    return region;
}

void RecordGridView::applyRule()
{
    const int width = logicalWidth();
    const int columns = qMax(1, m_rule.columns.at(width));
    const int spacing = qMax(0, m_rule.spacing.at(width));
    const int rowSpacing = m_rule.rowSpacing ? qMax(0, m_rule.rowSpacing->at(width)) : spacing;
    const int height = qMax(1, m_rule.cellHeight.at(width));
    if (columns == m_columns && spacing == m_spacing && rowSpacing == m_rowSpacing &&
        height == m_cellHeight)
        return;
    m_columns = columns;
    m_spacing = spacing;
    m_rowSpacing = rowSpacing;
    m_cellHeight = height;
    viewport()->update();
    emit layoutChanged();
}

void RecordGridView::setWholeRows(bool wholeRows)
{
    m_wholeRows = wholeRows;
    if (!wholeRows)
        setViewportMargins(0, 0, 0, 0);
    updateGeometries();
}

void RecordGridView::setPeekLimit(int limit)
{
    m_peekLimit = qMax(0, limit);
    updateGeometries();
}

void RecordGridView::fitWholeRows()
{
    if (!m_wholeRows)
        return;
    const int room = height() - 2 * frameWidth();
    const int pitch = m_cellHeight + m_rowSpacing;
    const int rows = qMax(1, (room - m_rule.margin + m_rowSpacing) / pitch);
    const int shown = qMin(room, m_rule.margin + rows * pitch - m_rowSpacing);
    const int rest = qMax(0, room - shown);
    const int peek = rest - m_rowSpacing;
    int bottom = rest;
    if (peek >= kPeekHeight)
        bottom = m_peekLimit > 0 ? qMax(0, peek - m_peekLimit) : 0;
    // Setting the margins resizes the viewport, which lays the view out
    // again: only when they change.
    if (viewportMargins().bottom() != bottom)
        setViewportMargins(0, 0, 0, bottom);
}

void RecordGridView::updateGeometries()
{
    applyRule();
    fitWholeRows();
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, qMax(0, contentHeight() - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(qMax(1, (m_cellHeight + m_rowSpacing) / 4));
    // Starts the base's fetch-more check: the next page is asked for when
    // the last record is in view.
    QAbstractItemView::updateGeometries();
    layoutCards();
    placeEndCell();
}

void RecordGridView::scrollContentsBy(int dx, int dy)
{
    QAbstractItemView::scrollContentsBy(dx, dy);
    layoutCards();
    placeEndCell();
}

void RecordGridView::paintEvent(QPaintEvent *event)
{
    if (usesCards() || !model())
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const QModelIndex current = currentIndex();
    const QModelIndex hovered =
        underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : QModelIndex();
    for (int row = firstVisibleRow(); row <= lastVisibleRow(); ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const QRect rect = visualRect(index);
        if (!rect.intersects(area))
            continue;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = rect;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (index == hovered)
            option.state |= QStyle::State_MouseOver;
        if (index == current && hasFocus())
            option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void RecordGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

bool RecordGridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        updateGeometries();
    return QAbstractItemView::eventFilter(watched, event);
}

void RecordGridView::showFocusedCard(QWidget *, QWidget *now)
{
    if (!now)
        return;
    // A card reached by the keyboard (itself or a control on it) becomes the
    // current row and is scrolled into view whole.
    for (const Card &card : std::as_const(m_cards)) {
        if (card.widget && card.index.isValid() &&
            (card.widget == now || card.widget->isAncestorOf(now))) {
            const QModelIndex index = card.index;
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            scrollTo(index);
            break;
        }
    }
}

void RecordGridView::focusInEvent(QFocusEvent *event)
{
    QAbstractItemView::focusInEvent(event);
    // Tabbing into a card grid lands on the first record's card (Shift+Tab on
    // the last loaded one), which Enter opens; Tab then goes on card by card.
    // Not on the card last visited: Tab would then go back and forth between
    // it and the stop before the grid, and never reach the cards above it.
    const bool next = event->reason() == Qt::TabFocusReason;
    if (!usesCards() || !model() || (!next && event->reason() != Qt::BacktabFocusReason))
        return;
    if (!focusCardAfter(next ? -1 : count(), next))
        return;
    QWidget *target = scaling_view::focusedControl();
    accessibility::focusHandedOn(target,
                                 [target] { return scaling_view::focusedControl() == target; });
}

QPersistentModelIndex RecordGridView::cardRowOf(const QWidget *widget) const
{
    for (const Card &card : m_cards) {
        if (widget && card.widget && card.index.isValid() &&
            (card.widget == widget || card.widget->isAncestorOf(widget)))
            return card.index;
    }
    return {};
}

bool RecordGridView::focusNextPrevChild(bool next)
{
    // Only the rows in view have cards, and a row cut by the edge hides the
    // controls out of view: the window's own chain would never reach the
    // rows below the fold. The cards are walked by row instead. This stays
    // the grid's own: a scaled page's Tab walks the chain of the widgets that
    // exist, and only the grid knows the rows it has not built (nor the page
    // of records still to come); it asks the one stop rule what a stop is.
    m_tabAwaitsPage = QPersistentModelIndex();
    QWidget *focused = scaling_view::focusedControl();
    const QPersistentModelIndex from = usesCards() ? cardRowOf(focused) : QPersistentModelIndex();
    if (!from.isValid())
        return QAbstractItemView::focusNextPrevChild(next);
    const QList<QWidget *> stops = cardStops(cardFor(from));
    const int at = int(stops.indexOf(focused));
    const int step = next ? 1 : -1;
    if (at >= 0 && at + step >= 0 && at + step < stops.size()) {
        stops.at(at + step)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (focusCardAfter(from.row(), next))
        return true;
    // At the last record loaded of a list that brings more: Tab goes on to
    // the next page's first card once it comes, rather than out of the list.
    if (next && morePagesMayCome()) {
        if (model()->canFetchMore(rootIndex()))
            model()->fetchMore(rootIndex());
        m_tabAwaitsPage = from;
        return true;
    }
    // Past the first or the last record: the stop before or after the view,
    // whatever order the cards were built in.
    if (QWidget *after = scaling_view::nextStop(this, next, [this](const QWidget *w) {
            return !isAncestorOf(w) && w->window() == window();
        })) {
        after->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QAbstractItemView::focusNextPrevChild(next);
}

bool RecordGridView::focusCardAfter(int row, bool next)
{
    const int step = next ? 1 : -1;
    for (int r = row + step; r >= 0 && r < count(); r += step) {
        const QModelIndex index = model()->index(r, 0, rootIndex());
        scrollTo(index);
        QWidget *card = cardFor(index);
        const QList<QWidget *> into = card ? cardStops(card) : QList<QWidget *>();
        if (into.isEmpty())
            continue; // a card with nothing to take the key
        (next ? into.first() : into.last())
            ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

void RecordGridView::showEvent(QShowEvent *event)
{
    watchWindow();
    QAbstractItemView::showEvent(event);
    updateGeometries();
}

void RecordGridView::watchWindow()
{
    QWidget *top = window();
    if (top == m_watchedWindow || top == this)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    top->installEventFilter(this);
}

void RecordGridView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
    // The page a Tab waited for: on from the card that still has the focus.
    const QPersistentModelIndex waited = std::exchange(m_tabAwaitsPage, QPersistentModelIndex());
    if (waited.isValid() && cardRowOf(scaling_view::focusedControl()) == waited)
        focusCardAfter(waited.row(), true);
}

void RecordGridView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                 const QList<int> &roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!usesCards() || !topLeft.isValid() || topLeft.parent() != rootIndex())
        return;
    for (const Card &card : std::as_const(m_cards)) {
        if (card.widget && card.index.isValid() && card.index.row() >= topLeft.row() &&
            card.index.row() <= bottomRight.row()) {
            showAllParts(card.widget);
            m_bindCard(card.widget, card.index);
            fitPartsTo(card.widget, viewport(), this);
        }
    }
}

void RecordGridView::reset()
{
    QAbstractItemView::reset();
    updateGeometries();
}

void RecordGridView::layoutCards()
{
    if (!usesCards())
        return;
    const QRect area = viewport()->rect();
    const int first = firstVisibleRow();
    const int last = lastVisibleRow();
    const auto shown = [&](const QPersistentModelIndex &index) {
        return index.isValid() && index.row() >= first && index.row() <= last &&
               visualRect(index).intersects(area);
    };

    // Cards whose row left the viewport become spare. One that holds the
    // focus gives it to the view first: its inputs finish their edit while
    // they still show their own record.
    QHash<int, int> cardOfRow;
    QList<int> spare;
    for (int i = 0; i < m_cards.size(); ++i) {
        Card &card = m_cards[i];
        if (!card.widget)
            continue;
        if (shown(card.index)) {
            cardOfRow.insert(card.index.row(), i);
            continue;
        }
        if (card.widget->isAncestorOf(scaling_view::focusedControl()))
            setFocus(Qt::OtherFocusReason);
        card.index = QPersistentModelIndex();
        spare.append(i);
    }

    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const QRect rect = visualRect(index);
        if (!rect.intersects(area))
            continue;
        int at = cardOfRow.value(row, -1);
        if (at < 0) {
            if (!spare.isEmpty()) {
                at = spare.takeLast();
            } else {
                QWidget *widget = m_makeCard(viewport());
                widget->setParent(viewport());
                widget->installEventFilter(this);
                m_cards.append(Card{widget, QPersistentModelIndex()});
                at = int(m_cards.size()) - 1;
            }
            m_cards[at].index = QPersistentModelIndex(index);
            showAllParts(m_cards[at].widget);
            m_bindCard(m_cards[at].widget, index);
            accessibility::cardRebound(m_cards[at].widget);
        }
        QWidget *widget = m_cards[at].widget;
        widget->setGeometry(rect);
        widget->show();
        // A row cut by the view's edge shows what is in view; what is not
        // takes no key until it is scrolled into view.
        fitPartsTo(widget, viewport(), this);
    }
    for (int i : std::as_const(spare))
        m_cards[i].widget->hide();
}

void RecordGridView::placeEndCell()
{
    if (!m_endCell)
        return;
    if (!endCellShown()) {
        m_endCell->hide();
        return;
    }
    const QRect rect = cellRect(count()).translated(0, -verticalOffset());
    m_endCell->setGeometry(rect);
    m_endCell->setVisible(rect.intersects(viewport()->rect()));
}
