#pragma once

#include "controllers/purchase_provider.h"
#include "controllers/supplier_provider.h"
#include "views/components/screen.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
struct StoreSchema;

// One purchase as a printed sheet: the supplier ("From"), the store ("Bill
// To"), the day and the supplier's invoice number, the purchased lines with
// the sub total, the tax, the amount still due and the total, and "Download
// File" where the purchase has a picture of its invoice. "Edit" (with the
// "Purchase" permission) opens the purchase form on the header. The back
// arrow, to "/purchase", stands at every width.
class PurchaseDetailScreen : public Screen
{
    Q_OBJECT
public:
    PurchaseDetailScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                         QWidget *parent = nullptr);
    ~PurchaseDetailScreen() override;

    QString genID() const { return m_genID; }
    // True once the lines request has ended (with lines or without).
    bool isLoaded() const { return m_loaded; }
    QWidget *sheet() const { return m_sheet; }
    // Saves the invoice picture on the device; false where nothing was saved.
    QCoro::Task<bool> downloadPurchaseNote(QString file);

private:
    QCoro::Task<> load();
    QCoro::Task<> edit();
    void buildSheet(const QList<PurchaseProductSchema> &lines);
    QWidget *partiesBand();
    void applyTheme();

    std::shared_ptr<StoreSchema> m_store;
    QString m_supplierID;
    QString m_date;
    QString m_genID;
    QString m_purchaseID;
    QString m_invoiceID;
    PurchasePtr m_header;
    SupplierPtr m_supplier;
    bool m_loaded = false;

    QToolButton *m_back;
    QLabel *m_title;
    QPushButton *m_edit;
    QStackedWidget *m_body;
    QWidget *m_sheet;
    QVBoxLayout *m_sheetLayout;
};
