#include "app/page_stack.h"

#include "app/back_action.h"
#include "widget/scaling_view.h"

#include <QDebug>
#include <QKeyEvent>
#include <QStackedLayout>

PageStack::PageStack(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("pageStack"));
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void PageStack::registerPage(const QString &name, PageFactory factory)
{
    m_factories.insert(name, std::move(factory));
}

QWidget *PageStack::pushNamed(const QString &name, const QVariantMap &args)
{
    const auto factory = m_factories.constFind(name);
    if (factory == m_factories.constEnd()) {
        qWarning().noquote() << "no page named" << name;
        return nullptr;
    }
    QWidget *widget = (*factory)(args);
    widget->setProperty("pageName", name);
    // The page's own focused control, which a dialog over the page that
    // holds the keys meanwhile leaves in place.
    QWidget *opener = window()->focusWidget();
    const bool hadFocus = releaseFocus(this);
    if (hadFocus && !m_pages.isEmpty())
        m_pages.last().opener = opener;
    m_pages.append({name, widget, {}});
    m_layout->addWidget(widget);
    m_layout->setCurrentWidget(widget);
    if (hadFocus)
        focusIn(widget);
    emit topChanged(widget);
    return widget;
}

bool PageStack::pop()
{
    if (m_pages.size() <= 1)
        return false;
    const bool hadFocus = releaseFocus(this);
    discard(m_pages.takeLast().widget);
    QWidget *current = top();
    if (current) {
        m_layout->setCurrentWidget(current);
        if (hadFocus)
            focusIn(current, m_pages.last().opener);
    }
    emit topChanged(current);
    return true;
}

bool PageStack::releaseFocus(QWidget *leaving)
{
    QWidget *focus = leaving ? leaving->window()->focusWidget() : nullptr;
    if (!focus || (focus != leaving && !leaving->isAncestorOf(focus)))
        return false;
    focus->clearFocus();
    return true;
}

void PageStack::focusIn(QWidget *page, QWidget *control)
{
    // Qt tells assistive technology of the focus given, in a scaled scene too.
    if (!control || !page->isAncestorOf(control) || !scaling_view::isStop(control))
        control = scaling_view::nextStop(
            page, true, [page](const QWidget *w) { return page->isAncestorOf(w); });
    if (control)
        control->setFocus(Qt::OtherFocusReason);
}

QWidget *PageStack::removeAllAndPushNamed(const QString &name, const QVariantMap &args)
{
    const bool hadFocus = releaseFocus(this);
    while (!m_pages.isEmpty())
        discard(m_pages.takeLast().widget);
    QWidget *page = pushNamed(name, args);
    if (page && hadFocus)
        focusIn(page);
    return page;
}

void PageStack::discard(QWidget *widget)
{
    if (!widget)
        return;
    // A page may close itself from one of its own slots: delete it later.
    m_layout->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
}

QWidget *PageStack::top() const
{
    return m_pages.isEmpty() ? nullptr : m_pages.constLast().widget.data();
}

QWidget *PageStack::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).widget.data() : nullptr;
}

int PageStack::depth() const
{
    return int(m_pages.size());
}

QStringList PageStack::pageNames() const
{
    QStringList names;
    for (const Entry &entry : m_pages)
        names << entry.name;
    return names;
}

void PageStack::handleBack()
{
    if (auto *handler = dynamic_cast<SystemBackHandler *>(top())) {
        if (handler->handleSystemBack())
            return;
    }
    pop();
}

PageStack *PageStack::of(const QWidget *widget)
{
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<PageStack *>(w))
            return stack;
    }
    return nullptr;
}

void PageStack::keyPressEvent(QKeyEvent *event)
{
    if (back_action::isBackEvent(event)) {
        handleBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
