/*
 * Provides the product form, used both to add a product and to edit one passed in the route data,
 * plus its Markdown description input with an Input/Preview switch and a hints dialog. Every input
 * writes straight into the shared record m_product. Picture bytes are kept per slot in m_bytes,
 * while the record holds each picture's text, either a web address or base64. The constructor
 * builds the form, starts the category and unit fetches and getProduct, which fills m_bytes;
 * refresh redraws from the record and m_bytes after each change. submitForm validates, writes
 * base64 pictures to files, sends the insert or update and routes back; written files are removed
 * after the answer and in the destructor.
 */
#include "views/products/screen/product_edit_screen.h"

#include "controllers/category_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "controllers/unit_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "helper/permission_helper.h"
#include "views/components/edit_form_header.h"
#include "views/components/form_block.h"
#include "views/components/form_field.h"
#include "views/products/item/category_list.h"
#include "views/products/item/input_alert_quantity_item.h"
#include "views/products/item/input_datepicker.h"
#include "views/products/item/input_product_name_item.h"
#include "views/products/item/input_unit_item.h"
#include "views/products/item/product_image_picker.h"
#include "views/products/screen/product_detail_screen.h"
#include "widget/controls.h"
#include "widget/date_picker_dialog.h"
#include "widget/dialog_frame.h"
#include "widget/focus_into_view.h"
#include "widget/form_drop_down.h"
#include "widget/image_chooser.h"
#include "widget/record_picture.h"
#include "widget/scaling_view.h"

#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Route data keys. kProduct doubles as the "page" value sent to the category form.
const QString kProduct = QStringLiteral("product");
const QString kPage = QStringLiteral("page");
// Keys passed back by the picture pickers. A key's index is its slot number, counted from 0, as
// used by m_bytes, slotText and fileField.
const QStringList kSlotNames{QStringLiteral("imageOne"), QStringLiteral("imageTwo"),
                             QStringLiteral("imageThree"), QStringLiteral("imageFour")};

// Maps a zero-based slot to the record's file-path field: 0 imageFile, 1 imageFileTwo, 2
// imageFileThree, any other value imageFileFour. The reference lets callers assign or reset the
// field in place.
std::optional<QString> &fileField(ProductSchema &p, int slot)
{
    switch (slot) {
    case 0:
        return p.imageFile;
    case 1:
        return p.imageFileTwo;
    case 2:
        return p.imageFileThree;
    default:
        return p.imageFileFour;
    }
}
} // namespace

namespace products {

ProductDescriptionInput::ProductDescriptionInput(const QString &text,
                                                 std::function<void(const QString &)> setValue,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_setValue(std::move(setValue))
    , m_inputTab(new QPushButton(QStringLiteral("Input"), this))
    , m_previewTab(new QPushButton(QStringLiteral("Preview"), this))
    , m_stack(new QStackedWidget(this))
    , m_edit(new QPlainTextEdit(this))
    , m_preview(new MarkdownView(this))
{
    setObjectName(QStringLiteral("productDescriptionInput"));
    auto *title = new QLabel(QStringLiteral("Description"), this);
    title->setTextFormat(Qt::PlainText);
    auto *hints = new QPushButton(QStringLiteral("?"), this);
    hints->setObjectName(QStringLiteral("markdownHintsButton"));
    hints->setAccessibleName(QStringLiteral("Mark down Hints"));
    controls::setKind(hints, ButtonKind::Secondary);
    hints->setFixedWidth(controls::kButtonHeight);
    m_inputTab->setObjectName(QStringLiteral("descriptionInputTab"));
    m_previewTab->setObjectName(QStringLiteral("descriptionPreviewTab"));
    // The two modes are one switch: the mode shown is the filled half.
    for (QPushButton *tab : {m_inputTab, m_previewTab})
        tab->setAccessibleName(tab->text());
    controls::setSegments({m_inputTab, m_previewTab});
    m_edit->setObjectName(QStringLiteral("descriptionField"));
    m_edit->setAccessibleName(QStringLiteral("Description"));
    controls::setField(m_edit);
    // The starting text is set before textChanged is connected, so it does not call m_setValue
    // back.
    m_edit->setPlainText(text);
    // Tab moves on to the next control: the keyboard must not be kept here.
    m_edit->setTabChangesFocus(true);
    m_preview->setObjectName(QStringLiteral("descriptionPreview"));
    m_preview->setAccessibleName(QStringLiteral("Preview"));
    // The text and its preview in one box: the same field look and height,
    // so switching the mode moves nothing under the box.
    controls::setField(m_preview);
    for (QWidget *box : {static_cast<QWidget *>(m_edit), static_cast<QWidget *>(m_preview)})
        box->setFixedHeight(kBoxHeight);
    m_stack->addWidget(m_edit);
    m_stack->addWidget(m_preview);
    // Every keystroke pushes the whole text to the setter, which in the form writes the record's
    // description.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (m_setValue)
            m_setValue(m_edit->toPlainText());
    });
    // However a tab was changed (pointer, keyboard or a screen reader's
    // toggle) it shows its page: a tab unchecked by itself is chosen again.
    connect(m_inputTab, &QPushButton::toggled, this, [this] { setInputMode(true); });
    connect(m_previewTab, &QPushButton::toggled, this, [this] { setInputMode(false); });
    connect(hints, &QPushButton::clicked, this, &ProductDescriptionInput::openHints);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    tabs->addWidget(m_inputTab, 1);
    tabs->addWidget(m_previewTab, 1);
    tabs->addSpacing(5);
    tabs->addWidget(hints);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(title);
    column->addLayout(tabs);
    column->addWidget(m_stack);
    setInputMode(true);
    // Reading order: the tabs and "?" above the text.
    setTabOrder(m_inputTab, m_previewTab);
    setTabOrder(m_previewTab, hints);
    setTabOrder(hints, m_edit);
    setTabOrder(m_edit, m_preview);
}

void ProductDescriptionInput::setInputMode(bool input)
{
    m_isInput = input;
    {
        // Signals are blocked while both tabs are set; otherwise each setChecked would emit
        // toggled and call this method again from inside itself.
        const QSignalBlocker inputTab(m_inputTab);
        const QSignalBlocker previewTab(m_previewTab);
        m_inputTab->setChecked(input);
        m_previewTab->setChecked(!input);
    }
    if (!input)
        m_preview->setMarkdownText(m_edit->toPlainText());
    m_stack->setCurrentIndex(input ? 0 : 1);
}

void ProductDescriptionInput::openHints()
{
    // Without a theme provider, the dialog falls back to the light theme.
    const ThemeData &theme =
        m_themeProvider ? m_themeProvider->getTheme() : ThemeData::lightTheme();
    auto *dialog = new DialogFrame(this, theme, QStringLiteral("Mark down Hints"));
    dialog->setObjectName(QStringLiteral("markdownHintsDialog"));
    dialog->setModal(false);
    // Non-modal and deleted on close, so the hints can stay open beside the text while the user
    // types.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *grid = new QGridLayout;
    // Each pair holds the raw text shown in the left column and the Markdown rendered in the right
    // column; the list samples render three items.
    const QList<QPair<QString, QString>> samples{
        {QStringLiteral("**Set Product to bold**"), QStringLiteral("**Set Product to bold**")},
        {QStringLiteral("_Set Product to italic_"), QStringLiteral("_Set Product to italic_")},
        {QStringLiteral("# Heading 1"), QStringLiteral("# Heading 1")},
        {QStringLiteral("## Heading 2"), QStringLiteral("## Heading 2")},
        {QStringLiteral("* product 1"), QStringLiteral("* product 1\n* product 2\n* product 3")},
        {QStringLiteral("1) product one"),
         QStringLiteral("1) product one\n2) product two\n3) product three")}};
    int row = 0;
    for (const auto &[raw, shown] : samples) {
        auto *label = new QLabel(raw, dialog);
        label->setTextFormat(Qt::PlainText);
        dialog->setTone(label, DialogFrame::Tone::Normal);
        auto *view = new MarkdownView(dialog);
        view->setTextInteractionFlags(Qt::NoTextInteraction);
        view->setMarkdownText(shown);
        // Samples starting with '*' or '1' get 110 pixels; that covers the bold sample as well as
        // both lists. The italic sample and the headings get 50.
        view->setFixedHeight(
            raw.startsWith(QLatin1Char('*')) || raw.startsWith(QLatin1Char('1')) ? 110 : 50);
        grid->addWidget(label, row, 0);
        grid->addWidget(view, row, 1);
        ++row;
    }
    dialog->body()->addLayout(grid);
    QPushButton *close = dialog->addButton(ButtonKind::Secondary, QStringLiteral("Close"),
                                           QStringLiteral("closeHintsButton"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
}

} // namespace products

ProductEditScreen::ProductEditScreen(Providers &providers, ChangeRoute changeRoute,
                                     QVariantMap routeData, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
{
    setObjectName(QStringLiteral("productEditScreen"));
    m_product = m_routeData.value(kProduct).value<ProductPtr>();
    // A product from the route data is edited in place and its ID kept; without one, an empty
    // record is created for a new product.
    if (m_product)
        m_productID = m_product->productID;
    else
        m_product = std::make_shared<ProductSchema>();
    const auto store = m_providers.storeProvider().fetchCacheStore();
    // The cached store, when there is one, stamps the record with the current employee and store.
    // Its store ID also scopes the category and unit fetches below.
    if (store) {
        m_product->employeeID = store->employeeID;
        m_product->storeID = store->storeID;
    }
    const ThemeProvider &theme = m_providers.themeProvider();

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("productForm"));
    m_header = new EditFormHeader(
        theme, isEditMode() ? QStringLiteral("Edit Product") : QStringLiteral("Add Product"),
        [this] { goBack(); }, content);
    m_name = new products::ProductNameInput(
        m_product, [this](const QString &text) { m_product->productName = text; }, content);
    m_alert = new products::ProductAlertQuantityInput(
        m_product, [this](const QString &text) { m_product->alertQuantity = text; }, content);
    m_description = new products::ProductDescriptionInput(
        m_product->description.value_or(QString()),
        [this](const QString &text) { m_product->description = text; }, content);
    // The hints dialog reads its theme from this provider.
    m_description->setThemeProvider(&m_providers.themeProvider());

    // An empty holder with its own layout. The category list inside it is rebuilt on each refresh
    // while the holder keeps its place in the column.
    m_categoryRow = new QWidget(content);
    new QVBoxLayout(m_categoryRow);
    m_categoryRow->layout()->setContentsMargins(0, 0, 0, 0);

    m_unitList = new products::ProductUnitList([this](const QString &name) { setUnit(name); },
                                               [this] { pushToUnitEditScreen(); }, content);
    m_date = new products::DatePicker(
        m_product->expiryDate, [this] { pickDate(); }, content);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(20);
    column->addWidget(m_header);
    column->addWidget(m_name);
    column->addWidget(m_alert);
    column->addWidget(m_description);
    column->addWidget(m_categoryRow);
    column->addWidget(m_unitList);
    column->addWidget(m_date);
    for (const QString &key : kSlotNames) {
        // Each slot picker reports its key back; both handlers run pickImage as a coroutine, one
        // from the camera and one from a file.
        auto *slot = new products::ProductImagePicker(
            key, theme,
            [this](const QString &imageKey) {
                fireAndForget(pickImage(imageKey, true), "taking a picture");
            },
            [this](const QString &imageKey) {
                fireAndForget(pickImage(imageKey, false), "picking a picture");
            },
            content);
        m_slots.append(slot);
        column->addWidget(slot);
    }
    m_save = new QPushButton(
        isEditMode() ? QStringLiteral("Update Product") : QStringLiteral("Add Product"), content);
    m_save->setObjectName(QStringLiteral("saveProductButton"));
    m_save->setAccessibleName(m_save->text());
    controls::setKind(m_save, ButtonKind::Primary);
    setBusyButton(m_save, isEditMode() ? QStringLiteral("Updating product...")
                                       : QStringLiteral("Adding product..."));
    connect(m_save, &QPushButton::clicked, this,
            [this] { fireAndForget(submitForm(), "saving a product"); });
    // Enter in a field saves, as the button does.
    for (FormField *field : std::initializer_list<FormField *>{m_name, m_alert})
        connect(field, &FormField::returnPressed, this,
                [this] { fireAndForget(submitForm(), "saving a product"); });
    column->addWidget(m_save);

    auto *block = new FormBlock(FormBlock::kEditMaxWidth);
    block->setContent(content);
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(block);
    pageLayout->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("productFormScroll"));
    focus_into_view::follow(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    watch(m_providers.categoryProvider());
    watch(m_providers.unitProvider());
    watch(m_providers.themeProvider());
    const QString storeID = m_product->storeID.value_or(QString());
    CategoryProvider &categories = m_providers.categoryProvider();
    UnitProvider &units = m_providers.unitProvider();
    // Both notify when they arrive; the rebuild only reads their lists.
    fireAndForget(categories.fetchCategories(storeID), "loading the categories");
    fireAndForget(units.fetchUnits(storeID), "loading the units");
    // refresh runs once before the lists arrive, so the category and unit rows start with whatever
    // the providers already hold.
    refresh();
    // Picture loading starts after the first refresh; its own refresh shows the slots once the
    // bytes are in.
    fireAndForget(getProduct(), "loading the product's pictures");
}

ProductEditScreen::~ProductEditScreen()
{
    // Files written for a save whose answer never came are deleted when the screen goes.
    removeWrittenFiles();
}

bool ProductEditScreen::isPurchaseMode() const
{
    // Only the exact page value "purchase" counts; a missing page or "product" means the product
    // list.
    return m_routeData.value(kPage).toString() == QLatin1String("purchase");
}

QString ProductEditScreen::title() const
{
    return m_header->title();
}

QString ProductEditScreen::expiryText() const
{
    return m_date->text();
}

ImageSlot *ProductEditScreen::slot(int index) const
{
    return m_slots.at(index);
}

FormDropDown *ProductEditScreen::unitDropDown() const
{
    return m_unitList->dropDown();
}

// Zero-based here, unlike the detail screen's version: 0 image, 1 imageTwo, 2 imageThree, any
// other value imageFour. It returns a reference so that pickImage can replace the text.
std::optional<QString> &ProductEditScreen::slotText(int slot)
{
    switch (slot) {
    case 0:
        return m_product->image;
    case 1:
        return m_product->imageTwo;
    case 2:
        return m_product->imageThree;
    default:
        return m_product->imageFour;
    }
}

void ProductEditScreen::refresh()
{
    // The category is named once the categories are there, also after opening.
    if (!m_selectedCategory && m_product->categoryID) {
        if (CategoryPtr c = m_providers.categoryProvider().getCategory(*m_product->categoryID))
            m_selectedCategory = c->category;
    }
    buildCategoryRow();
    // The current unit is passed so the list can select it among the fetched units.
    m_unitList->setUnits(m_providers.unitProvider().units(), m_product->unit);
    m_date->setDate(m_product->expiryDate);
    for (int i = 0; i < 4; ++i) {
        // With bytes only in slot 0, slots 0 and 1 show and slots 2 and 3 stay hidden, so pictures
        // are added one slot at a time.
        m_slots.at(i)->setImageBytes(m_bytes.at(i));
        // A slot shows once the slot before it holds a picture.
        m_slots.at(i)->setVisible(i == 0 || m_bytes.at(i - 1).has_value());
    }
}

void ProductEditScreen::buildCategoryRow()
{
    // The row is built anew: the focus, when it was on it, moves to the new one.
    const bool hadFocus = m_categoryList && m_categoryList->isAncestorOf(focusWidget());
    if (m_categoryList) {
        // A choice in the old row builds the new one from inside the drop-down's
        // own signal, which goes on using the drop-down after its handlers: the
        // old row goes once that signal is over.
        // Out of the layout and of this window's Tab chain at once.
        m_categoryRow->layout()->removeWidget(m_categoryList);
        m_categoryList->hide();
        m_categoryList->setParent(nullptr);
        m_categoryList->deleteLater();
    }
    m_categoryList = new CategoryList(
        m_providers.categoryProvider().categories(), m_selectedCategory,
        [this](const QString &name) { setCategory(name); },
        [this] { fireAndForget(pushToCategoryEditScreen(), "adding a category"); }, m_categoryRow);
    m_categoryRow->layout()->addWidget(m_categoryList);
    // Shown now, not by the layout's queued call: a Tab pressed before that
    // would pass over a row that is not visible yet.
    m_categoryList->show();
    // A new widget joins the end of the Tab chain; put it back after the description.
    setTabOrder(m_description->preview(), m_categoryList->dropDown());
    setTabOrder(m_categoryList->dropDown(), m_categoryList->addButton());
    if (hadFocus)
        m_categoryList->dropDown()->setFocus(Qt::OtherFocusReason);
}

void ProductEditScreen::setCategory(const QString &name)
{
    m_selectedCategory = name;
    // The ID of the first category with exactly that name is taken. With no match, the previous
    // categoryID stays while the shown name changes.
    for (const CategoryPtr &c : m_providers.categoryProvider().categories()) {
        if (c->category == name) {
            m_product->categoryID = c->categoryID;
            break;
        }
    }
    refresh();
}

void ProductEditScreen::setUnit(const QString &name)
{
    m_product->unit = name;
    refresh();
}

QCoro::Task<> ProductEditScreen::getProduct()
{
    QPointer<ProductEditScreen> self(this);
    // Kept from before any edit, so an update can send the category the product had when the form
    // opened.
    m_oldCategoryID = m_product->categoryID;
    ProductPtr record = m_product;
    // Downloads run one after another, only for slots whose text is a web address and whose bytes
    // are not yet set, so a picture picked meanwhile is not overwritten.
    for (int i = 0; i < 4; ++i) {
        const std::optional<QString> text = slotText(i);
        if (!text || !record_picture::isAddress(*text) || m_bytes.at(i))
            continue;
        QCoro::Task<std::optional<QByteArray>> downloading = record_picture::download(*text);
        const std::optional<QByteArray> bytes = co_await downloading;
        // The screen may be closed during a download; in that case nothing more is written.
        if (!self)
            co_return;
        if (!bytes)
            break; // the loading ends at a failed download; the texts stay
        m_bytes[i] = bytes;
    }
    // Texts that are not addresses are taken as base64 and decoded, so a record opened with inline
    // pictures also gets its bytes.
    for (int i = 0; i < 4; ++i) {
        const std::optional<QString> text = slotText(i);
        if (text && !text->isEmpty() && !record_picture::isAddress(*text) && !m_bytes.at(i))
            m_bytes[i] = record_picture::decodeBase64(*text);
    }
    m_imagesLoaded = true;
    refresh();
}

QCoro::Task<> ProductEditScreen::pickImage(QString imageKey, bool camera)
{
    // The key's position in kSlotNames is the slot; an unknown key gives -1 and the call ends.
    const int slot = int(kSlotNames.indexOf(imageKey));
    if (slot < 0)
        co_return;
    QPointer<ProductEditScreen> self(this);
    const auto source = camera ? ImageChooser::Source::Camera : ImageChooser::Source::Gallery;
    auto picking = pickPicture(source);
    const std::optional<PickedPictureFile> picked = co_await picking;
    if (!self || !picked)
        co_return; // cancelled or refused: the slot stays as it was
    const QByteArray &bytes = picked->bytes;
    // The bytes for display and the base64 text for saving are both replaced.
    m_bytes[slot] = bytes;
    // The third slot filled from the file chooser keeps the URL-safe alphabet.
    const bool urlSafe = slot == 2 && !camera;
    slotText(slot) = QString::fromLatin1(urlSafe ? bytes.toBase64(QByteArray::Base64UrlEncoding)
                                                 : bytes.toBase64());
    refresh();
}

void ProductEditScreen::pickDate()
{
    // The dialog opens at today's date, limited to the kFirstDay to kLastDay range.
    auto *dialog = new DatePickerDialog(QDate::currentDate(), kFirstDay, kLastDay, this,
                                        m_providers.themeProvider().getTheme());
    dialog->setObjectName(QStringLiteral("expiryDateDialog"));
    dialog->setAccessibleName(QStringLiteral("Expiry Date"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only an accepted dialog changes the date. The text is zero-padded year-month-day, the form
    // that expiryDate holds.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        m_product->expiryDate = dialog->selectedDate().toString(QStringLiteral("yyyy-MM-dd"));
        refresh();
    });
    dialog->open();
}

QCoro::Task<> ProductEditScreen::pushToCategoryEditScreen()
{
    QPointer<ProductEditScreen> self(this);
    setFocus();
    QCoro::Task<bool> asking =
        permitted(PermissionHelper::kCategory, PermissionHelper::Action::Add);
    const bool granted = co_await asking;
    if (!self || !granted)
        co_return;
    // The route passes the record itself, so the values entered so far travel with it to the
    // category form.
    m_changeRoute(QStringLiteral("/category_edit_screen"),
                  {{kProduct, QVariant::fromValue(m_product)}, {kPage, kProduct}});
}

void ProductEditScreen::pushToUnitEditScreen()
{
    setFocus();
    // Unlike the category form, no permission is asked before the unit form opens; the record
    // travels with the route here too.
    m_changeRoute(QStringLiteral("/unit_edit_screen"),
                  {{kProduct, QVariant::fromValue(m_product)}});
}

QCoro::Task<> ProductEditScreen::writePictureFiles(ProductPtr record)
{
    for (int i = 0; i < 4; ++i) {
        const std::optional<QString> text = slotText(i);
        // Every file field is cleared first, so a slot that is now empty or holds an address sends
        // no path left over from an earlier save.
        fileField(*record, i).reset();
        if (!text || text->isEmpty() || record_picture::isAddress(*text))
            continue;
        QCoro::Task<std::optional<QString>> writing = func_helper::base64ToImage(*text);
        // A failed write leaves the field empty and the slot's text unchanged.
        const std::optional<QString> path = co_await writing;
        if (path) {
            // Every written path is kept so that removeWrittenFiles can delete it after the
            // answer.
            m_written.append(*path);
            fileField(*record, i) = *path;
        }
    }
}

void ProductEditScreen::removeWrittenFiles()
{
    for (const QString &path : std::as_const(m_written))
        QFile::remove(path);
    m_written.clear();
    // The file fields are cleared on m_product, the same object that was submitted, so the record
    // keeps no path to a deleted file.
    for (int i = 0; i < 4; ++i)
        fileField(*m_product, i).reset();
}

QCoro::Task<> ProductEditScreen::submitForm()
{
    // While a save is in flight, further clicks and Enter presses are ignored.
    if (isBusy())
        co_return;
    const auto fail = [this](const QString &text) { showMessage(text, false); };
    // A pick the snack bar asks for: its control takes the focus, so that the
    // keyboard is where the form needs the user (as a refused field does).
    const auto refuse = [&fail](const QString &text, std::initializer_list<QWidget *> controls) {
        fail(text);
        for (QWidget *control : controls) {
            // The first control that can take the focus gets it; when the drop-down cannot, the
            // focus passes to its add button.
            if (scaling_view::isStop(control)) {
                control->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    };
    // Picks are checked in form order (unit, category, expiry date, then the first picture) before
    // the typed fields are validated; the first missing one stops the save.
    if (!m_product->unit) {
        refuse(QStringLiteral("Pick a unit"), {m_unitList->dropDown(), m_unitList->addButton()});
        co_return;
    }
    if (!m_product->categoryID) {
        refuse(QStringLiteral("Pick a category"),
               {m_categoryList->dropDown(), m_categoryList->addButton()});
        co_return;
    }
    if (!m_product->expiryDate) {
        refuse(QStringLiteral("Select expiry date"), {m_date->button()});
        co_return;
    }
    if (!m_product->image) {
        // The first slot's pick-from-file button is looked up by object name inside the slot.
        refuse(QStringLiteral("Select an image"),
               {m_slots.at(0)->findChild<QWidget *>(QStringLiteral("pickFromFileButton"))});
        co_return;
    }
    if (!FormField::validateAll({m_name, m_alert}))
        co_return;
    QPointer<ProductEditScreen> self(this);
    // The typed values are written into the record only now, after validation passed.
    m_product->productName = m_name->text();
    m_product->alertQuantity = m_alert->text();
    m_product->description = m_description->edit()->toPlainText();
    const bool editing = isEditMode();
    if (editing && m_product->image && record_picture::isAddress(*m_product->image) &&
        m_bytes.at(0)) {
        // The first picture is always sent again with an update; without its
        // bytes (the download failed) the address stays.
        m_product->image = QString::fromLatin1(m_bytes.at(0)->toBase64());
    }
    // The form is busy while the picture files are written; self is checked afterwards because the
    // screen may close during the writes.
    setBusy(true);
    QCoro::Task<> writing = writePictureFiles(m_product);
    co_await writing;
    if (!self)
        co_return;
    setBusy(false);

    ProductProvider &holder = m_providers.productProvider();
    // The lambda captures the shared pointer and the mode, so the request always sends this
    // record. source is the category the product had on opening, and it is sent only with an
    // update.
    const ProductPtr record = m_product;
    const QString source = m_oldCategoryID.value_or(QString());
    const auto send = [&holder, record, editing, source] {
        return editing ? holder.update(record, holder, source) : holder.insert(record, holder);
    };
    auto request = guardedRequest("saving a product", send, kSubmitPause);
    const auto answer = co_await request;
    if (!self)
        co_return;
    // Written files are removed as soon as the answer is in, whether it succeeded or not.
    removeWrittenFiles();
    // With no answer, the form stays open as it is.
    if (!answer)
        co_return;
    // The answer carries a "status" flag and, on refusal, a "response" text that is shown to the
    // user.
    if (!answer->value(QStringLiteral("status")).toBool()) {
        fail(answer->value(QStringLiteral("response")).toString());
        co_return;
    }
    if (editing) {
        onBackPressed(QStringLiteral("Product update successful"));
        co_return;
    }
    m_providers.categoryProvider().categories().clear();
    // In purchase mode, an added product returns to the purchase form without a success message;
    // otherwise the message shows and the product list opens.
    if (isPurchaseMode()) {
        m_changeRoute(QStringLiteral("/purchase_edit_screen"), purchaseData());
        co_return;
    }
    onBackPressed(QStringLiteral("Product added successfully"));
}

void ProductEditScreen::onBackPressed(const QString &message)
{
    // Used after a successful save: the message shows as a success, then the route goes back where
    // the form came from.
    showMessage(message, true);
    if (isPurchaseMode())
        m_changeRoute(QStringLiteral("/purchase_edit_screen"), purchaseData());
    else
        m_changeRoute(QStringLiteral("/product"), {});
}

QVariantMap ProductEditScreen::purchaseData() const
{
    // The purchase the form was opened from goes back with it: the purchase
    // form would otherwise start an empty one and its lines would be lost.
    const QVariant purchase = m_routeData.value(QStringLiteral("purchase"));
    // An invalid or null value leaves the map empty, which goBack reads as not coming from a
    // purchase.
    if (purchase.isValid() && !purchase.isNull())
        return {{QStringLiteral("purchase"), purchase}};
    return {};
}

void ProductEditScreen::goBack()
{
    // The test here is the presence of a purchase, not the page value: a purchase-mode form
    // without purchase data goes back to the product list.
    const QVariantMap purchase = purchaseData();
    if (!purchase.isEmpty()) {
        m_changeRoute(QStringLiteral("/purchase_edit_screen"), purchase);
        return;
    }
    m_changeRoute(QStringLiteral("/product"), {});
}
