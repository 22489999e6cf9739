#include "ui_actions.h"

#include "app_fixture.h"

#include "app/page_stack.h"
#include "helper/khttp.h"
#include "views/components/dashboard_kit.h"
#include "views/components/form_block.h"
#include "views/components/form_page.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QNetworkReply>
#include <QTest>

namespace vantro_test {

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

FormPage *topForm(AppFixture &f)
{
    return qobject_cast<FormPage *>(f.pages().top());
}

QList<QWidget *> topRoots(AppFixture &f)
{
    QList<QWidget *> roots;
    if (QWidget *top = f.pages().top())
        roots << top;
    if (FormPage *form = topForm(f); form && form->formBlock()->content())
        roots << form->formBlock()->content();
    return roots;
}

void type(AppFixture &f, const QString &field, const QString &text)
{
    QLineEdit *edit = onTop<QLineEdit>(f, field);
    QVERIFY2(edit, qPrintable(field));
    edit->setFocus();
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

void click(AppFixture &f, const QString &button)
{
    auto *b = onTop<QAbstractButton>(f, button);
    QVERIFY2(b && b->isEnabled(), qPrintable(button));
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace vantro_test

bool vantro_test::waitForLoadsToEnd(int timeoutMs)
{
    return waitUntil(
        [] {
            return dashboard_kit::pendingLoads() == 0 &&
                   KHTTP::network().findChildren<QNetworkReply *>().isEmpty();
        },
        timeoutMs);
}

bool vantro_test::accessibleAction(QWidget *widget, const QString &action)
{
    QAccessibleInterface *iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    return true;
}
