#include "app/page_stack.h"

#include "app/back_action.h"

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
    m_pages.append({name, widget});
    releaseFocus(this);
    m_layout->addWidget(widget);
    m_layout->setCurrentWidget(widget);
    emit topChanged(widget);
    return widget;
}

bool PageStack::pop()
{
    if (m_pages.size() <= 1)
        return false;
    releaseFocus(this);
    discard(m_pages.takeLast().widget);
    QWidget *current = top();
    if (current)
        m_layout->setCurrentWidget(current);
    emit topChanged(current);
    return true;
}

void PageStack::releaseFocus(QWidget *leaving)
{
    QWidget *focus = leaving ? leaving->window()->focusWidget() : nullptr;
    if (focus && (focus == leaving || leaving->isAncestorOf(focus)))
        focus->clearFocus();
}

QWidget *PageStack::removeAllAndPushNamed(const QString &name, const QVariantMap &args)
{
    releaseFocus(this);
    while (!m_pages.isEmpty())
        discard(m_pages.takeLast().widget);
    return pushNamed(name, args);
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
