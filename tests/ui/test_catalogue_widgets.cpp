/*
 * Checks catalogue widgets on their own: the product form's category picker, the category card's
 * picture, name and buttons, the tool tips of four kinds of card, and the replaceable image
 * chooser. Each test gets a fresh PictureHost in which red.png holds a real PNG and broken.png
 * holds bytes that are no picture, so cards given an address load from it; cleanup deletes the
 * host. One ThemeProvider serves every card.
 */
#include "await.h"
#include "picture_host.h"
#include "prepared_image_chooser.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "views/category/item/category_item.h"
#include "views/employees/item/employee_item.h"
#include "views/pos/item/product_item.h"
#include "views/products/item/category_list.h"
#include "views/products/item/product_item.h"
#include "widget/form_drop_down.h"
#include "widget/image_chooser.h"
#include "widget/plain_tool_tip.h"
#include "widget/record_picture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QToolTip>

using vantro_test::PictureHost;
using vantro_test::pngBytes;

using vantro_test::waitUntil;

namespace {

// Builds a category record; url marks image as an address rather than base64 text.
CategoryPtr category(const QString &id, const QString &name,
                     std::optional<QString> image = std::nullopt, bool url = false)
{
    auto c = std::make_shared<CategorySchema>();
    c->categoryID = id;
    c->category = name;
    c->image = image;
    c->url = url;
    return c;
}

// Lists a combo box's entries in index order.
QStringList entries(const QComboBox *box)
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names.append(box->itemText(i));
    return names;
}

} // namespace

class TestCatalogueWidgets : public QObject
{
    Q_OBJECT
    PictureHost *m_host = nullptr;
    ThemeProvider m_theme;

private slots:
    void init()
    {
        // Each test gets its own host, installed before any card asks for a picture.
        m_host = new PictureHost(this);
        m_host->install();
        m_host->pictures.insert("red.png", pngBytes(Qt::red));
        m_host->pictures.insert("broken.png", QByteArray("not a picture"));
    }
    void cleanup()
    {
        delete m_host;
        m_host = nullptr;
    }

    // --- the category picker of the product form ---

    void pickerOffersTheNamesInListOrder()
    {
        QStringList chosen;
        int adds = 0;
        // The list is not sorted and holds the name Food twice.
        const CategoryRecords list{category("c2", "Food"), category("c1", "Drinks"),
                                   category("c3", "Food")};
        // Arguments are the list, no preset name, the callback that takes a chosen name, and the
        // add callback.
        CategoryList picker(
            list, std::nullopt, [&](const QString &name) { chosen.append(name); }, [&] { ++adds; });
        picker.resize(600, 60);
        picker.show();
        // Entries keep the list's order and its duplicates, and the face shows the hint.
        QCOMPARE(entries(picker.dropDown()), QStringList({"Food", "Drinks", "Food"}));
        QCOMPARE(picker.faceText(), QString("Choose a category"));

        // Either entry of a doubled name hands the same name on; the face
        // stays until the form builds the row again.
        for (int row : {2, 0, 1}) {
            // The index is set and activated is emitted by hand, as a user's choice would do.
            picker.dropDown()->setCurrentIndex(row);
            emit picker.dropDown()->activated(row);
        }
        // Rows 2, 0 and 1 hand on Food, Food and Drinks.
        QCOMPARE(chosen, QStringList({"Food", "Food", "Drinks"}));
        QCOMPARE(picker.faceText(), QString("Choose a category"));
        // Choosing an entry never calls the add callback.
        QCOMPARE(adds, 0);
    }

    void pickerHintAndAdd_data()
    {
        QTest::addColumn<std::optional<QString>>("given");
        QTest::addColumn<QString>("face");
        // With no name the face shows the hint; a name that is not in the list still shows as the
        // face.
        QTest::newRow("no name") << std::optional<QString>() << "Choose a category";
        QTest::newRow("a name not offered") << std::optional<QString>("Toys") << "Toys";
    }
    void pickerHintAndAdd()
    {
        QFETCH(std::optional<QString>, given);
        QFETCH(QString, face);
        int adds = 0;
        CategoryList picker(
            {}, given, [](const QString &) {}, [&] { ++adds; });
        picker.show();
        QCOMPARE(picker.dropDown()->count(), 0);
        QCOMPARE(picker.faceText(), face);
        // One click calls the add callback once.
        QTest::mouseClick(picker.addButton(), Qt::LeftButton);
        QCOMPARE(adds, 1);
        QCOMPARE(picker.addButton()->accessibleName(), QString("Add category"));
    }

    // --- pictures of the category card ---

    void cardPictures_data()
    {
        QTest::addColumn<std::optional<QString>>("image");
        QTest::addColumn<bool>("shown");
        // Standard and URL-safe base64 of generated PNGs, the second of a different colour and
        // size.
        const QString base64 = QString::fromLatin1(pngBytes(Qt::blue).toBase64());
        const QString urlSafe =
            QString::fromLatin1(pngBytes(Qt::green, 61).toBase64(QByteArray::Base64UrlEncoding));
        QTest::newRow("none") << std::optional<QString>() << false;
        QTest::newRow("base64") << std::optional<QString>(base64) << true;
        QTest::newRow("url-safe base64") << std::optional<QString>(urlSafe) << true;
        // The invalid rows: text that is not base64, base64 that decodes to no picture, and
        // addresses that give no picture, are unknown to the host or point off it.
        QTest::newRow("not base64") << std::optional<QString>("%%%") << false;
        QTest::newRow("base64 of no picture") << std::optional<QString>("aGVsbG8=") << false;
        QTest::newRow("address") << std::optional<QString>(PictureHost::address("red.png")) << true;
        QTest::newRow("address of no picture")
            << std::optional<QString>(PictureHost::address("broken.png")) << false;
        QTest::newRow("address unknown")
            << std::optional<QString>(PictureHost::address("gone.png")) << false;
        QTest::newRow("address off the image host")
            << std::optional<QString>("https://elsewhere.test/x.png") << false;
    }
    void cardPictures()
    {
        QFETCH(std::optional<QString>, image);
        QFETCH(bool, shown);
        // Address-ness is decided by record_picture::isAddress and passed on as the record's url
        // flag.
        const bool address = image && record_picture::isAddress(*image);
        CategoryItem card(m_theme, {}, {});
        card.setCategory(category("c1", "Drinks", image, address));
        card.resize(240, CategoryItem::kHeight);
        card.show();
        // Only addresses load asynchronously, so the test waits for loading to end.
        if (address)
            QVERIFY(waitUntil([&] { return !card.picture()->isLoading(); }));
        // Shown means a real picture, not the placeholder.
        QCOMPARE(card.picture()->hasPicture() && !card.picture()->showsPlaceholder(), shown);
        // A category without a picture shows the placeholder, not a blank box.
        QCOMPARE(card.picture()->showsPlaceholder(), !image.has_value());
        // The placeholder also counts as a picture, so hasPicture is false only when an image was
        // given but could not be used.
        QCOMPARE(card.picture()->hasPicture(), shown || !image.has_value());
        QCOMPARE(card.nameText(), QString("Drinks"));
    }

    // A name that looks like markup shows in its card's tool tip as typed:
    // no bold, no 600-pixel picture laid out, doubled blanks kept, and a long
    // name still wraps.
    void toolTipShowsTheNameAsTyped_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("name");
        // Bold tags plus an image 600 pixels wide that would widen the tip if it were laid out.
        const QString markup("<b>Bold</b><img src=\"red.png\" width=600 height=1>");
        QTest::newRow("category") << "category" << markup;
        QTest::newRow("employee") << "employee" << markup;
        QTest::newRow("product") << "product" << markup;
        QTest::newRow("product on sale") << "pos" << markup;
        QTest::newRow("doubled blanks") << "category"
                                        << "  <b>A  &amp;   B</b>  ";
        QTest::newRow("long name") << "product"
                                   << "<i>" + QString("Tomato  ").repeated(40);
    }
    void toolTipShowsTheNameAsTyped()
    {
        QFETCH(QString, card);
        QFETCH(QString, name);
        plain_tool_tip::install(); // as the application does at start
        // Product cards need a store with a currency.
        Providers providers;
        auto store = std::make_shared<StoreSchema>();
        store->storeID = "s1";
        store->currency = "$";
        providers.storeProvider().store = store;
        auto product = std::make_shared<ProductSchema>();
        product->productID = "p1";
        product->productName = name;
        // Selling and cost price are both 2.
        product->sellingPrice = product->costPrice = "2";
        product->itemsLeft = "5";
        std::unique_ptr<QWidget> shown;
        if (card == "category") {
            auto *item = new CategoryItem(m_theme, {}, {});
            item->setCategory(category("c1", name));
            shown.reset(item);
        } else if (card == "employee") {
            auto *item = new EmployeeItem(m_theme);
            auto employee = std::make_shared<EmployeeSchema>();
            employee->employeeID = "e1";
            employee->employeeName = name;
            item->setEmployee(employee);
            shown.reset(item);
        } else if (card == "product") {
            auto *item = new products::ProductItem(providers, {});
            item->setProduct(product);
            shown.reset(item);
        } else {
            auto *item = new pos::ProductItem(providers, 8);
            item->setProduct(product);
            shown.reset(item);
        }
        shown->resize(300, 300);
        shown->show();
        QWidget *tipped = nullptr;
        // Finds a visible child whose tool tip equals the name exactly; if several match, the last
        // one found is kept.
        for (QWidget *w : shown->findChildren<QWidget *>()) {
            if (w->toolTip() == name && w->isVisible())
                tipped = w;
        }
        QVERIFY(tipped);
        const QPoint at = tipped->rect().center();
        // A ToolTip help event at the widget's centre shows the tip as hovering would.
        QHelpEvent help(QEvent::ToolTip, at, tipped->mapToGlobal(at));
        QApplication::sendEvent(tipped, &help);
        QVERIFY(QToolTip::isVisible());
        QLabel *tip = nullptr;
        // The tip label is found among top-level widgets by the object name qtooltip_label.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "qtooltip_label" && w->isVisible())
                tip = qobject_cast<QLabel *>(w);
        }
        QVERIFY(tip);
        // A label that renders rich text is read as plain text, otherwise its raw text is read;
        // either way it must read as the name typed.
        const bool rich = tip->textFormat() == Qt::RichText ||
                          (tip->textFormat() == Qt::AutoText && Qt::mightBeRichText(tip->text()));
        const QString reads =
            rich ? QTextDocumentFragment::fromHtml(tip->text()).toPlainText() : tip->text();
        QCOMPARE(reads, name);
        // A width under 600 shows that the image was not laid out and that the long name wraps.
        QVERIFY2(tip->sizeHint().width() < 600,
                 qPrintable(QString::number(tip->sizeHint().width())));
        // Hidden so the next row starts with no tip showing.
        QToolTip::hideText();
    }

    void cardCutsALongNameAtTwoLines()
    {
        // Four copies of a long phrase on a card 200 wide cannot fit in two lines.
        const QString name = QString("Fresh fruit and vegetables from the farm ").repeated(4);
        CategoryItem card(m_theme, {}, {});
        card.setCategory(category("c1", name));
        card.resize(200, CategoryItem::kHeight);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // One newline means two lines, and the cut ends with the ellipsis character.
        QCOMPARE(card.nameText().count('\n'), 1);
        QVERIFY(card.nameText().endsWith(QChar(0x2026)));
    }

    void cardButtonsActOnTheirRecord()
    {
        const CategoryPtr record = category("c1", "Drinks");
        CategoryPtr edited;
        CategoryPtr deleted;
        // The callbacks record the record handed to them.
        CategoryItem card(
            m_theme, [&](CategoryPtr c) { edited = c; }, [&](CategoryPtr c) { deleted = c; });
        card.setCategory(record);
        card.show();
        QTest::mouseClick(card.findChild<QToolButton *>("categoryEditButton"), Qt::LeftButton);
        QTest::mouseClick(card.findChild<QToolButton *>("categoryDeleteButton"), Qt::LeftButton);
        // Both buttons hand on the same record the card was given.
        QCOMPARE(edited, record);
        QCOMPARE(deleted, record);
    }

    // --- the image chooser ---

    void installedChooserAnswersInTurn()
    {
        // The installed chooser gives its queued answers in turn and records each request.
        auto &chooser = vantro_test::PreparedImageChooser::install();
        chooser.answers = {QString("/tmp/a.png"), std::nullopt};
        QWidget context;
        ImageChooser &current = ImageChooser::current();
        // The first answer goes to the camera request and the empty second answer to the gallery
        // request.
        QCOMPARE(vantro_test::await(current.choose(&context, ImageChooser::Source::Camera)),
                 std::optional<QString>("/tmp/a.png"));
        QCOMPARE(vantro_test::await(current.choose(&context, ImageChooser::Source::Gallery)),
                 std::optional<QString>());
        QCOMPARE(chooser.asked.size(), 2);
        // Installing null puts back the file dialog chooser.
        ImageChooser::install(nullptr);
        QVERIFY(dynamic_cast<FileDialogImageChooser *>(&ImageChooser::current()));
    }
};

VANTRO_TEST_MAIN(TestCatalogueWidgets)
#include "test_catalogue_widgets.moc"
