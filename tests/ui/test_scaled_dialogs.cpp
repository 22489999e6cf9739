#include "app_fixture.h"
#include "await.h"
#include "gallery.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/page_stack.h"
#include "app/start_screen.h"
#include "controllers/providers.h"
#include "controllers/theme_provider.h"
#include "schema/invoice_schema.h"
#include "views/home/feedback.h"
#include "views/invoice/screen/invoice_delete_dialog.h"
#include "views/invoice/screen/invoice_pdf.h"
#include "views/pos/item/product_sell_button.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/confirm_dialog.h"
#include "widget/date_picker_dialog.h"
#include "widget/dialog_frame.h"
#include "widget/image_chooser.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <optional>

using namespace vantro_test;

namespace {

// Opens a dialog from a widget of the page (`context`); the task, when the
// opener awaits the dialog's answer, is kept until the dialog is gone.
struct Opened
{
    std::optional<QCoro::Task<bool>> answer;
};
using Opener = std::function<void(AppFixture &f, QWidget *context, Opened &opened)>;

// How often the tree holds the dialog: as itself, or as another dialog or
// alert of its name.
int entriesOf(QAccessibleInterface *node, QDialog *dialog, const QString &name, int depth = 0)
{
    if (!node || depth > 60)
        return 0;
    const QAccessible::Role role = node->role();
    int found = node->object() == dialog ||
                ((role == QAccessible::Dialog || role == QAccessible::AlertMessage) &&
                 node->text(QAccessible::Name) == name);
    for (int i = 0; i < node->childCount(); ++i)
        found += entriesOf(node->child(i), dialog, name, depth + 1);
    return found;
}

QString nameOf(const QWidget *w)
{
    return w ? QStringLiteral("%1 (%2)").arg(w->objectName(), w->metaObject()->className())
             : QStringLiteral("nothing");
}

InvoiceSchema invoice()
{
    InvoiceSchema record;
    record.invoiceID = QStringLiteral("I1");
    record.genInvoiceID = QStringLiteral("c847SpU97301");
    return record;
}

// The shown dialog of that name, once there is one.
QPointer<QDialog> shownDialog(const QString &name)
{
    QPointer<QDialog> dialog;
    waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QDialog *>(w);
                d && d->isVisible() && (d->accessibleName() == name || d->windowTitle() == name))
                dialog = d;
        }
        return bool(dialog);
    });
    return dialog;
}

// A window of its own over the real window, not a widget of the scene, and
// once in the accessibility tree.
void standsOver(QDialog *dialog, QWidget *window, const QByteArray &at)
{
    QVERIFY2(!dialog->graphicsProxyWidget(), at);
    QVERIFY2(dialog->isWindow() && dialog->parentWidget(), at);
    QCOMPARE(dialog->parentWidget()->window(), window);
    QVERIFY2(dialog->windowHandle() && dialog->windowHandle()->isVisible(), at);
    const QString said = QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Name);
    QCOMPARE(entriesOf(QAccessible::queryAccessibleInterface(qApp), dialog, said), 1);
}

} // namespace

Q_DECLARE_METATYPE(Opener)

// Every dialog the program opens stands, in the scaled layout of a window
// 800 to 1199 wide, as it stands at 1280: a window of its own over the real
// window (not a widget of the scaled scene, in a frame of Qt's own, painted
// twice), once in the accessibility tree, with the focus in it where it is at
// 1280, and the keys typed reach it.
class TestScaledDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        resetData();
        qputenv("VANTRO_SERVICE_URL", "");
        QAccessible::setActive(true);
    }

    void dialogsStandOverTheRealWindow_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("name");  // the dialog's accessible name
        QTest::addColumn<QString>("typed"); // what typing into its first field leaves there
        // Whether it goes with the widget it was opened from (the others go
        // with the page or the window).
        QTest::addColumn<bool>("ownContext");

        QTest::newRow("feedback") << Opener([](AppFixture &f, QWidget *context, Opened &) {
            Feedback::openOver(f.providers(), context);
        }) << "Send Feedback"
                                  << "Receipts" << false;
        QTest::newRow("delete question") << Opener([](AppFixture &f, QWidget *context, Opened &o) {
            o.answer = ConfirmDeleteDialog::ask(context, f.providers().themeProvider(),
                                                "Delete Ada Lovelace?");
        }) << "Delete Ada Lovelace?"
                                         << "" << false;
        QTest::newRow("yes or no") << Opener([](AppFixture &f, QWidget *context, Opened &o) {
            o.answer =
                confirm_dialog::ask(context, f.providers().themeProvider(), "Delete Bola Buyer?");
        }) << "Delete Bola Buyer?"
                                   << "" << false;
        // The customers' and orders' questions and the description hints are
        // frames of their own, opened from their screen or card.
        QTest::newRow("frame") << Opener([](AppFixture &f, QWidget *context, Opened &) {
            auto *dialog = new DialogFrame(context, f.providers().themeProvider().getTheme(),
                                           "Mark order as paid?");
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->addButton(ButtonKind::Secondary, "NO", "no");
            dialog->addButton(ButtonKind::Primary, "YES", "yes");
            dialog->open();
        }) << "Mark order as paid?"
                               << "" << true;
        QTest::newRow("date") << Opener([](AppFixture &f, QWidget *context, Opened &) {
            auto *dialog =
                new DatePickerDialog(QDate(2024, 3, 2), QDate(2020, 1, 1), QDate(2030, 1, 1),
                                     context, f.providers().themeProvider().getTheme());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        }) << "Select date"
                              << "" << true;
        QTest::newRow("invoice delete") << Opener([](AppFixture &f, QWidget *context, Opened &) {
            auto *dialog = new InvoiceDeleteDialog(
                context, f.providers().themeProvider().getTheme(), invoice());
            dialog->open();
        }) << "Delete c847SpU97301?"
                                        << "" << true;
        QTest::newRow("payment") << Opener([](AppFixture &f, QWidget *context, Opened &) {
            auto sale = std::make_shared<InvoiceSchema>(invoice());
            sale->amount = Money::parse("12.5");
            auto *dialog = new FinalSaleCheck(f.providers(), sale, {}, {}, {}, context);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        }) << "Payment"
                                 << "4" << true;
        QTest::newRow("picture") << Opener([](AppFixture &, QWidget *context, Opened &o) {
            auto choosing = chooseOneFile(context, "Choose a picture", QDir::tempPath(),
                                          "Images (*.png)", "imageChooserDialog");
            o.answer = [](QCoro::Task<std::optional<QString>> t) -> QCoro::Task<bool> {
                co_return (co_await std::move(t)).has_value();
            }(std::move(choosing));
        }) << "Choose a picture"
                                 << "shelf.png" << false;
        QTest::newRow("print") << Opener([](AppFixture &, QWidget *context, Opened &o) {
            invoice_print::PrintJob job;
            job.jobName = QStringLiteral("Invoice c847SpU97301");
            job.suggestedLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {});
            o.answer = invoice_print::printer().print(context, job);
        }) << "Print"
                               << "" << true;
    }
    void dialogsStandOverTheRealWindow()
    {
        QFETCH(Opener, open);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QString focusAt1280;
        for (const QSize size : {QSize(1280, 800), QSize(1000, 700)}) {
            const QByteArray at = QByteArray::number(size.width());
            AppFixture f(size);
            QVERIFY(openGalleryShell(f));
            f.window().activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f.window()));
            // A widget of the page; at 1000 the page lies in the scaled scene.
            QWidget *context = f.home();
            QCOMPARE(f.window().findChild<QGraphicsView *>("scaleView") &&
                         f.window().findChild<QGraphicsView *>("scaleView")->isVisible(),
                     size.width() < 1200);

            Opened opened;
            open(f, context, opened);
            QPointer<QDialog> dialog = shownDialog(name);
            QVERIFY2(dialog, at);
            standsOver(dialog, &f.window(), at);
            if (QTest::currentTestFailed())
                return;

            // The focus is in the dialog, where it is at 1280, and the keys
            // typed (through the window, as a keyboard types) reach it.
            QVERIFY2(waitUntil([&] {
                         return dialog->isActiveWindow() &&
                                dialog->isAncestorOf(QApplication::focusWidget());
                     }),
                     qPrintable(at + ": focus on " + nameOf(QApplication::focusWidget())));
            QWidget *focus = QApplication::focusWidget();
            if (focusAt1280.isEmpty())
                focusAt1280 = nameOf(focus);
            QCOMPARE(nameOf(focus), focusAt1280);
            if (!typed.isEmpty()) {
                for (const QChar c : typed)
                    QTest::keyClick(dialog->windowHandle(), c.toLatin1());
                QString text;
                if (auto *line = qobject_cast<QLineEdit *>(focus))
                    text = line->text();
                else if (auto *box = qobject_cast<QPlainTextEdit *>(focus))
                    text = box->toPlainText();
                QCOMPARE(text, typed);
            } else {
                // Tab walks on inside the dialog.
                QTest::keyClick(dialog->windowHandle(), Qt::Key_Tab);
                QVERIFY2(waitUntil([&] {
                             QWidget *now = QApplication::focusWidget();
                             return now != focus && dialog->isAncestorOf(now);
                         }),
                         qPrintable(at + ": focus on " + nameOf(QApplication::focusWidget())));
            }
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
            QVERIFY2(waitUntil([&] { return !dialog || !dialog->isVisible(); }), at);
            if (opened.answer)
                QCOMPARE(await(std::move(*opened.answer)), false);
        }
    }

    // In a window narrower than the file choosers' own size they fit into
    // it, whole, and still show the name field and the buttons.
    void choosersFitANarrowWindow_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("picture") << "Choose a picture";
        QTest::newRow("backup") << "Choose a backup file";
    }
    void choosersFitANarrowWindow()
    {
        QFETCH(QString, title);
        AppFixture f(QSize(600, 900));
        QVERIFY(openGalleryShell(f));
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        auto choosing =
            title == "Choose a picture"
                ? FileDialogImageChooser().choose(f.home(), ImageChooser::Source::Gallery)
                : chooseOneFile(f.home(), title, QDir::tempPath(), "Backup files (*.csv)",
                                "backupFileDialog");
        QPointer<QDialog> dialog = shownDialog(title);
        QVERIFY(dialog);
        const QRect window = f.window().frameGeometry();
        QVERIFY2(window.contains(dialog->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                .arg(dialog->frameGeometry().width())
                                .arg(dialog->frameGeometry().height())
                                .arg(dialog->frameGeometry().x() - window.x())
                                .arg(dialog->frameGeometry().y() - window.y())));
        for (QWidget *part : dialog->findChildren<QWidget *>()) {
            if (!part->isVisibleTo(dialog) ||
                !(qobject_cast<QLineEdit *>(part) || qobject_cast<QPushButton *>(part)))
                continue;
            const QRect at(part->mapTo(dialog, QPoint(0, 0)), part->size());
            QVERIFY2(dialog->rect().contains(at), qPrintable(nameOf(part)));
        }
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        QVERIFY(!await(std::move(choosing)));
    }

    // The print dialog fits the window as the choosers do, also with its
    // options shown: "Options >>" made it run past the window's bottom.
    void printDialogFitsTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1000x700") << QSize(1000, 700);
        QTest::newRow("600x900") << QSize(600, 900);
    }
    void printDialogFitsTheWindow()
    {
        QFETCH(QSize, size);
        AppFixture f(size);
        QVERIFY(openGalleryShell(f));
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        invoice_print::PrintJob job;
        job.jobName = QStringLiteral("Invoice c847SpU97301");
        job.suggestedLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {});
        auto printing = invoice_print::printer().print(f.home(), job);
        QPointer<QDialog> dialog = shownDialog("Print");
        QVERIFY(dialog);
        QPushButton *options = nullptr;
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text().contains("Options"))
                options = button;
        }
        QVERIFY(options);
        for (const bool shown : {false, true}) {
            if (shown)
                QTest::mouseClick(options, Qt::LeftButton);
            finishLayout();
            const QByteArray at = shown ? "options shown" : "options hidden";
            const QRect window = f.window().frameGeometry();
            const QRect frame = dialog->frameGeometry();
            QVERIFY2(window.contains(frame), at + QStringLiteral(": %1x%2 at %3,%4")
                                                      .arg(frame.width())
                                                      .arg(frame.height())
                                                      .arg(frame.x() - window.x())
                                                      .arg(frame.y() - window.y())
                                                      .toUtf8());
            // Opened where Qt places it, centred over the window, not at its corner.
            if (!shown)
                QVERIFY2(qAbs(frame.center().x() - window.center().x()) <= 1, at);
            for (QWidget *part : dialog->findChildren<QWidget *>()) {
                if (!part->isVisibleTo(dialog) || !(part->focusPolicy() & Qt::TabFocus))
                    continue;
                const QRect place(part->mapTo(dialog, QPoint(0, 0)), part->size());
                QVERIFY2(dialog->rect().contains(place), at + " " + nameOf(part).toUtf8());
            }
        }
        dialog->reject();
        QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        QVERIFY(!await(std::move(printing)));
    }

    // A dialog opened at 1280 stays over the real window when the window is
    // narrowed into the scaled layout (it once went into the scene with its
    // parent, in Qt's own frame, painted twice and heard twice), keeps the
    // focus, and still answers.
    void openedWideThenNarrowed_data() { dialogsStandOverTheRealWindow_data(); }
    void openedWideThenNarrowed()
    {
        QFETCH(Opener, open);
        QFETCH(QString, name);
        AppFixture f(QSize(1280, 800));
        QVERIFY(openGalleryShell(f));
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        Opened opened;
        open(f, f.home(), opened);
        QPointer<QDialog> dialog = shownDialog(name);
        QVERIFY(dialog);
        f.resize(1000, 700);
        auto *scaled = f.window().findChild<QGraphicsView *>("scaleView");
        QVERIFY(scaled && scaled->isVisible());
        QVERIFY(waitUntil([&] { return dialog && dialog->isVisible(); }));
        standsOver(dialog, &f.window(), "1000");
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(waitUntil([&] {
                     return dialog->isActiveWindow() &&
                            dialog->isAncestorOf(QApplication::focusWidget());
                 }),
                 qPrintable("focus on " + nameOf(QApplication::focusWidget())));
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        if (opened.answer)
            QCOMPARE(await(std::move(*opened.answer)), false);
    }

    // In the scaled layout a dialog's parent is the real window, not the
    // widget it was opened from: destroyed while the dialog is open (and
    // awaited), that widget still takes the dialog with it, and whoever
    // awaits hears no.
    void goesWithTheWidgetItWasOpenedFrom_data() { dialogsStandOverTheRealWindow_data(); }
    void goesWithTheWidgetItWasOpenedFrom()
    {
        QFETCH(Opener, open);
        QFETCH(QString, name);
        QFETCH(bool, ownContext);
        if (!ownContext)
            QSKIP("goes with the page or the window");
        AppFixture f(QSize(1000, 700));
        QVERIFY(openGalleryShell(f));
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        QPointer<QWidget> context = new QWidget(f.home());
        context->show();
        QVERIFY(context->window()->graphicsProxyWidget());
        Opened opened;
        open(f, context, opened);
        QPointer<QDialog> dialog = shownDialog(name);
        QVERIFY(dialog);
        QVERIFY(dialog->parentWidget() != context);
        delete context;
        QVERIFY(waitUntil([&] { return !dialog; }));
        if (opened.answer)
            QCOMPARE(await(std::move(*opened.answer)), false);
    }
};

VANTRO_TEST_MAIN(TestScaledDialogs)
#include "test_scaled_dialogs.moc"
