#pragma once

#include "controllers/product_provider.h"
#include "helper/permission_helper.h"
#include "views/components/screen.h"

#include <QTextBrowser>

#include <chrono>

class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class RecordPicture;

namespace products {

// Shows a product's description, Markdown written by users: raw HTML is not
// rendered, no resource (image, style sheet) is loaded and no link followed.
class MarkdownView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit MarkdownView(QWidget *parent = nullptr);
    void setMarkdownText(const QString &text);

    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace products

// One product of the catalogue (route "/product_detail"): its pictures, the
// low-stock warning, its facts and description, with Edit and Delete.
class ProductDetailScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDeletePause{200};

    ProductDetailScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                        QWidget *parent = nullptr);

    const ProductPtr &product() const { return m_product; }
    int selectedImage() const { return m_selectedImage; }
    RecordPicture *largePicture() const { return m_large; }
    QList<RecordPicture *> thumbnails() const { return m_thumbs; }
    // The facts table as label -> value.
    QMap<QString, QString> facts() const;
    bool showsLowStock() const;
    bool showsDescription() const;
    products::MarkdownView *descriptionView() const { return m_description; }

    void selectImage(int slot);

protected:
    void refresh() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> edit();
    QCoro::Task<> remove();
    QCoro::Task<> deleteProduct();
    void applyTheme();
    void buildThumbnails();
    std::optional<QString> slotText(int slot) const;

    ProductPtr m_product;
    int m_selectedImage = 1;
    QToolButton *m_back;
    QLabel *m_title;
    QToolButton *m_edit;
    QToolButton *m_delete;
    RecordPicture *m_large;
    QWidget *m_thumbRow;
    QList<RecordPicture *> m_thumbs;
    QPushButton *m_lowStock;
    QLabel *m_categoryLabel;
    QLabel *m_category;
    QGridLayout *m_table;
    QMap<QString, QLabel *> m_values;
    QLabel *m_descriptionLabel;
    products::MarkdownView *m_description;
};
