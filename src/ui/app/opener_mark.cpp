#include "app/opener_mark.h"

#include "app/page_stack.h"
#include "views/components/record_grid_view.h"
#include "widget/scaling_view.h"

#include <QAccessible>
#include <QEvent>
#include <QPointer>

namespace {

QString spokenName(const QWidget *w)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(w));
    return face ? face->text(QAccessible::Name) : QString();
}

RecordGridView *listOf(const QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *list = qobject_cast<RecordGridView *>(p))
            return list;
    }
    return nullptr;
}

// Looks for the marked control whenever its list may have brought it (its
// records came, it was shown or laid out), and ends once it gave the focus,
// once the focus moved from the stop it waited on, or with the page.
class Seek : public QObject
{
public:
    Seek(QWidget *page, OpenerMark mark)
        : QObject(page)
        , m_page(page)
        , m_mark(std::move(mark))
        , m_waitingOn(scaling_view::focusedControl())
    {
        connect(scaling_view::FocusMoves::instance(), &scaling_view::FocusMoves::moved, this,
                [this](QWidget *, QWidget *now) {
                    if (now != m_waitingOn)
                        deleteLater();
                });
        for (auto *list : page->findChildren<RecordGridView *>()) {
            list->installEventFilter(this);
            if (QAbstractItemModel *model = list->model()) {
                connect(model, &QAbstractItemModel::modelReset, this, &Seek::tryLater);
                connect(model, &QAbstractItemModel::rowsInserted, this, &Seek::tryLater);
            }
        }
        tryLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            tryLater();
        return QObject::eventFilter(watched, event);
    }

private:
    // After the list has laid its cards out.
    void tryLater() { QMetaObject::invokeMethod(this, &Seek::attempt, Qt::QueuedConnection); }
    void attempt()
    {
        if (scaling_view::focusedControl() != m_waitingOn)
            return;
        if (QWidget *control = m_mark.find(m_page)) {
            control->setFocus(Qt::OtherFocusReason);
            deleteLater();
        }
    }

    QWidget *m_page;
    OpenerMark m_mark;
    QPointer<QWidget> m_waitingOn;
};

} // namespace

OpenerMark OpenerMark::of(const QWidget *control)
{
    OpenerMark mark;
    if (!control)
        return mark;
    mark.m_objectName = control->objectName();
    mark.m_name = spokenName(control);
    if (const RecordGridView *list = listOf(control)) {
        mark.m_list = list->objectName();
        mark.m_row = list->currentIndex().row();
    }
    return mark;
}

QWidget *OpenerMark::find(QWidget *page) const
{
    auto *list = m_list.isEmpty() ? nullptr : page->findChild<RecordGridView *>(m_list);
    if (list && list->model() && m_row >= 0 && m_row < list->model()->rowCount(list->rootIndex()))
        list->scrollTo(list->model()->index(m_row, 0, list->rootIndex()));
    const auto named = page->findChildren<QWidget *>(m_objectName);
    for (QWidget *w : named) {
        if (scaling_view::isStop(w) && spokenName(w) == m_name)
            return w;
    }
    return nullptr;
}

void OpenerMark::focusIn(QWidget *page) const
{
    // Nothing is left without the focus while a list loads.
    PageStack::focusIn(page);
    if (!isNull())
        new Seek(page, *this);
}
