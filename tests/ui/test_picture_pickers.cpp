#include "picture_files.h"
#include "picture_host.h"
#include "prepared_image_chooser.h"
#include "screen_fixture.h"
#include "service_double.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/providers.h"
#include "helper/delay.h"
#include "helper/picked_picture.h"
#include "views/category/screen/category_edit_screen.h"
#include "views/components/form_block.h"
#include "views/components/profile_form.h"
#include "views/employees/screen/employee_edit_screen.h"
#include "views/products/screen/product_edit_screen.h"
#include "views/purchases/screen/purchase_edit_screen.h"
#include "views/store/screen/store_edit_screen.h"
#include "widget/image_slot.h"
#include "widget/truthy_snackbar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QWindow>

using vantro_test::typeInto;
using vantro_test::waitUntil;

namespace {

// A widget of a form; a profile form's column may live in a scaled scene.
template<typename T>
T *child(QWidget *form, const QString &name)
{
    if (T *w = form->findChild<T *>(name))
        return w;
    if (auto *profile = qobject_cast<ProfileForm *>(form);
        profile && profile->formBlock()->content())
        return profile->formBlock()->content()->findChild<T *>(name);
    return nullptr;
}

std::optional<QByteArray> fromBase64(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return QByteArray::fromBase64(text->toLatin1());
}

} // namespace

// Every form that takes a picture from a file applies one rule to it.
class TestPicturePickers : public QObject
{
    Q_OBJECT
    vantro_test::ScreenFixture f;

    std::unique_ptr<QWidget> openForm(const QString &picker)
    {
        std::unique_ptr<QWidget> form;
        if (picker == "category")
            form = std::make_unique<CategoryEditScreen>(*f.providers, f.recorder(),
                                                        QVariantMap{{"page", "category"}});
        else if (picker == "product")
            form = std::make_unique<ProductEditScreen>(*f.providers, f.recorder(), QVariantMap());
        else if (picker == "employee")
            form = std::make_unique<EmployeeEditScreen>(*f.providers, f.recorder(), QVariantMap());
        else if (picker == "store logo")
            form = std::make_unique<StoreEditScreen>(*f.providers, f.recorder());
        else
            form = std::make_unique<PurchaseEditScreen>(*f.providers, f.recorder(), QVariantMap());
        form->resize(1000, 800);
        form->show();
        return form;
    }

    // The picture the form would store now, as its bytes.
    static std::optional<QByteArray> held(QWidget *form, const QString &picker)
    {
        if (picker == "category")
            return static_cast<CategoryEditScreen *>(form)->imageBytes();
        if (picker == "product")
            return fromBase64(static_cast<ProductEditScreen *>(form)->product()->image);
        if (picker == "employee")
            return fromBase64(static_cast<EmployeeEditScreen *>(form)->record().profileImage);
        if (picker == "store logo")
            return fromBase64(static_cast<StoreEditScreen *>(form)->record().logo);
        return fromBase64(static_cast<PurchaseEditScreen *>(form)->purchase()->file);
    }

    // What the form shows of its picture: the preview's text, or the
    // invoice row's.
    static QString shown(QWidget *form, const QString &picker)
    {
        if (picker == "purchase receipt")
            return child<QLabel>(form, "invoiceImageText")->text();
        return form->findChild<ImageSlot *>()->previewText();
    }

    static QAbstractButton *pickButton(QWidget *form, const QString &picker)
    {
        return child<QAbstractButton>(form, picker == "purchase receipt" ? "invoiceImageButton"
                                                                         : "pickFromFileButton");
    }

private slots:
    void init() { f.start(this); }
    void cleanup() { f.stop(); }

    void pickTakesOnlyWhatCanBeShownAgain_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("nothingShown");
        for (const QString picker : {"category", "product", "employee", "store logo"})
            QTest::newRow(qPrintable(picker)) << picker << "No image selected";
        QTest::newRow("purchase receipt") << "purchase receipt"
                                          << "Add image of invoice";
    }
    void pickTakesOnlyWhatCanBeShownAgain()
    {
        QFETCH(QString, picker);
        QFETCH(QString, nothingShown);
        delay::ScopedMode pauses(delay::Mode::Immediate);
        auto &chooser = vantro_test::PreparedImageChooser::install();
        chooser.answers = {
            vantro_test::writeBytes("notes.png", "milk, bread, eggs\n"),
            vantro_test::writeBytes("cut.png", vantro_test::truncatedPng()),
            vantro_test::writeBytes("empty.png", QByteArray()),
        };
        const int refusals = int(chooser.answers.size());
        // Qt alone decodes none of it: the app's limit would leave it unshown.
        const QByteArray huge = vantro_test::halvesPng(6000, 6000);
        chooser.answers << vantro_test::writeBytes("huge.png", huge);
        const auto form = openForm(picker);

        for (int i = 1; i <= refusals; ++i) {
            QTest::mouseClick(pickButton(form.get(), picker), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return vantro_test::messages().size() == i; }, 10000));
            QCOMPARE(vantro_test::messages().last(), picked_picture::kNotAPicture);
            QVERIFY(!held(form.get(), picker));
            QCOMPARE(shown(form.get(), picker), nothingShown);
        }

        QTest::mouseClick(pickButton(form.get(), picker), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return held(form.get(), picker).has_value(); }, 20000));
        const QImage stored = QImage::fromData(*held(form.get(), picker));
        QCOMPARE(stored.size(), QSize(3000, 3000));
        QVERIFY(shown(form.get(), picker) != nothingShown);
        QCOMPARE(vantro_test::messages().size(), refusals);
    }

    // The desktop chooser, opened by keyboard, gives the keys back to the
    // button that opened it however it ends, and the form goes on by
    // keyboard: Enter on a name the completion offers, Escape, a click on
    // Cancel.
    void chooserGivesTheFocusBack_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("openerGone");
        for (const QString picker : {"product", "purchase receipt"}) {
            for (const QString ending : {"completion", "escape", "cancel"})
                QTest::newRow(qPrintable(picker + ", " + ending)) << picker << ending << false;
            // The keys then stay in the window, on whatever it gives them to.
            QTest::newRow(qPrintable(picker + ", completion, opener gone"))
                << picker << "completion" << true;
        }
    }
    void chooserGivesTheFocusBack()
    {
        QFETCH(QString, picker);
        QFETCH(QString, ending);
        QFETCH(bool, openerGone);
        delay::ScopedMode pauses(delay::Mode::Immediate);
        const QDir folder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        QVERIFY(folder.mkpath("."));
        QFile notes(folder.filePath("notes.png"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("milk, bread, eggs\n");
        notes.close();
        const auto form = openForm(picker);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QAbstractButton *button = pickButton(form.get(), picker);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->windowHandle(), Qt::Key_Space);

        QPointer<QFileDialog> dialog;
        QVERIFY(waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                    dialog = d;
            return dialog && dialog->isActiveWindow();
        }));
        QWindow *keys = dialog->windowHandle();
        if (openerGone)
            button->hide();
        if (ending == "completion") {
            for (const char c : QByteArray("not"))
                QTest::keyClick(keys, c);
            auto *name = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(name && dialog->isAncestorOf(name) && name->completer());
            QVERIFY(waitUntil([&] { return name->completer()->popup()->isVisible(); }, 10000));
            QTest::keyClick(keys, Qt::Key_Down);
            QTest::keyClick(keys, Qt::Key_Return);
        } else if (ending == "escape") {
            QTest::keyClick(keys, Qt::Key_Escape);
        } else {
            QPushButton *cancel = nullptr;
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text().remove('&') == "Cancel")
                    cancel = b;
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        if (ending == "completion") {
            QVERIFY(waitUntil([] { return !vantro_test::messages().isEmpty(); }, 10000));
            QCOMPARE(vantro_test::messages().last(), picked_picture::kNotAPicture);
        }
        if (!openerGone)
            QVERIFY2(waitUntil([&] { return QApplication::focusWidget() == button; }),
                     qPrintable(QApplication::focusWidget()
                                    ? QApplication::focusWidget()->objectName()
                                    : QString("nothing")));
        QVERIFY(waitUntil([&] { return form->isActiveWindow(); }));
        QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
        QVERIFY(waitUntil([&] {
            QWidget *now = QApplication::focusWidget();
            return now && now != button && form->isAncestorOf(now);
        }));
    }

    // A slow read (a large picture) and a quick one picked after it: the
    // newest pick is the form's picture, whichever read ends last.
    void newestPickWins_data()
    {
        QTest::addColumn<QString>("picker");
        for (const QString picker :
             {"category", "product", "employee", "store logo", "purchase receipt"})
            QTest::newRow(qPrintable(picker)) << picker;
    }
    void newestPickWins()
    {
        QFETCH(QString, picker);
        delay::ScopedMode pauses(delay::Mode::Immediate);
        auto &chooser = vantro_test::PreparedImageChooser::install();
        const QString slow = vantro_test::writePicture("slow.png", Qt::red);
        const QString quick = vantro_test::writePicture("quick.png", Qt::blue);
        chooser.answers = {slow, quick};
        chooser.hold(slow);
        const auto form = openForm(picker);

        QTest::mouseClick(pickButton(form.get(), picker), Qt::LeftButton);
        QTest::mouseClick(pickButton(form.get(), picker), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return chooser.readsEnded == 1; }, 10000));
        chooser.release(slow);
        QVERIFY(waitUntil([&] { return chooser.readsEnded == 2; }, 10000));
        QVERIFY(held(form.get(), picker));
        QCOMPARE(QImage::fromData(*held(form.get(), picker)).pixel(0, 0), QColor(Qt::blue).rgb());
        QVERIFY(vantro_test::messages().isEmpty());
    }

    // Save pressed while the picked file is still read goes nowhere (the
    // button says the picture is being read, not that something is saved);
    // once read, the button is back and the save sends the picture.
    void saveWaitsForThePicture()
    {
        delay::ScopedMode pauses(delay::Mode::Immediate);
        auto &chooser = vantro_test::PreparedImageChooser::install();
        const QString slow = vantro_test::writePicture("slow.png", Qt::red);
        chooser.answers = {slow};
        chooser.hold(slow);
        const auto opened = openForm("category");
        auto *form = static_cast<CategoryEditScreen *>(opened.get());
        typeInto(form->nameField()->edit(), "Snacks");

        const QString caption = form->saveButton()->text();
        QTest::mouseClick(pickButton(form, "category"), Qt::LeftButton);
        QVERIFY(!form->saveButton()->isEnabled());
        QCOMPARE(form->saveButton()->text(), QString("Reading picture..."));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTest::keyClick(form->nameField()->edit(), Qt::Key_Return);
        chooser.release(slow);
        QVERIFY(waitUntil([&] { return held(form, "category").has_value(); }, 10000));
        QVERIFY(form->saveButton()->isEnabled());
        QCOMPARE(form->saveButton()->text(), caption);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }, 10000));

        const auto sent = f.service->requestsTo("add_category");
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().part("imageFile"));
        QCOMPARE(sent.first().part("imageFile")->data, *held(form, "category"));
    }
};

VANTRO_TEST_MAIN(TestPicturePickers)
#include "test_picture_pickers.moc"
