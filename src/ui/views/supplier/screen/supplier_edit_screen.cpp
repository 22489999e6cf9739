#include "views/supplier/screen/supplier_edit_screen.h"

#include "constants/constants.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/permission_helper.h"
#include "views/components/form_block.h"
#include "views/components/form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kPurchase = QStringLiteral("purchase");

FormField::Validator required(const QString &message)
{
    // Only empty text is refused: blanks are a value.
    return [message](const QString &text) { return text.isEmpty() ? message : QString(); };
}

QCoro::Task<QVariantMap> saveSupplier(Providers *providers, std::shared_ptr<StoreSchema> store,
                                      SupplierPtr record, bool editing)
{
    using Action = PermissionHelper::Action;
    const bool allowed =
        co_await PermissionHelper::hasPermission(*providers, store, PermissionHelper::kSupplier);
    if (!allowed) {
        const QString refusal = PermissionHelper::refusalText(editing ? Action::Edit : Action::Add,
                                                              PermissionHelper::kSupplier);
        co_return QVariantMap{{QStringLiteral("status"), false},
                              {QStringLiteral("response"), refusal}};
    }
    SupplierProvider &suppliers = providers->supplierProvider();
    const SupplierSchema copy = *record;
    // One co_await per statement: GCC 12 mishandles co_await inside ?:.
    if (editing) {
        const QVariantMap updated = co_await suppliers.update(copy);
        co_return updated;
    }
    const QVariantMap added = co_await suppliers.insert(copy);
    co_return added;
}

} // namespace

SupplierEditScreen::SupplierEditScreen(Providers &providers, ChangeRoute changeRoute,
                                       QVariantMap routeData, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
    , m_suppliers(providers.supplierProvider())
    , m_store(providers.storeProvider().fetchCacheStore())
    , m_record(std::make_shared<SupplierSchema>())
    , m_back(new QToolButton)
    , m_titleGap(new QWidget)
    , m_title(new QLabel)
    , m_name(
          new FormField(tr("Supplier Name"), QStringLiteral("supplierName"), FormField::Kind::Text))
    , m_mobile(
          new FormField(tr("Mobile Address"), QStringLiteral("mobile"), FormField::Kind::Number))
    , m_email(new FormField(tr("Email"), QStringLiteral("email"), FormField::Kind::Email))
    , m_address(
          new FormField(tr("Company Address"), QStringLiteral("address"), FormField::Kind::Text))
    , m_submit(new QPushButton)
{
    setObjectName(QStringLiteral("supplierEditScreen"));
    const QVariant id = m_routeData.value(QStringLiteral("supplier_id"));
    if (id.isValid() && !id.isNull())
        m_supplierID = id.toString();
    if (m_supplierID) {
        // The provider's own record: the list shows what is saved into it.
        if (SupplierPtr held = m_suppliers.getSupplier(*m_supplierID))
            m_record = held;
        else
            m_missing = true;
    }

    m_back->setObjectName(QStringLiteral("back"));
    m_back->setAccessibleName(tr("Back"));
    m_back->setArrowType(Qt::LeftArrow);
    m_titleGap->setFixedWidth(8);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setText(isEditing() ? tr("Edit Supplier") : tr("Add Supplier"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(27);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);

    m_name->setValidator(required(tr("Enter supplier name")));
    m_mobile->setValidator(required(tr("Enter telephone number")));
    m_email->setValidator(required(tr("Enter email address")));
    m_address->setValidator(required(tr("Enter supplier's company address")));
    m_mobile->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    if (isEditing()) {
        m_name->edit()->setText(m_record->supplier.value_or(QString()));
        m_mobile->edit()->setText(m_record->mobile.value_or(QString()));
        m_email->edit()->setText(m_record->email.value_or(QString()));
        m_address->edit()->setText(m_record->address.value_or(QString()));
    }
    m_submit->setObjectName(QStringLiteral("submit"));
    m_submit->setText(isEditing() ? tr("Update Supplier") : tr("Add Supplier"));
    m_submit->setAccessibleName(m_submit->text());
    setBusyButton(m_submit, isEditing() ? tr("Updating supplier...") : tr("Adding supplier..."));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    titleRow->addWidget(m_back);
    titleRow->addWidget(m_titleGap);
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);
    for (FormField *field : {m_name, m_mobile, m_email, m_address}) {
        column->addWidget(field);
        connect(field, &FormField::returnPressed, this, &SupplierEditScreen::_submitForm);
    }
    column->addWidget(m_submit);
    auto *block = new FormBlock(FormBlock::kEditMaxWidth);
    block->setContent(content);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(block);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(m_back, &QToolButton::clicked, this, &SupplierEditScreen::goBack);
    connect(m_submit, &QPushButton::clicked, this, &SupplierEditScreen::_submitForm);
}

void SupplierEditScreen::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    if (!m_missing)
        return;
    // A supplier the list no longer holds cannot be edited: back to the list.
    m_missing = false;
    QTimer::singleShot(0, this, [this] {
        showMessage(tr("Supplier not found"), false);
        m_changeRoute(QStringLiteral("/suppliers"), {});
    });
}

void SupplierEditScreen::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    m_titleGap->setVisible(window()->width() < Constants::kSideBarMinWidth);
}

void SupplierEditScreen::goBack()
{
    const QVariant purchase = m_routeData.value(kPurchase);
    if (purchase.isValid() && !purchase.isNull())
        m_changeRoute(QStringLiteral("/purchase_edit_screen"), {{kPurchase, purchase}});
    else
        m_changeRoute(QStringLiteral("/suppliers"), {});
}

bool SupplierEditScreen::_onBackPressed()
{
    if (m_routeData.value(QStringLiteral("page")).toString() == QLatin1String("supplier"))
        m_changeRoute(QStringLiteral("/suppliers"), {});
    else
        m_changeRoute(QStringLiteral("/purchase_edit_screen"),
                      {{kPurchase, m_routeData.value(kPurchase)}});
    return true;
}

void SupplierEditScreen::_submitForm()
{
    if (isBusy())
        return;
    m_record->storeID = m_store->storeID;
    m_record->employeeID = m_store->employeeID;
    bool valid = true;
    for (FormField *field : {m_name, m_mobile, m_email, m_address})
        valid = field->validate() && valid;
    if (!valid)
        return;
    m_record->supplier = m_name->text();
    m_record->mobile = m_mobile->text();
    m_record->email = m_email->text();
    m_record->address = m_address->text();
    fireAndForget(save(), "saving the supplier");
}

QCoro::Task<> SupplierEditScreen::save()
{
    Providers *providers = &m_providers;
    const std::shared_ptr<StoreSchema> store = m_store;
    const SupplierPtr record = m_record;
    const bool editing = isEditing();
    const auto send = [providers, store, record, editing] {
        return saveSupplier(providers, store, record, editing);
    };
    auto request = guardedRequest("saving the supplier", send, kRequestPause);
    const std::optional<QVariantMap> result = co_await request;
    if (!result)
        co_return;
    if (result->value(QStringLiteral("status")).toBool()) {
        _onBackPressed();
        co_return;
    }
    showMessage(result->value(QStringLiteral("response")).toString(), false);
}
