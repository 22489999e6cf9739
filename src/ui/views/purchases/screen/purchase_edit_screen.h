#pragma once

#include "controllers/product_provider.h"
#include "controllers/purchase_provider.h"
#include "controllers/supplier_provider.h"
#include "schema/purchase_schema.h"
#include "views/components/screen.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class EditFormHeader;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
struct StoreSchema;

namespace purchases {
class DatePicker;
class DueInput;
class FilePickerInput;
class InvoiceInput;
class LineCard;
class NoteInput;
class ProductList;
class PurchaseField;
class SupplierList;
} // namespace purchases

// The purchase form. In add mode ("Add Stock") it records a purchase from a
// supplier: one line per product with its prices, tax, quantity and amount
// paid, the date, the supplier's invoice number, an optional picture of the
// invoice and a note. In edit mode ("Edit Stock") it changes a recorded
// purchase's header and the amount still due; lines never change here.
//
// Ways in (route data): nothing (a new purchase, with the product picker),
// "product" (one line for that product, no picker), "purchaseFromDetail"
// with "purchaseID" (edit mode), "purchase" (the purchase in progress, back
// from the supplier form). Saving asks for the "Purchase" permission.
class PurchaseEditScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRequestPause{200};
    static inline const QDate kFirstDay{2001, 1, 1};
    static inline const QDate kLastDay{2121, 1, 1};

    PurchaseEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                       QWidget *parent = nullptr);
    ~PurchaseEditScreen() override;

    bool isEditing() const { return m_purchase->purchaseID.has_value(); }
    PurchaseDraftPtr purchase() const { return m_purchase; }
    QPushButton *submitButton() const { return m_submit; }
    purchases::LineCard *cardOf(const QString &productID) const;

    // The form's operations, as the pickers, fields and buttons use them.
    void getPurchase();
    void setSuppliers(SupplierPtr supplier);
    void setProducts(ProductPtr product);
    void setCostPrice(const QString &text, const QString &productID);
    void setSellingPrice(const QString &text, const QString &productID);
    void setQuantity(const QString &text, const QString &productID);
    void setItemLeft(const QString &text, const QString &productID);
    void setTax(const QString &text, const QString &productID);
    void setAmount(const QString &text, const QString &productID);
    void setInvoice(const QString &text);
    void setNote(const QString &text);
    void setDue(const QString &text);
    QCoro::Task<> _pickDate();
    QCoro::Task<> _pickFile();
    QCoro::Task<> pushToSupplierEditScreen();
    void _submitForm();
    QCoro::Task<bool> _onBackPressed();

protected:
    void refresh() override;

private:
    void setLineText(std::optional<QString> PurchaseProductSchema::*field, const QString &text,
                     const QString &productID);
    void removeLine(const QString &productID);
    purchases::LineCard *addCard(const PurchaseProductSchema &line);
    // Puts the cards' controls in the Tab chain where the cards show.
    void orderLineCards();
    QList<purchases::PurchaseField *> fields() const;
    QCoro::Task<> loadSuppliers();
    QCoro::Task<> loadProducts();
    QCoro::Task<> loadInvoiceImage(QString address);
    QCoro::Task<> save();
    void goBack();
    void showSupplierName();
    void applyTheme();
    QString storeID() const;
    // The store's currency, in which the form's money is typed.
    QString currency() const;

    std::shared_ptr<StoreSchema> m_store;
    PurchaseDraftPtr m_purchase;
    ProductPtr m_product;
    PurchasePtr m_purchaseFromDetail;
    std::optional<QString> m_selectedProductID;
    std::optional<QString> m_selectedProductName;
    std::optional<QString> m_filePath;
    std::optional<QString> m_total;
    SupplierList m_loadedSuppliers;
    ProductList m_loadedProducts;
    bool m_isLoaded = false;
    bool m_isSubmitted = false;
    bool m_fromProduct = false;

    EditFormHeader *m_header;
    QLabel *m_title;
    QStackedWidget *m_supplierSlot;
    purchases::SupplierList *m_supplierList;
    QStackedWidget *m_productSlot = nullptr;
    purchases::ProductList *m_productList = nullptr;
    QVBoxLayout *m_lines;
    QHash<QString, QPointer<purchases::LineCard>> m_cards;
    purchases::DatePicker *m_date;
    purchases::InvoiceInput *m_invoice;
    purchases::FilePickerInput *m_file;
    purchases::NoteInput *m_note;
    purchases::DueInput *m_due = nullptr;
    QPushButton *m_submit;
};
