#include "accessibility_check.h"
#include "app_fixture.h"
#include "await.h"
#include "service_double.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/page_stack.h"
#include "app/start_screen.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/delay.h"
#include "helper/khttp.h"
#include "views/components/form_field.h"
#include "views/components/form_page.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/loading_dialog.h"
#include "widget/truthy_snackbar.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>

using namespace vantro_test;
using State = Home::State;

namespace {
const QString kStoreID = QStringLiteral("s-1");
const QString kOwnerEmail = QStringLiteral("owner@shop.test");
const QString kOwnerPassword = QStringLiteral("owner pw");

bool alertSeen(const QList<SeenEvent> &events, const QString &text)
{
    for (const SeenEvent &e : events) {
        if (e.type == QAccessible::Alert && e.name.contains(text))
            return true;
    }
    return false;
}

// Presses a key on whatever has the keyboard focus, as a person would.
void press(Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the keyboard focus");
    QTest::keyClick(target, key);
}

QString focusedName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// Opens a form from the entry screen by keyboard: Tab to the button, Space.
FormPage *openByKeyboard(AppFixture &f, const QString &button)
{
    if (!f.waitForState(State::Entry))
        return nullptr;
    auto *b = f.find<QPushButton>(button);
    if (!b)
        return nullptr;
    f.window().activateWindow();
    for (int i = 0; i < 20 && QApplication::focusWidget() != b; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f.window(),
                        Qt::Key_Tab);
    if (QApplication::focusWidget() != b)
        return nullptr;
    QTest::keyClick(b, Qt::Key_Space);
    waitUntil([&] { return topForm(f) != nullptr; });
    return topForm(f);
}

// Types into each field in turn, moving on with Tab, and checks that Tab
// follows the reading order; the last field keeps the focus.
void typeInOrder(AppFixture &f, const QList<QPair<QString, QString>> &fields)
{
    auto *first = onTop<QLineEdit>(f, fields.first().first);
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    QVERIFY(waitUntil([&] { return QApplication::focusWidget() == first; }));
    for (int i = 0; i < fields.size(); ++i) {
        QCOMPARE(focusedName(), fields.at(i).first);
        QTest::keyClicks(QApplication::focusWidget(), fields.at(i).second);
        if (i + 1 < fields.size())
            press(Qt::Key_Tab);
    }
}
} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

private slots:
    void init()
    {
        resetData();
        truthy_snackbar::clearMessages();
        m_service = new ServiceDouble(this);
        m_service->install();
        KHTTP::setTimeoutMs(5000);
        takeAccessibilityEvents();
    }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    // A refused sign-in is heard, then the right password signs in: by
    // keyboard alone, from the entry screen on.
    void signInByKeyboard()
    {
        m_service->records["stores"][kStoreID] = {{"storeID", kStoreID},
                                                  {"storeName", "Corner Shop"},
                                                  {"owner", "Ada Owner"},
                                                  {"email", kOwnerEmail},
                                                  {"password", kOwnerPassword}};
        AppFixture f;
        QPointer<FormPage> form = openByKeyboard(f, "loginStoreOwnerButton");
        QVERIFY(form);
        QVERIFY(unnamedControls().isEmpty());
        typeInOrder(f, {{"emailField", kOwnerEmail}, {"passwordField", "wrong"}});
        // Enter submits from any field, the first one included.
        auto *email = onTop<QLineEdit>(f, "emailField");
        email->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return QApplication::focusWidget() == email; }));
        press(Qt::Key_Return);
        QVERIFY(waitUntil([] { return announced("Email/Password incorrect"); }));
        QVERIFY(alertSeen(takeAccessibilityEvents(), "Email/Password incorrect"));

        auto *password = onTop<QLineEdit>(f, "passwordField");
        password->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return QApplication::focusWidget() == password; }));
        password->selectAll();
        QTest::keyClicks(password, kOwnerPassword);
        press(Qt::Key_Return);
        QVERIFY(f.waitForState(State::Shell));
        QCOMPARE(f.providers().storeProvider().store->storeID.value_or(""), kStoreID);
    }

    // The registration form, typed and submitted from its last field, saves
    // the store, and the saved message is in the tree while it shows.
    void registrationByKeyboard()
    {
        delay::ScopedMode manualDelays(delay::Mode::Manual);
        AppFixture f;
        QPointer<FormPage> form = openByKeyboard(f, "createStoreButton");
        QVERIFY(form);
        typeInOrder(f, {{"storeNameField", "Corner Shop"},
                        {"fullNameField", "Ada Owner"},
                        {"emailField", "ada@shop.test"},
                        {"passwordField", "secret pw"},
                        {"confirmPasswordField", "secret pw"}});
        press(Qt::Key_Return);
        // Release the pause before the request, not the close after it.
        QVERIFY(waitUntil([&] {
            if (!truthy_snackbar::lastMessages().isEmpty())
                return true;
            if (form && form->isBusy())
                delay::firePending();
            return false;
        }));
        QCOMPARE(truthy_snackbar::lastMessages().last().text, QString("Registration successful"));
        QVERIFY(announced("Registration successful"));
        QVERIFY(alertSeen(takeAccessibilityEvents(), "Registration successful"));
        QCOMPARE(m_service->requestsTo("create_store").size(), 1);
    }

    // A progress dialog is a status element with its text; a question is an
    // alert, and Escape answers it "no".
    void dialogsAreAnnounced()
    {
        AppFixture f;
        QVERIFY(f.waitForState(State::Entry));
        const ThemeProvider &theme = f.providers().themeProvider();
        {
            auto busy = loading_dialog::showMDialog(&f.window(), theme, "Saving the sale...");
            QVERIFY(waitUntil([] { return announced("Saving the sale..."); }));
            QVERIFY(unnamedControls().isEmpty());
        }
        QVERIFY(waitUntil([] { return !announced("Saving the sale..."); }));

        auto answer = ConfirmDeleteDialog::ask(&f.window(), theme, "Delete Cola?");
        ConfirmDeleteDialog *dialog = nullptr;
        QVERIFY(waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<ConfirmDeleteDialog *>(w); d && d->isVisible())
                    dialog = d;
            }
            return dialog != nullptr;
        }));
        QVERIFY(announced("Delete Cola?"));
        QVERIFY(alertSeen(takeAccessibilityEvents(), "Delete Cola?"));
        QVERIFY(unnamedControls().isEmpty());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(await(std::move(answer)), false);
    }

    // At window widths that scale the pages into a scene, the tree still
    // reaches the page's controls.
    void scaledPagesReachable()
    {
        AppFixture f(QSize(1000, 700));
        QVERIFY(f.waitForState(State::Entry));
        bool found = false;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != &f.window())
                continue;
            // Walk down from the window only: the scene's widgets must hang
            // under the scaling view.
            std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *i,
                                                                        int depth) {
                if (!i || depth > 60)
                    return;
                if (i->object() && i->object()->objectName() == "loginStoreOwnerButton")
                    found = true;
                for (int c = 0; c < i->childCount(); ++c)
                    walk(i->child(c), depth + 1);
            };
            walk(QAccessible::queryAccessibleInterface(top), 0);
        }
        QVERIFY(found);
        QVERIFY(unnamedControls().isEmpty());
    }
};

VANTRO_TEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
