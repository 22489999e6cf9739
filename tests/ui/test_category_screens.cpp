#include "await.h"
#include "picture_host.h"
#include "prepared_image_chooser.h"
#include "product_fixture.h"
#include "service_double.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/category_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/khttp.h"
#include "helper/settings.h"
#include "models/login_model.h"
#include "views/category/item/category_image_picker.h"
#include "views/category/item/category_item.h"
#include "views/category/screen/category_edit_screen.h"
#include "views/category/screen/category_screen.h"
#include "views/components/form_field.h"
#include "views/components/grid_rule.h"
#include "views/components/record_grid_view.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/loading_dialog.h"
#include "widget/record_picture.h"
#include "widget/truthy_snackbar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using vantro_test::await;
using vantro_test::kProductStore;
using vantro_test::PictureHost;
using vantro_test::pngBytes;

using vantro_test::waitUntil;

namespace {

struct Switch
{
    QString route;
    QVariantMap data;
    int count = 0;
};

ConfirmDeleteDialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<ConfirmDeleteDialog *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

bool progressShown()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<loading_dialog::LoadingDialog *>(w) && w->isVisible())
            return true;
    }
    return false;
}

QStringList messages()
{
    QStringList texts;
    for (const auto &m : truthy_snackbar::lastMessages())
        texts.append(m.text);
    return texts;
}

QVariantMap localCategory(const QString &id)
{
    const auto rows =
        await(DBHelper::rawQuery("SELECT * FROM categories WHERE categoryID = ?", {id}));
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestCategoryScreens : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    PictureHost *m_host = nullptr;
    std::unique_ptr<Providers> m_providers;
    Switch m_switch;

    ChangeRoute recorder()
    {
        return [this](const QString &route, const QVariantMap &data) {
            m_switch.route = route;
            m_switch.data = data;
            ++m_switch.count;
        };
    }

    void signIn(bool owner = true)
    {
        settings::setValue("id", owner ? kProductStore : QString("emp-1"));
        auto store = std::make_shared<StoreSchema>();
        store->storeID = kProductStore;
        store->employeeID = owner ? kProductStore : QString("emp-1");
        m_providers->storeProvider().store = store;
    }

    std::unique_ptr<CategoryScreen> openList(int width = 1280)
    {
        auto screen = std::make_unique<CategoryScreen>(*m_providers, recorder());
        screen->resize(width, 800);
        screen->show();
        [&] { QVERIFY(waitUntil([&] { return !screen->isLoading(); })); }();
        return screen;
    }

    // The card of a listed category, once the grid has laid it out; null
    // when the category is not listed.
    static CategoryItem *card(CategoryScreen &screen, const QString &id)
    {
        CategoryItem *found = nullptr;
        waitUntil(
            [&] {
                const QModelIndex index = screen.model()->indexOf(id);
                if (!index.isValid())
                    return true;
                found = qobject_cast<CategoryItem *>(screen.grid()->cardFor(index));
                return found != nullptr;
            },
            5000);
        return found;
    }

    std::unique_ptr<CategoryEditScreen> openForm(const QVariantMap &data)
    {
        auto form = std::make_unique<CategoryEditScreen>(*m_providers, recorder(), data);
        form->resize(1000, 800);
        form->show();
        return form;
    }

private slots:
    void init()
    {
        vantro_test::resetData();
        truthy_snackbar::clearMessages();
        KHTTP::setTimeoutMs(5000);
        m_service = new ServiceDouble(this);
        m_service->install();
        m_host = new PictureHost(this);
        m_host->install();
        m_host->pictures.insert("red.png", pngBytes(Qt::red));
        await(LoginModel::insertDB("store", kProductStore, m_service->issueToken(kProductStore)));
        m_providers = std::make_unique<Providers>();
        m_switch = {};
        signIn();
    }
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(w))
                delete w;
        }
        m_providers.reset();
        delete m_service;
        delete m_host;
        m_service = nullptr;
        m_host = nullptr;
        ImageChooser::install(nullptr);
    }

    // --- the category list ---

    void columnsAndBackArrowFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("back");
        for (const auto &[w, c, b] : {std::tuple{450, 2, true},
                                      {451, 3, true},
                                      {800, 3, true},
                                      {801, 4, false},
                                      {1500, 4, false},
                                      {1501, 5, false}})
            QTest::addRow("%d", w) << w << c << b;
    }
    void columnsAndBackArrowFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, back);
        QCOMPARE(grid_columns::catalogue().at(width), columns);
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        auto screen = openList(width);
        QCOMPARE(screen->grid()->columnCount(), columns);
        QCOMPARE(screen->findChild<QToolButton *>("backButton")->isVisible(), back);
        if (back) {
            QTest::mouseClick(screen->findChild<QToolButton *>("backButton"), Qt::LeftButton);
            QCOMPARE(m_switch.route, QString("/"));
        }
    }

    void storeWithoutCategoriesShowsTheEmptyText()
    {
        auto screen = openList();
        QCOMPARE(screen->emptyText(), QString("Empty category list"));
        QCOMPARE(m_service->requestsTo("select_store_categories").size(), 1);
    }

    void cardsShowTheirRecordsAndPictures()
    {
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        vantro_test::seedCategory(m_service, "c2", "Food");
        m_service->records["categories"]["c2"].insert("image", PictureHost::address("red.png"));
        m_service->records["categories"]["c2"].insert("url", true);
        auto screen = openList();
        QVERIFY(card(*screen, "c1") && card(*screen, "c2"));
        QCOMPARE(card(*screen, "c1")->nameText(), QString("Drinks"));
        QVERIFY(!card(*screen, "c1")->picture()->hasPicture());
        QVERIFY(waitUntil([&] { return card(*screen, "c2")->picture()->hasPicture(); }));
        // The card, the holder's list and the edit route hold one object.
        QCOMPARE(card(*screen, "c2")->category(),
                 m_providers->categoryProvider().getCategory("c2"));
        QTest::mouseClick(card(*screen, "c2")->findChild<QToolButton *>("categoryEditButton"),
                          Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_switch.count == 1; }));
        QCOMPARE(m_switch.route, QString("/category_edit_screen"));
        QCOMPARE(m_switch.data.value("category_id").toString(), QString("c2"));
        QCOMPARE(m_switch.data.value("page").toString(), QString("category"));
        QCOMPARE(m_switch.data.value("category").value<CategoryPtr>(),
                 card(*screen, "c2")->category());
    }

    void actionsAskThePermission_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::newRow("employee without it") << false;
        QTest::newRow("owner") << true;
    }
    void actionsAskThePermission()
    {
        QFETCH(bool, owner);
        signIn(owner);
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        auto screen = openList();
        QTest::mouseClick(screen->findChild<QPushButton *>("addCategoryButton"), Qt::LeftButton);
        QTest::mouseClick(card(*screen, "c1")->findChild<QToolButton *>("categoryEditButton"),
                          Qt::LeftButton);
        QTest::mouseClick(card(*screen, "c1")->findChild<QToolButton *>("categoryDeleteButton"),
                          Qt::LeftButton);
        if (owner) {
            QVERIFY(waitUntil([] { return openDialog() != nullptr; }));
            QCOMPARE(openDialog()->title(), QString("Delete Drinks Category?"));
            QCOMPARE(m_switch.count, 2); // add, then edit
            QVERIFY(messages().isEmpty());
        } else {
            QVERIFY(waitUntil([] { return messages().size() == 3; }));
            QCOMPARE(messages(), QStringList({"You do not have permission to add category",
                                              "You do not have permission to edit category",
                                              "You do not have permission to delete category"}));
            QCOMPARE(m_switch.count, 0);
            QVERIFY(!openDialog());
        }
    }

    // NO leaves everything; YES on a category in use shows the refusal once the
    // progress dialog closed; otherwise card and row go; a failure closes the dialog.
    void deleteFromTheList_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("message");
        QTest::newRow("NO") << "NO"
                            << "" << false << "";
        QTest::newRow("YES, in use")
            << "YES"
            << "in use" << false << "Product has been added to this category";
        QTest::newRow("YES") << "YES"
                             << "" << true << "";
        QTest::newRow("YES, failing") << "YES"
                                      << "failing" << false << "An error occurred";
    }
    void deleteFromTheList()
    {
        QFETCH(QString, answer);
        QFETCH(QString, situation);
        QFETCH(bool, gone);
        QFETCH(QString, message);
        delay::ScopedMode pauses(delay::Mode::Immediate);
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        vantro_test::seedCategory(m_service, "c2", "Food");
        if (situation == "in use")
            vantro_test::seedProduct(m_service,
                                     vantro_test::productRow("P1", "c1", "Cola", 1, "1"));
        auto screen = openList();
        if (situation == "failing")
            await(DBHelper::rawQuery("DROP TABLE products"));

        QTest::mouseClick(card(*screen, "c1")->findChild<QToolButton *>("categoryDeleteButton"),
                          Qt::LeftButton);
        QVERIFY(waitUntil([] { return openDialog() != nullptr; }));
        ConfirmDeleteDialog *dialog = openDialog();
        QTest::mouseClick(answer == "YES" ? dialog->yesButton() : dialog->noButton(),
                          Qt::LeftButton);
        // Wait for the outcome itself: the row gone, or the message.
        if (gone)
            QVERIFY(waitUntil([&] { return screen->model()->rowOf("c1") < 0; }));
        if (!message.isEmpty())
            QVERIFY(waitUntil([&] { return messages().contains(message); }));
        QVERIFY(waitUntil([&] { return Screen::runningRequests() == 0; }));
        QVERIFY(!openDialog());
        QVERIFY(!progressShown());
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});

        QCOMPARE(!card(*screen, "c1"), gone);
        QCOMPARE(localCategory("c1").isEmpty(), gone);
        QCOMPARE(!m_providers->categoryProvider().getCategory("c1"), gone);
        QCOMPARE(m_service->requestsTo("delete_category").size(), gone ? 1 : 0);
        QVERIFY(card(*screen, "c2"));
    }

    void deletingTheLastCategoryLeavesTheEmptyText()
    {
        delay::ScopedMode pauses(delay::Mode::Immediate);
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        auto screen = openList();
        QTest::mouseClick(card(*screen, "c1")->findChild<QToolButton *>("categoryDeleteButton"),
                          Qt::LeftButton);
        QVERIFY(waitUntil([] { return openDialog() != nullptr; }));
        QTest::mouseClick(openDialog()->yesButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return screen->emptyText() == "Empty category list"; }));
    }

    // --- the category form ---

    void addFormSavesAndReturns_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("from the list") << "category";
        QTest::newRow("from the product form") << "product";
    }
    void addFormSavesAndReturns()
    {
        QFETCH(QString, page);
        delay::ScopedMode pauses(delay::Mode::Manual);
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        await(m_providers->categoryProvider().fetchCategories(kProductStore));
        const auto product = std::make_shared<ProductSchema>();
        QVariantMap data{{"page", page}};
        if (page == "product")
            data.insert("product", QVariant::fromValue(product));
        auto form = openForm(data);
        QCOMPARE(form->title(), QString("Add Category"));
        QVERIFY(!form->imagePicker()->hasPicture());
        QCOMPARE(form->nameField()->text(), QString());

        // An empty name: its message, nothing saved.
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(form->nameField()->errorText(), QString("Enter category name"));
        QCOMPARE(delay::pendingCount(), 0);

        type(form->nameField()->edit(), "Snacks");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(form->saveButton()->text(), QString("Adding category..."));
        QVERIFY(!form->saveButton()->isEnabled());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton); // disabled: ignored
        form->saveButton()->click();
        QCOMPARE(delay::pendingCount(), 1);
        delay::firePending();
        QVERIFY(waitUntil([&] { return m_switch.count == 1; }));
        QCOMPARE(m_service->requestsTo("add_category").size(), 1);
        QVERIFY(m_providers->categoryProvider().categories().isEmpty());
        if (page == "category") {
            QCOMPARE(m_switch.route, QString("/category"));
            QVERIFY(m_switch.data.isEmpty());
        } else {
            QCOMPARE(m_switch.route, QString("/product_edit_screen"));
            QCOMPARE(m_switch.data.value("product").value<ProductPtr>(), product);
        }
    }

    void failedSaveEnablesTheButtonAgain()
    {
        delay::ScopedMode pauses(delay::Mode::Immediate);
        await(DBHelper::rawQuery("CREATE TRIGGER refuse BEFORE UPDATE ON categories "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        await(m_providers->categoryProvider().fetchCategories(kProductStore));
        auto form = openForm({{"category_id", "c1"}, {"page", "category"}});
        QCOMPARE(form->title(), QString("Edit Category"));
        QCOMPARE(form->nameField()->text(), QString("Drinks"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([] { return messages().contains("An error occurred"); }));
        QVERIFY(form->saveButton()->isEnabled());
        QCOMPARE(form->saveButton()->text(), QString("Update Category"));
        QCOMPARE(m_switch.count, 0);
    }

    void pickAndCancel()
    {
        auto &chooser = vantro_test::PreparedImageChooser::install();
        const QString picked = vantro_test::writePicture("picked.png", Qt::green);
        chooser.answers = {picked, std::nullopt};
        auto form = openForm({{"page", "category"}});
        QTest::mouseClick(form->imagePicker()->findChild<QToolButton *>("pickFromFileButton"),
                          Qt::LeftButton);
        QVERIFY(waitUntil([&] { return form->imagePicker()->hasPicture(); }));
        const QByteArray bytes = form->imageBytes().value_or(QByteArray());
        QCOMPARE(QImage::fromData(bytes).pixelColor(1, 1), QColor(Qt::green));
        // "Take picture" opens the same chooser; a cancel keeps the picture.
        QTest::mouseClick(form->imagePicker()->findChild<QToolButton *>("takePictureButton"),
                          Qt::LeftButton);
        QVERIFY(waitUntil([&] { return chooser.asked.size() == 2; }));
        QVERIFY(form->imagePicker()->hasPicture());
        QCOMPARE(form->imageBytes(), std::optional<QByteArray>(bytes));
        QCOMPARE(chooser.asked.last(), ImageChooser::Source::Camera);
    }

    void storedPictureShowsAndSaves_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("base64 at once") << "base64";
        QTest::newRow("address arriving late") << "late";
        QTest::newRow("pick before the address arrives") << "pick first";
        QTest::newRow("save before the address arrives") << "save first";
    }
    void storedPictureShowsAndSaves()
    {
        QFETCH(QString, kind);
        delay::ScopedMode pauses(delay::Mode::Immediate);
        const QString base64 = QString::fromLatin1(pngBytes(Qt::blue).toBase64());
        const QString address = PictureHost::address("red.png");
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        const QString stored = kind == "base64" ? base64 : address;
        await(DBHelper::update("categories", {{"image", stored}}, "categoryID = ?", {"c1"}));
        m_service->records["categories"]["c1"].insert("image", stored);
        m_service->records["categories"]["c1"].insert("url", kind != "base64");
        await(m_providers->categoryProvider().fetchCategories(kProductStore));
        if (kind != "base64")
            m_host->hold();
        auto &chooser = vantro_test::PreparedImageChooser::install();
        chooser.answers = {vantro_test::writePicture("mine.png", Qt::green)};

        auto form = openForm({{"category_id", "c1"}, {"page", "category"}});
        const auto shownColour = [&] {
            return QImage::fromData(form->imageBytes().value_or(QByteArray())).pixelColor(1, 1);
        };
        if (kind == "base64") {
            QCOMPARE(shownColour(), QColor(Qt::blue));
        } else {
            QVERIFY(waitUntil([&] { return m_host->waiting() == 1; }));
            QVERIFY(!form->imagePicker()->hasPicture());
        }
        if (kind == "pick first") {
            QTest::mouseClick(form->imagePicker()->findChild<QToolButton *>("pickFromFileButton"),
                              Qt::LeftButton);
            QVERIFY(waitUntil([&] { return form->imagePicker()->hasPicture(); }));
        }
        if (kind == "late" || kind == "pick first") {
            QSignalSpy arrived(form.get(), &CategoryEditScreen::pictureArrived);
            m_host->release();
            QVERIFY(arrived.wait(10000));
            QCOMPARE(shownColour(), kind == "late" ? QColor(Qt::red) : QColor(Qt::green));
        }

        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_switch.count == 1; }));
        QCOMPARE(m_switch.route, QString("/category"));
        const auto sent = m_service->requestsTo("update_category");
        QCOMPARE(sent.size(), 1);
        const QString row = localCategory("c1").value("image").toString();
        if (kind == "save first") {
            // No bytes to send: the stored address stays, and no picture part goes.
            QCOMPARE(row, address);
            QVERIFY(!sent.first().part("imageFile"));
        } else if (kind == "pick first") {
            QVERIFY(sent.first().part("imageFile"));
            QCOMPARE(QImage::fromData(QByteArray::fromBase64(row.toLatin1())).pixelColor(1, 1),
                     QColor(Qt::green));
        } else {
            QVERIFY(!row.isEmpty());
            QVERIFY(!record_picture::isAddress(row));
        }
        m_host->release();
    }

    void formOfACategoryNoLongerListedUsesTheCardsRecord()
    {
        auto record = std::make_shared<CategorySchema>();
        record->categoryID = "c9";
        record->category = "Gone";
        auto form = openForm({{"category_id", "c9"},
                              {"category", QVariant::fromValue(record)},
                              {"page", "category"}});
        QCOMPARE(form->title(), QString("Edit Category"));
        QCOMPARE(form->nameField()->text(), QString("Gone"));
        QTest::mouseClick(form->findChild<QToolButton *>("backButton"), Qt::LeftButton);
        QCOMPARE(m_switch.route, QString("/category"));
    }
};

VANTRO_TEST_MAIN(TestCategoryScreens)
#include "test_category_screens.moc"
