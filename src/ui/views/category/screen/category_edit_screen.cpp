#include "views/category/screen/category_edit_screen.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/picked_picture.h"
#include "views/category/item/category_image_picker.h"
#include "views/components/edit_form_header.h"
#include "views/components/form_block.h"
#include "views/components/form_field.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"
#include "widget/record_picture.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kPage = QStringLiteral("page");
const QString kProduct = QStringLiteral("product");

QString toBase64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}
} // namespace

CategoryEditScreen::CategoryEditScreen(Providers &providers, ChangeRoute changeRoute,
                                       QVariantMap routeData, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
    , m_categoryID(m_routeData.value(QStringLiteral("category_id")).toString())
{
    setObjectName(QStringLiteral("categoryEditScreen"));
    const ThemeProvider &theme = m_providers.themeProvider();
    openCategory();

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("categoryForm"));
    m_header = new EditFormHeader(
        theme, isEditMode() ? QStringLiteral("Edit Category") : QStringLiteral("Add Category"),
        [this] { onBackPressed(); }, content);
    m_picker = new CategoryImagePicker(
        theme, m_imageBytes,
        [this] { fireAndForget(pickImage(ImageChooser::Source::Gallery), "picking a picture"); },
        [this] { fireAndForget(pickImage(ImageChooser::Source::Camera), "taking a picture"); },
        content);
    m_name = new FormField(QStringLiteral("Category Name"), QStringLiteral("categoryNameField"),
                           FormField::Kind::Text, content);
    m_name->setValidator([](const QString &text) {
        return text.isEmpty() ? QStringLiteral("Enter category name") : QString();
    });
    if (isEditMode())
        m_name->edit()->setText(m_categoryName);
    m_save = new QPushButton(
        isEditMode() ? QStringLiteral("Update Category") : QStringLiteral("Add Category"), content);
    m_save->setObjectName(QStringLiteral("saveCategoryButton"));
    m_save->setAccessibleName(m_save->text());
    controls::setKind(m_save, ButtonKind::Primary);
    setBusyButton(m_save, isEditMode() ? QStringLiteral("Updating category...")
                                       : QStringLiteral("Adding category..."));
    connect(m_save, &QPushButton::clicked, this,
            [this] { fireAndForget(submitForm(), "saving a category"); });
    connect(m_name, &FormField::returnPressed, this,
            [this] { fireAndForget(submitForm(), "saving a category"); });

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_picker);
    column->addSpacing(20);
    column->addWidget(m_name);
    column->addSpacing(24);
    column->addWidget(m_save);

    m_block = new FormBlock(FormBlock::kEditMaxWidth);
    m_block->setContent(content);
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_block);
    pageLayout->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("categoryFormScroll"));
    focus_into_view::follow(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    setTabOrder(m_header->backButton(), m_name->edit());
    setTabOrder(m_name->edit(), m_save);
}

QString CategoryEditScreen::title() const
{
    return m_header->title();
}

void CategoryEditScreen::openCategory()
{
    if (!isEditMode())
        return;
    // The holder's record; when the list no longer holds it, the card's.
    m_category = m_providers.categoryProvider().getCategory(m_categoryID);
    if (!m_category)
        m_category = m_routeData.value(QStringLiteral("category")).value<CategoryPtr>();
    if (!m_category)
        return;
    m_categoryName = m_category->category.value_or(QString());
    const QString image = m_category->image.value_or(QString());
    if (image.trimmed().isEmpty())
        return;
    if (record_picture::isAddress(image)) {
        fireAndForget(downloadPicture(image), "downloading a category picture");
        return;
    }
    if (const auto bytes = record_picture::decodeBase64(image)) {
        m_imageBytes = *bytes;
        m_imageBase64 = image;
    }
}

QCoro::Task<> CategoryEditScreen::downloadPicture(QString address)
{
    QPointer<CategoryEditScreen> self(this);
    QCoro::Task<std::optional<QByteArray>> downloading = record_picture::download(address);
    const std::optional<QByteArray> bytes = co_await downloading;
    if (!self)
        co_return;
    // A picture picked meanwhile wins.
    if (bytes && !m_imageBase64) {
        m_imageBytes = *bytes;
        m_imageBase64 = toBase64(*bytes);
        showPicture();
    }
    emit pictureArrived();
}

QCoro::Task<> CategoryEditScreen::pickImage(ImageChooser::Source source)
{
    QPointer<CategoryEditScreen> self(this);
    auto picking = pickPicture(source);
    const std::optional<PickedPictureFile> picked = co_await picking;
    if (!self || !picked)
        co_return; // cancelled or refused: the picture stays as it was
    m_picked = true;
    m_imageBytes = picked->bytes;
    m_imageBase64 = toBase64(picked->bytes);
    m_saved = 1;
    showPicture();
}

void CategoryEditScreen::showPicture()
{
    m_picker->setImageBytes(m_imageBytes);
}

QCoro::Task<> CategoryEditScreen::submitForm()
{
    if (isBusy() || !FormField::validateAll({m_name}))
        co_return;
    QPointer<CategoryEditScreen> self(this);
    m_categoryName = m_name->text();
    m_saved = 1;

    Providers &providers = m_providers;
    const auto store = providers.storeProvider().fetchCacheStore();
    const QString storeID = store->storeID.value_or(QString());
    const QString employeeID = store->employeeID.value_or(QString());
    const QString name = m_categoryName;
    const QString categoryID = m_categoryID;
    const bool editing = isEditMode();
    std::optional<QString> image = m_imageBase64;
    if (editing && m_imageBytes)
        image = toBase64(*m_imageBytes);
    // A stored address whose download has not arrived (or failed) stays the
    // category's picture: it is kept, not emptied.
    if (editing && !image && m_category && m_category->image &&
        record_picture::isAddress(*m_category->image))
        image = m_category->image;
    // The upload sends the bytes read at the pick, not the chosen file again.
    const std::optional<QByteArray> picked = m_picked ? m_imageBytes : std::nullopt;
    const auto send = [&providers, editing, storeID, employeeID, categoryID, name, image, picked] {
        CategoryProvider *holder = &providers.categoryProvider();
        return picked_picture::sendWithPicture(picked, [holder, editing, storeID, employeeID,
                                                        categoryID, name,
                                                        image](std::optional<QString> file) {
            return editing ? holder->update(storeID, employeeID, categoryID, name, image, file)
                           : holder->insert(storeID, employeeID, name, image, file);
        });
    };
    auto request = guardedRequest("saving a category", send, kRequestPause);
    const auto answer = co_await request;
    if (!self || !answer)
        co_return;
    if (!answer->value(QStringLiteral("status")).toBool()) {
        showMessage(answer->value(QStringLiteral("response")).toString(), false);
        co_return;
    }
    if (editing || m_routeData.value(kPage).toString() == kProduct)
        m_providers.categoryProvider().categories().clear();
    onBackPressed();
}

void CategoryEditScreen::onBackPressed()
{
    if (m_routeData.value(kPage).toString() == QLatin1String("category")) {
        m_changeRoute(QStringLiteral("/category"), {});
        return;
    }
    m_changeRoute(QStringLiteral("/product_edit_screen"),
                  {{kProduct, m_routeData.value(kProduct)}});
}
