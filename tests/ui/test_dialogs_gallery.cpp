#include "app_fixture.h"
#include "await.h"
#include "customer_fixture.h"
#include "gallery.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/start_screen.h"
#include "controllers/providers.h"
#include "schema/invoice_schema.h"
#include "views/home/feedback.h"
#include "views/pos/item/customer_picker_item.h"
#include "views/pos/item/product_sell_button.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <functional>

using namespace vantro_test;

// Dialogs over the window, light and dark, wide, narrow and in the scaled
// layout: the payment dialog with its customer list open, the feedback form,
// the product form's expiry date and its description's Markdown hints, and
// the file chooser.
class TestDialogsGallery : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        resetData();
        qputenv("VANTRO_SERVICE_URL", "");
    }

    // Twelve customers: the open list shows eight rows and a scroll bar.
    void paymentCustomerList_data() { addGalleryRows(true); }
    void paymentCustomerList()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        seedLocalCustomers(customerRows(12, "s1"));
        AppFixture f(size, dark);
        QVERIFY(openGalleryShell(f));
        auto sale = std::make_shared<InvoiceSchema>();
        sale->amount = Money::fromInt(22);
        QPointer<FinalSaleCheck> check =
            new FinalSaleCheck(f.providers(), sale, {}, {}, {}, f.home());
        check->setAttribute(Qt::WA_DeleteOnClose);
        check->open();
        QVERIFY(waitUntil([&] { return check->picker()->isLoaded(); }));
        QComboBox *list = check->picker()->dropDown();
        QCOMPARE(list->count(), 12);
        list->showPopup();
        QVERIFY(waitUntil([&] { return list->view()->isVisible(); }));
        list->view()->setCurrentIndex(list->model()->index(1, 0));
        const QString name = "payment_customers_" + QString(QTest::currentDataTag());
        QCOMPARE(renderGalleryWithDialog(f, check, name).size(), size);
        list->hidePopup();
        check->reject();
        QVERIFY(waitUntil([&] { return !check; }));
    }

    void feedback_data() { addGalleryRows(true); }
    void feedback()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        AppFixture f(size, dark);
        QVERIFY(openGalleryShell(f));
        QPointer<Feedback> dialog = Feedback::openOver(f.providers(), f.home());
        QVERIFY(waitUntil([&] { return dialog->isVisible(); }));
        dialog->findChild<QPlainTextEdit *>("feedbackField")->setPlainText("The receipt printer");
        const QString name = "feedback_" + QString(QTest::currentDataTag());
        QCOMPARE(renderGalleryWithDialog(f, dialog, name).size(), size);
        dialog->reject();
        QVERIFY(waitUntil([&] { return !dialog; }));
    }

    // The product form's expiry date dialog takes the theme of the window:
    // in the dark one its "Cancel" was light blue on a white dialog.
    void expiryDateDialog_data() { addGalleryRows(); }
    void expiryDateDialog()
    {
        productFormDialog("expiryDateButton", "expiryDateDialog", "expiry_date_");
    }

    // The description's Markdown hints: in the dark theme their samples were
    // black on the dark panel.
    void markdownHints_data() { addGalleryRows(); }
    void markdownHints()
    {
        productFormDialog("markdownHintsButton", "markdownHintsDialog", "markdown_hints_");
    }

    // The file chooser of the product form's "Pick from file", a name begun
    // in it: the completion offers the pictures it may be, the one picked in
    // the completion is selected in the list. In the dark theme it kept Qt's
    // own light look, under the dark theme's scroll bars.
    void fileChooser_data() { addGalleryRows(); }
    void fileChooser()
    {
        const QDir folder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        QVERIFY(folder.mkpath("."));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        for (const char *name : {"receipt.png", "shelf.png", "shop front.png", "stock.png"})
            QVERIFY(picture.save(folder.filePath(name)));
        productFormDialog(
            "pickFromFileButton", "imageChooserDialog", "file_chooser_", [](QDialog *dialog) {
                QVERIFY(waitUntil([&] { return dialog->isActiveWindow(); }));
                auto *name = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                QVERIFY(name && dialog->isAncestorOf(name) && name->completer());
                QTest::keyClick(dialog->windowHandle(), 's');
                QVERIFY(waitUntil([&] { return name->completer()->popup()->isVisible(); }, 10000));
                QTest::keyClick(dialog->windowHandle(), Qt::Key_Down);
                QCOMPARE(name->text(), "shelf.png");
            });
    }

    // The print dialog of the profit and loss page: in the dark theme it kept
    // Qt's own light look, its focus hardly showed at any stop, and its name
    // read out every label in it.
    void printDialog_data() { addGalleryRows(); }
    void printDialog()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        AppFixture f(size, dark);
        QVERIFY(openGalleryShell(f));
        f.home()->changeRoute("/statistics/profit_loss", {});
        QAbstractButton *print = nullptr;
        QVERIFY(waitUntil([&] {
            print = f.find<QAbstractButton>("printReportButton");
            return print && print->isVisible() && print->isEnabled();
        }));
        QTest::mouseClick(print, Qt::LeftButton);
        QPointer<QDialog> dialog;
        QVERIFY(waitUntil([&] {
            dialog = f.window().findChild<QDialog *>("printDialog");
            return dialog && dialog->isVisible();
        }));
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Name),
                 QString("Print"));
        const QString name = "print_dialog_" + QString(QTest::currentDataTag());
        QCOMPARE(renderGalleryWithDialog(f, dialog, name).size(), size);
        dialog->reject();
        QVERIFY(waitUntil([&] { return !dialog; }));
    }

private:
    // Opens the product form, presses its button and renders the dialog it
    // opens, once `prepare` has set it up.
    void productFormDialog(const QString &buttonName, const QString &dialogName,
                           const QString &picture,
                           const std::function<void(QDialog *)> &prepare = {})
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        AppFixture f(size, dark);
        QVERIFY(openGalleryShell(f));
        f.home()->changeRoute("/product_edit_screen", {{"page", "product"}});
        QAbstractButton *button = nullptr;
        QVERIFY(waitUntil([&] {
            button = f.find<QAbstractButton>(buttonName);
            return button && button->isVisible();
        }));
        QTest::mouseClick(button, Qt::LeftButton);
        QPointer<QDialog> dialog;
        QVERIFY(waitUntil([&] {
            dialog = f.window().findChild<QDialog *>(dialogName);
            return dialog && dialog->isVisible();
        }));
        if (prepare)
            prepare(dialog);
        if (QTest::currentTestFailed())
            return;
        const QString name = picture + QString(QTest::currentDataTag());
        QCOMPARE(renderGalleryWithDialog(f, dialog, name).size(), size);
        dialog->reject();
    }
};

VANTRO_TEST_MAIN(TestDialogsGallery)
#include "test_dialogs_gallery.moc"
