/*
 * Drives the sign-in, store registration and password recovery pages through an AppFixture and a
 * ServiceDouble, then checks what each page shows, sends, stores and logs. Before every slot,
 * init() resets the data, clears snackbar messages, installs a fresh ServiceDouble and points
 * url_launcher at a recorder; cleanup() undoes the opener and deletes the service. A test seeds
 * the service's records or the local database, optionally clears the service URL to work offline,
 * and only then builds the AppFixture. It opens a form from the entry screen, types, clicks and
 * waits with waitIdle or waitUntil. Helpers in the anonymous namespace read snackbar texts, field
 * errors and the page stack, capture log lines and drop tables.
 */
#include "app_fixture.h"
#include "await.h"
#include "employee_fixture.h"
#include "service_double.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/page_stack.h"
#include "app/start_screen.h"
#include "controllers/employee_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/email_pattern.h"
#include "helper/khttp.h"
#include "helper/passwords.h"
#include "helper/settings.h"
#include "helper/url_launcher.h"
#include "models/employee_model.h"
#include "models/login_model.h"
#include "models/store_model.h"
#include "views/components/form_block.h"
#include "views/components/form_page.h"
#include "views/components/screen.h"
#include "views/login/screen/entry.h"
#include "views/login/screen/login_form.h"
#include "views/register/screen/store_registration_form.h"
#include "widget/truthy_snackbar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QToolButton>

#include <functional>

using namespace vantro_test;
using State = Home::State;

namespace {

// Identifiers and credentials shared by the seeding helpers and the assertions, so the service
// records, local rows and typed values always agree.
const QString kStoreID = QStringLiteral("s-1");
const QString kOwnerEmail = QStringLiteral("owner@shop.test");
// The trailing blank belongs to the password. The "online, wrong password" row types it without
// the blank and must fail, which shows that passwords are sent and compared as typed, not trimmed.
const QString kOwnerPassword = QStringLiteral("owner pw ");
const QString kEmployeeID = QStringLiteral("e-1");
const QString kEmployeeEmail = QStringLiteral("ann@shop.test");
const QString kEmployeePassword = QStringLiteral("emp-pw");

// Returns the text of each message held by truthy_snackbar::lastMessages(), in its order. init()
// clears them before each slot, so an empty list means the test's actions showed no message.
QStringList messageTexts()
{
    QStringList texts;
    for (const auto &m : truthy_snackbar::lastMessages())
        texts << m.text;
    return texts;
}

// Searches the top form's fields for the one whose edit has this object name and returns its error
// text. An unknown name returns a marker instead of an empty string, so a comparison with an
// expected empty message fails rather than passing silently.
QString errorOf(AppFixture &f, const QString &field)
{
    for (FormField *candidate : topForm(f)->fields()) {
        if (candidate->edit()->objectName() == field)
            return candidate->errorText();
    }
    return QStringLiteral("<no field %1>").arg(field);
}

// Waits until the form on top has handled its submission. Under manual
// delays it releases the pause before the request; a delay started once the
// answer is in (the close after a success) stays pending for the test.
bool waitIdle(QPointer<FormPage> form)
{
    // The lambda reads the QPointer on every poll, so a form deleted during the wait counts as
    // idle. While the form is still busy, each poll fires any pending delays. The trailing comma
    // expression drains events only when the wait succeeded, and the result is still the wait's
    // own.
    return waitUntil([&] {
               if (!form || !form->isBusy())
                   return true;
               delay::firePending();
               return false;
           }) &&
           (drainEvents(), true);
}

// Every log line written while it exists, passed on to the test's own output.
class LogCapture
{
public:
    // Clears the shared lines first, so contains() only sees messages logged since this capture
    // started. The previous handler is kept both in the member, for restoring, and in the static
    // slot, because the static handle() has no object to read it from.
    LogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        previous() = m_previous;
        // The client's request lines are debug output, off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("vantro.*=true"));
    }
    // Clears the filter rules set in the constructor and reinstalls the handler that was active
    // before. Declared before the AppFixture in the tests, the capture is destroyed after it, so
    // it still sees the fixture's teardown output.
    ~LogCapture()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previous);
    }
    // Plain substring search over every captured line; an empty text matches as soon as any line
    // exists.
    bool contains(const QString &text) const
    {
        for (const QString &line : std::as_const(lines())) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    // Static storage, because a QtMessageHandler is a plain function pointer and cannot reach a
    // LogCapture object.
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    // Appends the message, then forwards it so the earlier handler still receives every message
    // while a capture is active.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        lines() << message;
        if (previous())
            previous()(type, context, message);
    }
    // The handler to reinstall on destruction.
    QtMessageHandler m_previous = nullptr;
};

// Names of the pages on the stack, bottom first; the tests expect the entry screen as "/" followed
// by every pushed page.
QStringList pageNames(AppFixture &f)
{
    return f.pages().pageNames();
}

// Awaits a trivial query through DBHelper first, so DBHelper has served a query before the DROP
// runs directly on DBHelper::database(). The DROP's result is not checked, and the table name is
// joined into the statement as given.
void dropTable(const QString &table)
{
    await(DBHelper::rawQuery(QStringLiteral("SELECT 1")));
    QSqlQuery(DBHelper::database()).exec("DROP TABLE " + table);
}

} // namespace

// Each slot gets a new ServiceDouble, an empty list of opened URLs and an opener that succeeds,
// all set up in init().
class TestEntryForms : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    // Every URL handed to the opener, in the order the links were clicked.
    QList<QUrl> m_opened;
    // What the recording opener returns. registrationLinks sets it to false to check how a failed
    // launch is handled.
    bool m_openerWorks = true;

    // An empty service URL makes the app work against its local database. Tests call this before
    // constructing the AppFixture.
    void goOffline() { qputenv("VANTRO_SERVICE_URL", ""); }

    // Seeds the service's "stores" collection with the owner's store, keyed by kStoreID. The
    // password is stored as plain text, which lets recovery() later compare it directly with the
    // new password.
    void serviceStore()
    {
        m_service->records["stores"][kStoreID] = {{"storeID", kStoreID},
                                                  {"storeName", "Corner Shop"},
                                                  {"owner", "Ada Owner"},
                                                  {"email", kOwnerEmail},
                                                  {"password", kOwnerPassword}};
    }
    // Writes the same store into the local database and waits until the write finishes, so offline
    // sign-in has a row to match.
    void localStore()
    {
        StoreSchema s;
        s.storeID = kStoreID;
        s.storeName = "Corner Shop";
        s.owner = "Ada Owner";
        s.email = kOwnerEmail;
        s.password = kOwnerPassword;
        await(StoreModel::refreshStoreDB(s));
    }
    // The employee record shared by the service seeding and localEmployee, linked to kStoreID.
    QVariantMap employee() const
    {
        return {{"employeeID", kEmployeeID},     {"storeID", kStoreID},
                {"employee", "Ann Clerk"},       {"email", kEmployeeEmail},
                {"password", kEmployeePassword}, {"productPerm", 1}};
    }
    // Stores the employee from employee() in the local database so offline employee sign-in can
    // find it.
    void localEmployee() { vantro_test::storeEmployees({EmployeeSchema::fromMap(employee())}); }

    // Opens the entry screen's choice and gives the form page it opened.
    FormPage *openFromEntry(AppFixture &f, const char *button)
    {
        // Each failure returns nullptr, so the caller's QVERIFY(form) stops the test.
        if (!f.waitForState(State::Entry))
            return nullptr;
        auto *b = f.find<QPushButton>(button);
        if (!b)
            return nullptr;
        QTest::mouseClick(b, Qt::LeftButton);
        // The click is handled synchronously, so the new page is already on top when topForm()
        // reads it.
        return topForm(f);
    }

private slots:
    // Runs before every slot. The time-out goes back to 5000 ms because closedWhileRunning lowers
    // it to 300 ms.
    void init()
    {
        resetData();
        truthy_snackbar::clearMessages();
        // Parented to the test object but deleted in cleanup(), so each slot starts with empty
        // records and no requests.
        m_service = new ServiceDouble(this);
        m_service->install();
        KHTTP::setTimeoutMs(5000);
        m_opened.clear();
        m_openerWorks = true;
        // The opener records each URL and reports success or failure according to m_openerWorks at
        // the time of the click.
        url_launcher::setOpener([this](const QUrl &url) {
            m_opened << url;
            return m_openerWorks;
        });
    }
    void cleanup()
    {
        // The empty opener drops the lambda that captures this before the next slot installs its
        // own.
        url_launcher::setOpener({});
        delete m_service;
        m_service = nullptr;
    }

    // Rows accepted include quoted local parts and bracketed IPv4 literals. Rows rejected include
    // any surrounding or embedded blank, a top label shorter than two letters or one containing
    // digits, and a plain store name.
    void emailPattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ann@shop.test" << true;
        QTest::newRow("dotted local part, subdomain") << "ann.b.c@mail.shop.co" << true;
        QTest::newRow("plus and hyphen") << "ann+pos@my-shop.com" << true;
        QTest::newRow("upper case") << "ANN@SHOP.TEST" << true;
        QTest::newRow("quoted local part") << "\"ann clerk\"@shop.test" << true;
        QTest::newRow("bracketed address") << "ann@[192.168.0.1]" << true;
        QTest::newRow("no full stop after @") << "ann@shop" << false;
        QTest::newRow("one-letter top label") << "ann@shop.t" << false;
        QTest::newRow("digits in top label") << "ann@shop.c0m" << false;
        // Rejected here, yet the sign-in form accepts it (see validationMessages). That form trims
        // the address before matching, while the recovery form does not.
        QTest::newRow("blank around") << " ann@shop.test" << false;
        QTest::newRow("blank inside") << "ann clerk@shop.test" << false;
        QTest::newRow("two full stops") << "ann..b@shop.test" << false;
        QTest::newRow("leading full stop") << ".ann@shop.test" << false;
        QTest::newRow("two @") << "ann@b@shop.test" << false;
        QTest::newRow("no local part") << "@shop.test" << false;
        QTest::newRow("comma") << "ann,b@shop.test" << false;
        QTest::newRow("quoted with line break") << "\"ann\nb\"@shop.test" << false;
        QTest::newRow("five numbers in brackets") << "ann@[1.2.3.4.5]" << false;
        // A bracketed group above three digits, such as 1000, fails, as does a fifth group.
        QTest::newRow("four-digit group") << "ann@[1.2.3.1000]" << false;
        QTest::newRow("underscore in domain") << "ann@my_shop.test" << false;
        QTest::newRow("trailing line break") << "ann@shop.test\n" << false;
        QTest::newRow("store name") << "Corner Shop" << false;
        QTest::newRow("empty") << "" << false;
    }
    void emailPattern()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // email_pattern::matches alone decides each row, with no trimming applied.
        QCOMPARE(email_pattern::matches(text), valid);
    }

    // Each row fills one page and presses its submit button: the messages
    // show under the fields, nothing is sent and the form does not go busy.
    void validationMessages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVariantMap>("typed");
        QTest::addColumn<QVariantMap>("expected"); // fields not named show no message
        const QString login = "login_form";
        const QString reg = "store_registration_form";
        const QString forgot = "forgot_password_form";
        const QString reset = "reset_password_form";
        const QVariantMap goodReg{{"storeNameField", "Corner Shop"},
                                  {"fullNameField", "Ada Owner"},
                                  {"emailField", "ada@shop.test"}};
        // Copies the map and inserts the extra entries over it, so keys in more replace those in
        // goodReg; for example, adding two password fields gives five typed fields.
        const auto with = [](QVariantMap map, const QVariantMap &more) {
            map.insert(more);
            return map;
        };

        QTest::newRow("sign-in, empty") << login << QVariantMap()
                                        << QVariantMap{{"emailField", "Enter valid email address"},
                                                       {"passwordField", "Enter password"}};
        // The surrounding blanks are trimmed before the pattern check, so only the missing
        // password is reported.
        QTest::newRow("sign-in, blanks around the address pass")
            << login << QVariantMap{{"emailField", "  ann@shop.test  "}}
            << QVariantMap{{"passwordField", "Enter password"}};
        QTest::newRow("sign-in, no full stop in the domain")
            << login << QVariantMap{{"emailField", "ann@shop"}, {"passwordField", "x"}}
            << QVariantMap{{"emailField", "Enter valid email address"}};
        // A single blank counts as a password: the emptiness check does not trim. Only the address
        // "ann@" is rejected.
        QTest::newRow("sign-in, a blank is a password")
            << login << QVariantMap{{"emailField", "ann@"}, {"passwordField", " "}}
            << QVariantMap{{"emailField", "Enter valid email address"}};

        QTest::newRow("registration, empty")
            << reg << QVariantMap()
            << QVariantMap{{"storeNameField", "Enter store name"},
                           {"fullNameField", "Enter your full name"},
                           {"emailField", "Enter valid email address"},
                           {"passwordField", "Enter password"},
                           {"confirmPasswordField", "Enter password"}};
        // Blank names pass because the name checks do not trim. The passwords are compared
        // exactly: "abcdefgh" against "abcdefgX" differs only in the last character and gives the
        // mismatch message.
        QTest::newRow("registration, blank names pass; last character differs")
            << reg
            << QVariantMap{{"storeNameField", "   "},
                           {"fullNameField", " "},
                           {"emailField", " ada@shop.test "},
                           {"passwordField", "abcdefgh"},
                           {"confirmPasswordField", "abcdefgX"}}
            << QVariantMap{{"confirmPasswordField", "Password does not match"}};
        // Seven matching characters fail the minimum of eight on both fields, so the confirmation
        // runs the length rule too.
        QTest::newRow("registration, matching seven characters")
            << reg
            << with(goodReg, {{"passwordField", "abcdefg"}, {"confirmPasswordField", "abcdefg"}})
            << QVariantMap{{"passwordField", "Password must not be less than 8 characters"},
                           {"confirmPasswordField", "Password must not be less than 8 characters"}};
        QTest::newRow("registration, empty confirmation")
            << reg << with(goodReg, {{"passwordField", "abcdefgh"}})
            << QVariantMap{{"confirmPasswordField", "Enter password"}};
        // "abc" against "abd": the password gets the length message, but the confirmation reports
        // the mismatch. For the confirmation the order is therefore empty, then mismatch, then
        // length.
        QTest::newRow("registration, short password, other confirmation")
            << reg << with(goodReg, {{"passwordField", "abc"}, {"confirmPasswordField", "abd"}})
            << QVariantMap{{"passwordField", "Password must not be less than 8 characters"},
                           {"confirmPasswordField", "Password does not match"}};

        // Unlike the sign-in form, the recovery form rejects blanks around the address. The next
        // rows show that trailing blanks and a plain store name fail too, despite the message's
        // wording.
        QTest::newRow("recovery, blank before the address")
            << forgot << QVariantMap{{"emailField", " ann@shop.test"}}
            << QVariantMap{{"emailField", "Enter valid email address/store name"}};
        QTest::newRow("recovery, blank after the address")
            << forgot << QVariantMap{{"emailField", "ann@shop.test "}}
            << QVariantMap{{"emailField", "Enter valid email address/store name"}};
        QTest::newRow("recovery, store name")
            << forgot << QVariantMap{{"emailField", "Corner Shop"}}
            << QVariantMap{{"emailField", "Enter valid email address/store name"}};

        // The confirmation shows nothing here: both password fields are empty and therefore equal,
        // and only the first field gets the length message.
        QTest::newRow("reset, empty") << reset << QVariantMap()
                                      << QVariantMap{{"resetCodeField", "Enter valid reset code"},
                                                     {"passwordField", "Password is too short"}};
        // A five-character code fails; six characters pass in the following rows. A
        // seven-character password is "too short", and its matching confirmation gets no message.
        QTest::newRow("reset, five characters, seven characters")
            << reset
            << QVariantMap{{"resetCodeField", "12345"},
                           {"passwordField", "1234567"},
                           {"confirmPasswordField", "1234567"}}
            << QVariantMap{{"resetCodeField", "Enter valid reset code"},
                           {"passwordField", "Password is too short"}};
        // The code may contain letters. The confirmation's trailing blank makes it unequal, so
        // passwords are never trimmed before comparing.
        QTest::newRow("reset, letters pass; trailing blank in the confirmation")
            << reset
            << QVariantMap{{"resetCodeField", "AB12CD"},
                           {"passwordField", "12345678"},
                           {"confirmPasswordField", "12345678 "}}
            << QVariantMap{{"confirmPasswordField", "Password does not match"}};
        QTest::newRow("reset, one character differs")
            << reset
            << QVariantMap{{"resetCodeField", "123456"},
                           {"passwordField", "12345678"},
                           {"confirmPasswordField", "12345679"}}
            << QVariantMap{{"confirmPasswordField", "Password does not match"}};
    }
    // Pushes the page straight onto the stack with type "store". This selects owner mode on the
    // sign-in page, and the other pages receive the same argument.
    void validationMessages()
    {
        QFETCH(QString, page);
        QFETCH(QVariantMap, typed);
        QFETCH(QVariantMap, expected);
        AppFixture f;
        QVERIFY(f.waitForState(State::Entry));
        auto *form = qobject_cast<FormPage *>(f.pages().pushNamed(page, {{"type", "store"}}));
        QVERIFY(form);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            type(f, it.key(), it.value().toString());
        // The caption is kept so the test can check it was never switched to a busy text.
        const QString caption = form->submitButton()->text();

        // Nothing shows before the button is pressed.
        for (FormField *field : form->fields())
            QCOMPARE(errorOf(f, field->edit()->objectName()), QString());
        // Validation runs on the press itself, so the messages are already set when the click
        // returns.
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        for (FormField *field : form->fields()) {
            const QString name = field->edit()->objectName();
            QCOMPARE(errorOf(f, name), expected.value(name).toString());
        }
        QVERIFY(!form->isBusy());
        QVERIFY(form->submitButton()->isEnabled());
        QCOMPARE(form->submitButton()->text(), caption);

        // Typing does not validate again: the messages stay until the next press.
        for (FormField *field : form->fields())
            QTest::keyClicks(field->edit(), "z");
        for (FormField *field : form->fields()) {
            const QString name = field->edit()->objectName();
            QCOMPARE(errorOf(f, name), expected.value(name).toString());
        }
        // Nothing was started, so nothing can be sent later.
        QCOMPARE(Screen::runningRequests(), 0);
        QVERIFY(m_service->requests.isEmpty());
        // The stack still holds only the entry screen and the pushed page.
        QCOMPARE(pageNames(f), QStringList({"/", page}));
    }

    // Only the exact value "store" selects owner mode. "Store" differs in case and, like a missing
    // key, gives employee mode.
    void modeFromArgument_data()
    {
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("heading");
        QTest::newRow("store") << QVariantMap{{"type", "store"}} << "Login as Owner";
        QTest::newRow("employee") << QVariantMap{{"type", "employee"}} << "Login as Employee";
        QTest::newRow("other value") << QVariantMap{{"type", "Store"}} << "Login as Employee";
        QTest::newRow("no key") << QVariantMap() << "Login as Employee";
    }
    void modeFromArgument()
    {
        QFETCH(QVariantMap, args);
        QFETCH(QString, heading);
        AppFixture f;
        auto *form = qobject_cast<LoginForm *>(f.pages().pushNamed("login_form", args));
        QVERIFY(form);
        QCOMPARE(form->heading(), heading);
        QCOMPARE(form->isOwnerMode(), heading.endsWith("Owner"));
        // Only one of the two heading labels needs to exist; whichever is present must carry the
        // heading text.
        for (const char *name : {"formHeading", "pageHeading"}) {
            if (auto *label = form->findChild<QLabel *>(name))
                QCOMPARE(label->text(), heading);
        }
        // FormPage::headingInBlock() decides which label holds the heading, and that one must
        // exist.
        QVERIFY(
            form->findChild<QLabel *>(FormPage::headingInBlock() ? "formHeading" : "pageHeading"));
        // The caption and the recovery link are the same in both modes.
        QCOMPARE(form->submitButton()->text(), QString("Login"));
        QVERIFY(form->findChild<QPushButton *>("forgotPasswordLink"));
    }

    void themeChangeRecolours()
    {
        AppFixture f;
        QVERIFY(f.waitForState(State::Entry));
        FormPage *form = openFromEntry(f, "loginStoreOwnerButton");
        QVERIFY(form);
        // Samples the pixel 4 px in from the window's right edge and 4 px down from the top, which
        // lies on the page background rather than on the form.
        const auto pageColour = [&] {
            return QColor(f.window().grab().toImage().pixel(f.window().width() - 4, 4));
        };
        // QTRY_COMPARE polls until the repaint after each mode change shows the new colour.
        QTRY_COMPARE(pageColour(), QColor(Qt::white));
        f.providers().themeProvider().setMode(true);
        QTRY_COMPARE(pageColour(), QColor(Qt::black));
        f.providers().themeProvider().setMode(false);
        QTRY_COMPARE(pageColour(), QColor(Qt::white));
    }

    // The online wrong password is kOwnerPassword without its trailing blank, so it fails only
    // because the comparison is exact.
    void ownerSignIn_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("online") << true << kOwnerPassword << true;
        QTest::newRow("offline, local row") << false << kOwnerPassword << true;
        QTest::newRow("online, wrong password") << true << "owner pw" << false;
        QTest::newRow("offline, wrong password") << false << "wrong-pw" << false;
    }
    void ownerSignIn()
    {
        QFETCH(bool, online);
        QFETCH(QString, typedPassword);
        QFETCH(bool, signedIn);
        // The service always holds the store and the employee. Offline rows also get local copies
        // and clear the service URL, all before the AppFixture exists.
        serviceStore();
        m_service->records["employees"][kEmployeeID] = employee();
        if (!online) {
            localStore();
            localEmployee();
            goOffline();
        }
        // Created before the fixture, so the client's request lines are captured from the start.
        LogCapture log;
        AppFixture f;
        QPointer<FormPage> form = openFromEntry(f, "loginStoreOwnerButton");
        QVERIFY(form);
        QCOMPARE(form->heading(), QString("Login as Owner"));
        QPointer<QLineEdit> password = onTop<QLineEdit>(f, "passwordField");
        // Leading and trailing blanks are typed on purpose: the request must carry the trimmed
        // address.
        type(f, "emailField", "  " + kOwnerEmail + " ");
        type(f, "passwordField", typedPassword);
        click(f, "loginButton");

        // Right after the click the page is busy: its caption changes, the submit button and the
        // recovery link are disabled, and Back stays usable.
        QVERIFY(form->isBusy());
        QCOMPARE(form->submitButton()->text(), QString("Verifying..."));
        QVERIFY(!form->submitButton()->isEnabled());
        QVERIFY(!onTop<QPushButton>(f, "forgotPasswordLink")->isEnabled());
        QVERIFY(onTop<QToolButton>(f, "backButton")->isEnabled());
        QVERIFY(waitIdle(form));

        if (online) {
            // Checks first that the capture really receives the client's output, so the password
            // check below means something.
            QVERIFY(log.contains("login_store")); // the capture sees the client's log
            const auto sent = m_service->requestsTo("login_store");
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first().form.value("email").toString(), kOwnerEmail);      // trimmed
            QCOMPARE(sent.first().form.value("password").toString(), typedPassword); // as typed
        }
        // The trimmed text is a substring of the typed one, so this also catches a logged copy
        // that lost its trailing blank.
        QVERIFY(!log.contains(typedPassword.trimmed()));
        // On failure, both fields keep exactly what was typed, blanks included, the page stays
        // open and no store is set.
        if (!signedIn) {
            QCOMPARE(messageTexts(), QStringList({"Email/Password incorrect"}));
            QVERIFY(!truthy_snackbar::lastMessages().last().ok);
            QCOMPARE(pageNames(f), QStringList({"/", "login_form"}));
            QCOMPARE(onTop<QLineEdit>(f, "emailField")->text(), "  " + kOwnerEmail + " ");
            QCOMPARE(password->text(), typedPassword);
            QCOMPARE(form->submitButton()->text(), QString("Login"));
            QVERIFY(form->submitButton()->isEnabled());
            QVERIFY(onTop<QPushButton>(f, "forgotPasswordLink")->isEnabled());
            QVERIFY(!f.providers().storeProvider().store);
            QCOMPARE(f.home()->state(), State::Entry);
            return;
        }
        // The page closed, the shell shows the dashboard, nothing was said.
        QCOMPARE(pageNames(f), QStringList({"/"}));
        QVERIFY(f.waitForState(State::Shell));
        QCOMPARE(messageTexts(), QStringList());
        QCOMPARE(f.providers().storeProvider().store->storeID.value_or(""), kStoreID);
        QCOMPARE(settings::value("type"), QString("store"));
        // The QPointer is null when the closed page was deleted; otherwise the field must have
        // been cleared.
        QVERIFY(!password || password->text().isEmpty());
        // The store's employees are loaded behind the closing page.
        QVERIFY(waitUntil([&] { return !f.providers().employeeProvider().sellers.isEmpty(); }));
        QCOMPARE(*f.providers().employeeProvider().sellers.first()->employeeID, kEmployeeID);
    }

    void employeeSignIn_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("typedEmail");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("signedIn");
        // Online, a leading blank and a different letter case in the address still sign the
        // employee in.
        QTest::newRow("online") << true << " Ann@Shop.test" << kEmployeePassword << true;
        QTest::newRow("offline, local rows")
            << false << kEmployeeEmail << kEmployeePassword << true;
        QTest::newRow("online, wrong password") << true << kEmployeeEmail << "emp-pw!" << false;
        // Offline, an address with no local row fails with the same message as a wrong password.
        QTest::newRow("offline, unknown address")
            << false << "bob@shop.test" << kEmployeePassword << false;
    }
    void employeeSignIn()
    {
        QFETCH(bool, online);
        QFETCH(QString, typedEmail);
        QFETCH(QString, typedPassword);
        QFETCH(bool, signedIn);
        serviceStore();
        m_service->records["employees"][kEmployeeID] = employee();
        if (!online) {
            localStore();
            localEmployee();
            goOffline();
        }
        AppFixture f;
        QPointer<FormPage> form = openFromEntry(f, "loginEmployeeButton");
        QVERIFY(form);
        QCOMPARE(form->heading(), QString("Login as Employee"));
        QPointer<QLineEdit> password = onTop<QLineEdit>(f, "passwordField");
        type(f, "emailField", typedEmail);
        type(f, "passwordField", typedPassword);
        click(f, "loginButton");
        QCOMPARE(form->submitButton()->text(), QString("Verifying..."));
        QVERIFY(waitIdle(form));

        // The employee form shows "This account does not exist" for both failing rows.
        if (!signedIn) {
            QCOMPARE(messageTexts(), QStringList({"This account does not exist"}));
            QCOMPARE(pageNames(f), QStringList({"/", "login_form"}));
            QCOMPARE(password->text(), typedPassword);
            QVERIFY(form->submitButton()->isEnabled());
            QCOMPARE(f.home()->state(), State::Entry);
            return;
        }
        QCOMPARE(pageNames(f), QStringList({"/"}));
        QVERIFY(f.waitForState(State::Shell));
        QCOMPARE(messageTexts(), QStringList());
        // Employee sign-in saves its type and ID in the settings, and the store record carries
        // both the store and the employee IDs.
        QCOMPARE(settings::value("type"), QString("employee"));
        QCOMPARE(settings::value("id"), kEmployeeID);
        QCOMPARE(f.providers().storeProvider().store->storeID.value_or(""), kStoreID);
        QCOMPARE(f.providers().storeProvider().store->employeeID.value_or(""), kEmployeeID);
        QVERIFY(f.providers().employeeProvider().getSeller(kEmployeeID));
        QVERIFY(!password || password->text().isEmpty());
    }

    void registration_data()
    {
        // "refused" seeds another store with the same address, so the service turns the
        // registration down.
        QTest::addColumn<QString>("service"); // "online", "offline", "refused"
        QTest::addColumn<QString>("message");
        QTest::newRow("online") << "online"
                                << "Registration successful";
        QTest::newRow("offline") << "offline"
                                 << "Registration successful";
        QTest::newRow("address taken") << "refused"
                                       << "An error occurred";
    }
    void registration()
    {
        QFETCH(QString, service);
        QFETCH(QString, message);
        // The test ends the delays itself: the pause, then the close.
        delay::ScopedMode manualDelays(delay::Mode::Manual);
        if (service == "offline")
            goOffline();
        if (service == "refused")
            m_service->records["stores"]["other"] = {{"storeID", "other"},
                                                     {"email", "ada@shop.test"}};
        LogCapture log;
        AppFixture f;
        QPointer<FormPage> form = openFromEntry(f, "createStoreButton");
        QVERIFY(form);
        QCOMPARE(pageNames(f), QStringList({"/", "store_registration_form"}));
        // Every field is typed with blanks around it; the checks below show which values are
        // trimmed before they are stored.
        type(f, "storeNameField", "  Corner Shop ");
        type(f, "fullNameField", " Ada Owner");
        type(f, "emailField", " ada@shop.test ");
        type(f, "passwordField", " secret pw ");
        type(f, "confirmPasswordField", " secret pw ");
        click(f, "submitButton");
        QCOMPARE(form->submitButton()->text(), QString("Registering..."));
        QVERIFY(!form->submitButton()->isEnabled());
        // Up to the answer; the close that follows a registration waits.
        QVERIFY(waitUntil([&] {
            if (!messageTexts().isEmpty() && Screen::runningRequests() == 0)
                return true;
            delay::firePending();
            return false;
        }));

        QCOMPARE(messageTexts(), QStringList({message}));
        QCOMPARE(truthy_snackbar::lastMessages().last().ok, service != "refused");
        QVERIFY(!log.contains("secret pw"));
        // Registered, the form stays busy until it closes: no second press.
        const bool registered = service != "refused";
        QCOMPARE(form->submitButton()->text(),
                 registered ? QString("Registering...") : QString("Submit"));
        QCOMPARE(form->submitButton()->isEnabled(), !registered);
        // The record keeps no password once its request is done.
        auto *reg = qobject_cast<StoreRegistrationForm *>(form.data());
        QVERIFY(!reg->store()->password);
        const auto rows = await(DBHelper::rawQuery("SELECT * FROM stores"));
        if (service == "refused") {
            QVERIFY(rows.isEmpty());
            // A refusal leaves the typed confirmation as it was, blanks included, and writes no
            // local row.
            QCOMPARE(onTop<QLineEdit>(f, "confirmPasswordField")->text(), QString(" secret pw "));
            // No close is on its way.
            QCOMPARE(delay::pendingCount(), 0);
            QCOMPARE(pageNames(f), QStringList({"/", "store_registration_form"}));
            return;
        }
        QCOMPARE(rows.size(), 1);
        const QVariantMap row = rows.first();
        QCOMPARE(row.value("storeName").toString(), QString("Corner Shop"));
        // The store name and the address were trimmed, but the full name keeps its leading blank
        // as typed.
        QCOMPARE(row.value("owner").toString(), QString(" Ada Owner"));
        QCOMPARE(row.value("email").toString(), QString("ada@shop.test"));
        // The local row holds a value that passwords::verify matches against the untrimmed
        // password, while the service request below carries the password as typed.
        QVERIFY(passwords::verify(row.value("password").toString(), " secret pw "));
        if (service == "online") {
            const auto sent = m_service->requestsTo("create_store");
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first().form.value("password").toString(), QString(" secret pw "));
            // The service receives the same store ID as the one written to the local row.
            QCOMPARE(sent.first().form.value("storeID").toString(),
                     row.value("storeID").toString());
        } else {
            // Offline, a single insert is queued in sync_history for later sending.
            const auto queued =
                await(DBHelper::rawQuery("SELECT tableName, action FROM sync_history"));
            QCOMPARE(queued.size(), 1);
            QCOMPARE(queued.first().value("action").toString(), QString("insert"));
        }
        // A second press in the last second has no password to send.
        QCOMPARE(onTop<QLineEdit>(f, "passwordField")->text(), QString());
        // Open until the close a second later, then the entry screen again with
        // nobody signed in.
        QCOMPARE(pageNames(f), QStringList({"/", "store_registration_form"}));
        // The only pending delay is the close, and firing it closes the page and returns 1.
        QCOMPARE(delay::pendingCount(), 1);
        QCOMPARE(delay::firePending(), 1);
        QVERIFY(waitUntil([&] { return pageNames(f) == QStringList({"/"}); }));
        QCOMPARE(f.home()->state(), State::Entry);
        QVERIFY(!f.providers().storeProvider().store);
        // No saved login remains: registering does not sign the owner in.
        QVERIFY(!await(LoginModel::selectDB()));
    }

    // The website URL ends in a slash, and the links resolve to its "terms" and "privacy" paths.
    void registrationLinks()
    {
        qputenv("VANTRO_WEBSITE_URL", "https://site.test/");
        AppFixture f;
        QVERIFY(openFromEntry(f, "createStoreButton"));
        auto *terms = onTop<QPushButton>(f, "termsLink");
        // The link text ends in a blank so it reads as one line with the label text beside it.
        QCOMPARE(terms->text(), QString("Terms "));
        QCOMPARE(terms->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(onTop<QLabel>(f, "termsText")->text(), QString("By registering, you accept our "));
        click(f, "termsLink");
        click(f, "privacyLink");
        QCOMPARE(m_opened,
                 QList<QUrl>({QUrl("https://site.test/terms"), QUrl("https://site.test/privacy")}));

        // A browser that cannot be started: reported, nothing on the page.
        m_openerWorks = false;
        // ignoreMessage makes the test fail unless this exact warning is logged. The failed launch
        // is reported in the log, not on the page.
        QTest::ignoreMessage(QtWarningMsg, "Could not launch https://site.test/privacy");
        click(f, "privacyLink");
        QCOMPARE(messageTexts(), QStringList());
        QCOMPARE(pageNames(f), QStringList({"/", "store_registration_form"}));
        qunsetenv("VANTRO_WEBSITE_URL");
    }

    // The employee sign-in page gets an address first so the test can check it survives the whole
    // recovery flow.
    void recovery()
    {
        serviceStore();
        AppFixture f;
        QPointer<FormPage> login = openFromEntry(f, "loginEmployeeButton");
        QVERIFY(login);
        type(f, "emailField", "someone@shop.test");
        click(f, "forgotPasswordLink");
        QCOMPARE(pageNames(f), QStringList({"/", "login_form", "forgot_password_form"}));
        QPointer<FormPage> forgot = topForm(f);
        QCOMPARE(forgot->heading(), QString("Enter email address"));
        // The heading shows whole: on one line, in the height its text needs.
        auto *heading =
            forgot->findChild<QLabel *>(FormPage::headingInBlock() ? "formHeading" : "pageHeading");
        // The heading must be laid out before its size can be compared with what its text needs.
        QVERIFY(waitUntil([&] { return heading->isVisible() && heading->width() > 0; }));
        QVERIFY(heading->width() >= heading->fontMetrics().horizontalAdvance(heading->text()));
        QVERIFY(heading->height() >= heading->heightForWidth(heading->width()));

        // An address the service does not know.
        type(f, "emailField", "nobody@shop.test");
        click(f, "sendButton");
        QCOMPARE(forgot->submitButton()->text(), QString("Verifying..."));
        QVERIFY(waitIdle(forgot));
        QCOMPARE(messageTexts(), QStringList({"Invalid email address"}));
        QCOMPARE(pageNames(f), QStringList({"/", "login_form", "forgot_password_form"}));
        QCOMPARE(forgot->submitButton()->text(), QString("Send"));

        // The owner's address: the reset page opens above.
        onTop<QLineEdit>(f, "emailField")->clear();
        type(f, "emailField", kOwnerEmail);
        click(f, "sendButton");
        QVERIFY(waitIdle(forgot));
        QCOMPARE(pageNames(f),
                 QStringList({"/", "login_form", "forgot_password_form", "reset_password_form"}));
        QCOMPARE(topForm(f)->heading(), QString("Enter reset code"));

        // Back: the address is still there, and sending again opens a new reset page.
        click(f, "backButton");
        QCOMPARE(pageNames(f), QStringList({"/", "login_form", "forgot_password_form"}));
        QCOMPARE(onTop<QLineEdit>(f, "emailField")->text(), kOwnerEmail);
        QVERIFY(!forgot->isBusy());
        click(f, "sendButton");
        QVERIFY(waitIdle(forgot));
        QCOMPARE(pageNames(f).size(), 4);
        QPointer<FormPage> reset = topForm(f);
        // Each send creates a reset code in the service, so two sends leave two codes.
        QCOMPARE(m_service->records["resetCodes"].size(), 2);

        // A wrong code.
        type(f, "resetCodeField", "RC9999");
        type(f, "passwordField", "new secret");
        type(f, "confirmPasswordField", "new secret");
        click(f, "resetPasswordButton");
        QCOMPARE(reset->submitButton()->text(), QString("Verifying..."));
        QVERIFY(waitIdle(reset));
        QCOMPARE(messageTexts().last(), QString("Reset code incorrect"));
        QCOMPARE(pageNames(f).size(), 4);
        // After the wrong code the reset page stays open with every field kept.
        QCOMPARE(onTop<QLineEdit>(f, "passwordField")->text(), QString("new secret"));

        // The right code: back to the sign-in page as it was.
        const QString code = m_service->records["resetCodes"].lastKey();
        onTop<QLineEdit>(f, "resetCodeField")->clear();
        type(f, "resetCodeField", code);
        // Cleared so the success can be shown to produce no message at all.
        truthy_snackbar::clearMessages();
        click(f, "resetPasswordButton");
        // A correct reset pops both the reset and the recovery pages at once, leaving the sign-in
        // page.
        QVERIFY(waitUntil([&] { return pageNames(f) == QStringList({"/", "login_form"}); }));
        QCOMPARE(messageTexts(), QStringList());
        // It is the same sign-in page object as before, with its mode and its typed address
        // intact.
        QCOMPARE(f.pages().top(), login.data());
        QCOMPARE(login->heading(), QString("Login as Employee"));
        QCOMPARE(onTop<QLineEdit>(f, "emailField")->text(), QString("someone@shop.test"));
        const auto sent = m_service->requestsTo("store/password/reset").last();
        QCOMPARE(sent.form.value("password").toString(), QString("new secret"));
        QCOMPARE(sent.form.value("resetCode").toString(), code);
        // The service now holds the new password in plain text for the store.
        QCOMPARE(m_service->records["stores"][kStoreID].value("password").toString(),
                 QString("new secret"));
    }

    // Offline, even the owner's known address is rejected with "Invalid email address"; no local
    // row is consulted.
    void recoveryOffline()
    {
        goOffline();
        AppFixture f;
        QVERIFY(openFromEntry(f, "loginStoreOwnerButton"));
        click(f, "forgotPasswordLink");
        QPointer<FormPage> forgot = topForm(f);
        type(f, "emailField", kOwnerEmail);
        click(f, "sendButton");
        QVERIFY(waitIdle(forgot));
        QCOMPARE(messageTexts(), QStringList({"Invalid email address"}));
        QCOMPARE(pageNames(f), QStringList({"/", "login_form", "forgot_password_form"}));
    }

    // The user goes back while the request runs: the answer changes nothing
    // on screen. The service hangs until the client's time-out.
    void closedWhileRunning_data()
    {
        QTest::addColumn<QString>(
            "entryButton"); // empty: the recovery pages from the owner's sign-in
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVariantMap>("typed");
        QTest::addColumn<QString>("submit");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("deleted"); // gone before the answer, or closed and still there
        QTest::addColumn<State>("homeAfter");
        // Only this row has the local store to fall back on after the time-out, so it signs in,
        // ending in the Shell, and its closed page survives.
        QTest::newRow("owner sign-in, signed in from the local row")
            << "loginStoreOwnerButton"
            << "login_form"
            << QVariantMap{{"emailField", kOwnerEmail}, {"passwordField", kOwnerPassword}}
            << "loginButton"
            << "login_store" << false << State::Shell;
        // No local employee exists, so after the time-out sign-in fails, the page is deleted and
        // the entry screen stays.
        QTest::newRow("employee sign-in")
            << "loginEmployeeButton"
            << "login_form"
            << QVariantMap{{"emailField", kEmployeeEmail}, {"passwordField", "wrong"}}
            << "loginButton"
            << "login_employee" << true << State::Entry;
        QTest::newRow("registration") << "createStoreButton"
                                      << "store_registration_form"
                                      << QVariantMap{{"storeNameField", "Shop"},
                                                     {"fullNameField", "Ada"},
                                                     {"emailField", "ada@shop.test"},
                                                     {"passwordField", "12345678"},
                                                     {"confirmPasswordField", "12345678"}}
                                      << "submitButton"
                                      << "create_store" << false << State::Entry;
        // An empty entryButton tells the test to reach the recovery pages through the owner's
        // sign-in page.
        QTest::newRow("reset code request")
            << ""
            << "forgot_password_form" << QVariantMap{{"emailField", kOwnerEmail}} << "sendButton"
            << "store/password/forgot" << false << State::Entry;
        QTest::newRow("password reset") << ""
                                        << "reset_password_form"
                                        << QVariantMap{{"resetCodeField", "123456"},
                                                       {"passwordField", "12345678"},
                                                       {"confirmPasswordField", "12345678"}}
                                        << "resetPasswordButton"
                                        << "store/password/reset" << true << State::Entry;
    }
    void closedWhileRunning()
    {
        QFETCH(QString, entryButton);
        QFETCH(QString, page);
        QFETCH(QVariantMap, typed);
        QFETCH(QString, submit);
        QFETCH(QString, endpoint);
        QFETCH(bool, deleted);
        QFETCH(State, homeAfter);
        // The local store lets the owner row's fallback sign in; the other rows do not use it.
        localStore();
        // The service never answers, and the client gives up after 300 ms; init() restores 5000 ms
        // for the next slot.
        m_service->setMode(ServiceDouble::Mode::Hang);
        KHTTP::setTimeoutMs(300);
        AppFixture f;
        QVERIFY(f.waitForState(State::Entry));
        QStringList below{"/"};
        // The recovery pages are pushed directly on top of the owner's sign-in page, and "below"
        // collects every page expected to remain after Back.
        if (entryButton.isEmpty()) {
            QVERIFY(openFromEntry(f, "loginStoreOwnerButton"));
            below << "login_form";
            f.pages().pushNamed("forgot_password_form");
            if (page == "reset_password_form") {
                below << "forgot_password_form";
                f.pages().pushNamed(page);
            }
        } else {
            QVERIFY(openFromEntry(f, qPrintable(entryButton)));
        }
        QCOMPARE(pageNames(f), below + QStringList{page});
        QPointer<FormPage> form = topForm(f);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            type(f, it.key(), it.value().toString());
        click(f, submit);
        // Past the pause: the request is on its way.
        QVERIFY(waitUntil([&] { return !m_service->requestsTo(endpoint).isEmpty(); }));
        click(f, "backButton");
        QCOMPARE(pageNames(f), below);
        // For these rows the page must be destroyed before the late answer arrives.
        if (deleted)
            QVERIFY(waitUntil([&] { return !form; }));

        // The time-out and the fallback pass by.
        QVERIFY(waitUntil([] { return Screen::runningRequests() == 0; }, 10000));
        QCOMPARE(messageTexts(), QStringList());
        QCOMPARE(pageNames(f), below);
        // The home state after the fallback depends on the row: Shell for the owner's local
        // sign-in, Entry for all others.
        QVERIFY(f.waitForState(homeAfter));
        QCOMPARE(f.home()->state(), homeAfter);
        // A page that still exists after Back must stay hidden when its answer arrives.
        if (form)
            QVERIFY(form->isHidden());
    }

    // Closed during the pause: nothing is sent at all.
    void closedBeforeSending()
    {
        AppFixture f;
        QVERIFY(openFromEntry(f, "loginStoreOwnerButton"));
        type(f, "emailField", kOwnerEmail);
        type(f, "passwordField", kOwnerPassword);
        click(f, "loginButton");
        // Back is pressed straight after the click, still inside the pause, so no request ever
        // reaches the service.
        click(f, "backButton");
        QVERIFY(waitUntil([] { return Screen::runningRequests() == 0; }));
        QVERIFY(m_service->requests.isEmpty());
        QCOMPARE(messageTexts(), QStringList());
        QCOMPARE(pageNames(f), QStringList({"/"}));
    }

    // A request that fails outright (here the local table is gone) ends the
    // busy state with a message instead of leaving the button stuck.
    void failureEndsBusyState_data()
    {
        QTest::addColumn<QString>("entryButton");
        QTest::addColumn<QVariantMap>("typed");
        QTest::addColumn<QString>("submit");
        QTest::addColumn<QString>("caption");
        QTest::newRow("owner sign-in")
            << "loginStoreOwnerButton"
            << QVariantMap{{"emailField", kOwnerEmail}, {"passwordField", kOwnerPassword}}
            << "loginButton"
            << "Login";
        QTest::newRow("registration") << "createStoreButton"
                                      << QVariantMap{{"storeNameField", "Shop"},
                                                     {"fullNameField", "Ada"},
                                                     {"emailField", "ada@shop.test"},
                                                     {"passwordField", "12345678"},
                                                     {"confirmPasswordField", "12345678"}}
                                      << "submitButton"
                                      << "Submit";
    }
    void failureEndsBusyState()
    {
        QFETCH(QString, entryButton);
        QFETCH(QVariantMap, typed);
        QFETCH(QString, submit);
        QFETCH(QString, caption);
        // Offline, the submission reads or writes the local stores table.
        goOffline();
        AppFixture f;
        QPointer<FormPage> form = openFromEntry(f, qPrintable(entryButton));
        QVERIFY(form);
        // The table is dropped after the entry screen has loaded, so only the submission meets the
        // failure.
        dropTable("stores");
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            type(f, it.key(), it.value().toString());
        // The failure logs a warning, and this pattern expects one containing "failed".
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed"));
        click(f, submit);
        QVERIFY(waitIdle(form));
        QCOMPARE(messageTexts(), QStringList({"An error occurred"}));
        QVERIFY(!truthy_snackbar::lastMessages().last().ok);
        QVERIFY(form->submitButton()->isEnabled());
        QCOMPARE(form->submitButton()->text(), caption);
        // The page stays on top of the entry screen.
        QCOMPARE(pageNames(f).size(), 2);
    }

    void entryCreateButton()
    {
        // The owner button's vertical position with a working stores query, used as the reference
        // for the failing case.
        int ownerY = 0;
        {
            // A store row exists: the button shows all the same.
            localStore();
            AppFixture f;
            QVERIFY(f.waitForState(State::Entry));
            // storesLoaded() turns true once the entry screen has read the local stores.
            QVERIFY(waitUntil([&] { return f.home()->entry()->storesLoaded(); }));
            QVERIFY(f.find<QPushButton>("createStoreButton")->isVisible());
            QCOMPARE(f.find<QLabel>("alreadyHaveAccount")->text(),
                     QString("Already have an account?"));
            ownerY = f.find<QPushButton>("loginStoreOwnerButton")->mapTo(&f.window(), QPoint()).y();
        }
        {
            // The query fails: no button, and its place stays empty.
            dropTable("stores");
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("reading the local stores failed"));
            // Created after ignoreMessage; because the capture forwards every message, the
            // expected warning still reaches the earlier handler.
            LogCapture log;
            AppFixture f;
            QVERIFY(f.waitForState(State::Entry));
            // The failed query's warning: the place it leaves is settled.
            QVERIFY(waitUntil([&] { return log.contains("reading the local stores failed"); }));
            QVERIFY(f.waitIdle());
            QVERIFY(!f.home()->entry()->storesLoaded());
            auto *create = f.find<QPushButton>("createStoreButton");
            QVERIFY(!create->isVisible());
            // The owner button sits at the same height as when the create button showed, so the
            // hidden button's place is kept.
            QCOMPARE(f.find<QPushButton>("loginStoreOwnerButton")->mapTo(&f.window(), QPoint()).y(),
                     ownerY);
            // Signing in still works from there.
            QVERIFY(openFromEntry(f, "loginStoreOwnerButton"));
            QCOMPARE(pageNames(f), QStringList({"/", "login_form"}));
        }
    }

    // The width is clamped between 480 and 500, and below 480 the block keeps 480 and scales down:
    // 360 / 480 = 0.75.
    void formBlockWidth_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("wide") << 2000 << 500 << 1.0;
        QTest::newRow("maximum") << 500 << 500 << 1.0;
        QTest::newRow("between") << 490 << 490 << 1.0;
        QTest::newRow("minimum") << 480 << 480 << 1.0;
        QTest::newRow("narrow: scaled down") << 360 << 480 << 0.75;
    }
    void formBlockWidth()
    {
        QFETCH(int, available);
        QFETCH(int, width);
        QFETCH(qreal, scale);
        // A pure computation from the available width, with no widget involved.
        const LogicalSize size = FormBlock::layoutFor(available);
        QCOMPARE(size.width, width);
        QCOMPARE(size.scale, scale);
    }

    void formBlockOnPages_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("scaled");
        QTest::newRow("1280") << 1280 << false;
        QTest::newRow("600") << 600 << false;
        // At 400 px the block no longer fits its minimum width and is scaled; at 600 px it is not.
        QTest::newRow("400") << 400 << true;
    }
    void formBlockOnPages()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, scaled);
        AppFixture f(QSize(windowWidth, 800));
        QVERIFY(f.waitForState(State::Entry));
        for (const char *page : {"login_form", "store_registration_form", "forgot_password_form",
                                 "reset_password_form"}) {
            // Each page is pushed with type "store", then popped at the end of the iteration, so
            // the entry screen is always below it.
            auto *form = qobject_cast<FormPage *>(f.pages().pushNamed(page, {{"type", "store"}}));
            QVERIFY(f.waitIdle());
            FormBlock *block = form->formBlock();
            QCOMPARE(block->isScaled(), scaled);
            // The content is 480 px wide when scaled and 500 px otherwise, and the submit button
            // spans that width.
            QCOMPARE(block->content()->width(),
                     scaled ? FormBlock::kMinWidth : FormBlock::kMaxWidth);
            // The submit button spans the column.
            QCOMPARE(form->submitButton()->width(), block->content()->width());
            if (!scaled) {
                // Centred in the block.
                QCOMPARE(block->content()->mapTo(block, QPoint()).x(),
                         (block->width() - FormBlock::kMaxWidth) / 2);
            }
            // Every control can be found by name; no label reads its text as markup.
            QList<QObject *> parts;
            // Collects descendants of both the form and the block's content; any object reached
            // twice is simply checked twice.
            for (QObject *root :
                 {static_cast<QObject *>(form), static_cast<QObject *>(block->content())})
                parts += root->findChildren<QObject *>();
            for (QObject *part : parts) {
                // The tests find controls by object name, so every button and line edit must have
                // one; the class name identifies any that lack it.
                if (qobject_cast<QAbstractButton *>(part) || qobject_cast<QLineEdit *>(part))
                    QVERIFY2(!part->objectName().isEmpty(), part->metaObject()->className());
                // Plain-text labels show typed or sent text literally; a failing label reports its
                // own text.
                if (auto *label = qobject_cast<QLabel *>(part))
                    QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
            }
            // Messages make the block higher, inside the scrolling body.
            const int before = block->height();
            // Pressing submit with empty fields adds messages; each page has at least one required
            // field.
            QTest::mouseClick(form->submitButton(), Qt::LeftButton);
            QTRY_VERIFY2(block->height() > before, page);
            QVERIFY(f.waitIdle());
            // The scrolling body holds the whole block: nothing is cut off.
            auto *scroll = form->findChild<QScrollArea *>("formScroll");
            // The block's bottom edge must lie within the scroll area's widget, so no message is
            // clipped.
            QVERIFY(block->mapTo(scroll->widget(), QPoint(0, block->height())).y() <=
                    scroll->widget()->height());
            // When the content is taller than the viewport, the scroll bar must allow scrolling.
            if (scroll->widget()->height() > scroll->viewport()->height())
                QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
            // Confirms that the press actually produced a message on the first field.
            QVERIFY(!errorOf(f, form->fields().first()->edit()->objectName()).isEmpty());
            f.pages().pop();
        }
    }
};

VANTRO_TEST_MAIN(TestEntryForms)
#include "test_entry_forms.moc"
