#pragma once

#include "controllers/category_provider.h"
#include "views/components/screen.h"
#include "widget/image_chooser.h"

#include <QByteArray>

#include <chrono>
#include <optional>

class CategoryImagePicker;
class EditFormHeader;
class FormBlock;
class FormField;
class QPushButton;

// The form that adds a category or changes one (route "/category_edit_screen").
// Route data: "category_id" (absent: a new category), "category" (the card's
// record), "page" ("category" or "product": the opener) and "product" (the
// product form's record, handed back unchanged on return).
class CategoryEditScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRequestPause{200};

    CategoryEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                       QWidget *parent = nullptr);

    bool isEditMode() const { return !m_categoryID.isEmpty(); }
    QString title() const;
    FormField *nameField() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }
    CategoryImagePicker *imagePicker() const { return m_picker; }
    const std::optional<QByteArray> &imageBytes() const { return m_imageBytes; }
    const std::optional<QString> &imageBase64() const { return m_imageBase64; }

    // The way back to the opener; also the system back action's.
    void onBackPressed();

signals:
    // The stored picture's download has ended (taken or not).
    void pictureArrived();

private:
    void openCategory();
    QCoro::Task<> downloadPicture(QString address);
    QCoro::Task<> pickImage(ImageChooser::Source source);
    QCoro::Task<> submitForm();
    void showPicture();

    QString m_categoryID;
    CategoryPtr m_category;
    QString m_categoryName;
    bool m_picked = false; // a picture was picked in this form
    std::optional<QByteArray> m_imageBytes;
    std::optional<QString> m_imageBase64;
    int m_saved = 0;

    EditFormHeader *m_header;
    CategoryImagePicker *m_picker;
    FormField *m_name;
    QPushButton *m_save;
    FormBlock *m_block;
};
