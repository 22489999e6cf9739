#pragma once

#include "controllers/product_provider.h"
#include "views/components/screen.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>

#include <array>
#include <chrono>
#include <optional>

class CategoryList;
class EditFormHeader;
class FormBlock;
class FormDropDown;
class ImageSlot;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ThemeProvider;

namespace products {
class DatePicker;
class MarkdownView;
class ProductAlertQuantityInput;
class ProductImagePicker;
class ProductNameInput;
class ProductUnitList;

// The description editor: "Input" (the text) and "Preview" (its Markdown),
// with "?" opening the Markdown hints.
class ProductDescriptionInput : public QWidget
{
    Q_OBJECT
public:
    // The height of the text box and of its preview alike.
    static constexpr int kBoxHeight = 400;

    ProductDescriptionInput(const QString &text, std::function<void(const QString &)> setValue,
                            QWidget *parent = nullptr);
    bool isInput() const { return m_isInput; }
    QPlainTextEdit *edit() const { return m_edit; }
    MarkdownView *preview() const { return m_preview; }
    void setInputMode(bool input);
    // The theme the hints dialog takes (the light one until set).
    void setThemeProvider(const ThemeProvider *theme) { m_themeProvider = theme; }
    void openHints();

private:
    std::function<void(const QString &)> m_setValue;
    const ThemeProvider *m_themeProvider = nullptr;
    bool m_isInput = true;
    QPushButton *m_inputTab;
    QPushButton *m_previewTab;
    QStackedWidget *m_stack;
    QPlainTextEdit *m_edit;
    MarkdownView *m_preview;
};
} // namespace products

// The product form (route "/product_edit_screen"): adds a product, edits one
// (the very record the list shows), or adds one for the purchase form.
class ProductEditScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSubmitPause{200};
    static inline const QDate kFirstDay{2001, 1, 1};
    static inline const QDate kLastDay{2121, 1, 1};

    ProductEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                      QWidget *parent = nullptr);
    ~ProductEditScreen() override;

    const ProductPtr &product() const { return m_product; }
    bool isEditMode() const { return m_productID.has_value(); }
    bool isPurchaseMode() const;
    QString title() const;
    bool imagesLoaded() const { return m_imagesLoaded; }
    const std::optional<QString> &selectedCategory() const { return m_selectedCategory; }
    ImageSlot *slot(int index) const;
    std::optional<QByteArray> slotBytes(int index) const { return m_bytes.at(index); }
    CategoryList *categoryList() const { return m_categoryList; }
    FormDropDown *unitDropDown() const;
    QString expiryText() const;
    // Files written for the pictures of the save under way.
    const QStringList &writtenFiles() const { return m_written; }

    void setCategory(const QString &name);
    void setUnit(const QString &name);

protected:
    void refresh() override;

private:
    QCoro::Task<> getProduct();
    QCoro::Task<> pickImage(QString imageKey, bool camera);
    void pickDate();
    QCoro::Task<> pushToCategoryEditScreen();
    void pushToUnitEditScreen();
    QCoro::Task<> submitForm();
    QCoro::Task<> writePictureFiles(ProductPtr record);
    void removeWrittenFiles();
    void onBackPressed(const QString &message);
    // {"purchase": the route data's purchase} when it holds one, else empty.
    QVariantMap purchaseData() const;
    void goBack();
    void buildCategoryRow();
    std::optional<QString> &slotText(int slot);

    ProductPtr m_product;
    std::optional<QString> m_productID;
    std::optional<QString> m_oldCategoryID;
    std::optional<QString> m_selectedCategory;
    std::array<std::optional<QByteArray>, 4> m_bytes;
    bool m_imagesLoaded = false;
    QStringList m_written;

    EditFormHeader *m_header;
    products::ProductNameInput *m_name;
    products::ProductAlertQuantityInput *m_alert;
    products::ProductDescriptionInput *m_description;
    QWidget *m_categoryRow;
    CategoryList *m_categoryList = nullptr;
    products::ProductUnitList *m_unitList;
    products::DatePicker *m_date;
    QList<products::ProductImagePicker *> m_slots;
    QPushButton *m_save;
};
