#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class FormPage;

namespace vantro_test {

class AppFixture;

// Runs the event loop (deferred deletions included) until the condition
// holds; false when it still fails after the limit. Tests wait for the event
// they expect this way, never for a fixed time.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

// Waits until the loads that screens started have ended (the dashboard's
// figures, every request on the wire), so that the state holders they read
// can be taken down. False after the limit.
bool waitForLoadsToEnd(int timeoutMs = 10000);

// The form page on top of the page stack, or null.
FormPage *topForm(AppFixture &f);

// The widget of that name on the page on top: several pages may hold fields
// of the same name. A scaled form column lives in a scene of its own.
QList<QWidget *> topRoots(AppFixture &f);
template<typename T = QWidget>
T *onTop(AppFixture &f, const QString &name)
{
    for (QWidget *root : topRoots(f)) {
        if (T *w = root->findChild<T *>(name))
            return w;
    }
    return nullptr;
}

// Types into the line edit of that name on the top page, as a person would.
void type(AppFixture &f, const QString &field, const QString &text);
// Clicks the enabled button of that name on the top page.
void click(AppFixture &f, const QString &button);

// Runs the widget's accessible action (QAccessibleActionInterface's names:
// press, toggle, ...) as a screen reader does; false when the widget has no
// such action.
bool accessibleAction(QWidget *widget, const QString &action);

} // namespace vantro_test
