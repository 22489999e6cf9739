#include "views/customers/screen/customer_edit_screen.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/fire_and_forget.h"
#include "views/components/form_block.h"
#include "views/components/form_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kMale = QStringLiteral("Male");

FormField::Validator required(const QString &message)
{
    // Only empty text is refused: blanks are a value.
    return [message](const QString &text) { return text.isEmpty() ? message : QString(); };
}

QCoro::Task<QVariantMap> saveCustomer(CustomerProvider *customers, CustomerPtr record, bool editing)
{
    if (!editing) {
        const QVariantMap added = co_await customers->insert(*record);
        co_return added;
    }
    // The list's copy of the totals may be stale: send the stored ones.
    co_await customers->takeStoredTotals(record);
    const QVariantMap updated = co_await customers->update(*record);
    co_return updated;
}

} // namespace

CustomerEditScreen::CustomerEditScreen(Providers &providers, ChangeRoute changeRoute,
                                       QVariantMap routeData, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
    , m_customers(providers.customerProvider())
    , m_store(providers.storeProvider().fetchCacheStore())
    , m_record(std::make_shared<CustomerSchema>())
    , m_back(new QToolButton)
    , m_title(new QLabel)
    , m_name(
          new FormField(tr("Customer Name"), QStringLiteral("customerName"), FormField::Kind::Text))
    , m_mobile(
          new FormField(tr("Mobile Address"), QStringLiteral("mobile"), FormField::Kind::Number))
    , m_email(new FormField(tr("Email"), QStringLiteral("email"), FormField::Kind::Email))
    , m_address(
          new FormField(tr("Customer Address"), QStringLiteral("address"), FormField::Kind::Text))
    , m_gender(new QComboBox)
    , m_submit(new QPushButton)
{
    setObjectName(QStringLiteral("customerEditScreen"));
    // The route data: the new record takes the store first; an edit then
    // works on the list's record itself, which keeps its own store.
    const QVariant id = m_routeData.value(QStringLiteral("customer_id"));
    if (id.isValid() && !id.isNull())
        m_customerID = id.toString();
    const QVariant type = m_routeData.value(QStringLiteral("type"));
    if (type.isValid() && !type.isNull())
        m_type = type.toInt();
    m_record->storeID = m_store->storeID;
    if (m_customerID) {
        const CustomerPtr passed =
            m_routeData.value(QStringLiteral("customer")).value<CustomerPtr>();
        if (passed)
            m_record = passed;
    }

    m_back->setObjectName(QStringLiteral("back"));
    m_back->setAccessibleName(tr("Back"));
    m_back->setArrowType(Qt::LeftArrow);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setText(isEditing() ? tr("Edit Customer") : tr("Add Customer"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(27);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);

    m_name->setValidator(required(tr("Enter customer's name")));
    m_mobile->setValidator(required(tr("Enter telephone number")));
    m_email->setValidator(required(tr("Enter email address")));
    m_address->setValidator(required(tr("Enter customer's address")));
    if (isEditing()) {
        m_name->edit()->setText(m_record->name.value_or(QString()));
        m_mobile->edit()->setText(m_record->mobile.value_or(QString()));
        m_email->edit()->setText(m_record->email.value_or(QString()));
        m_address->edit()->setText(m_record->address.value_or(QString()));
    }
    m_mobile->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_gender->setObjectName(QStringLiteral("gender"));
    m_gender->setAccessibleName(tr("Gender"));
    m_gender->addItems({kMale, QStringLiteral("Female")});
    m_gender->setCurrentText(m_record->gender.value_or(kMale));
    connect(m_gender, &QComboBox::currentTextChanged, this,
            [this](const QString &gender) { m_record->gender = gender; });
    m_submit->setObjectName(QStringLiteral("submit"));
    m_submit->setText(isEditing() ? tr("Update customer") : tr("Add customer"));
    m_submit->setAccessibleName(m_submit->text());
    setBusyButton(m_submit, isEditing() ? tr("Updating customer") : tr("Adding customer..."));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_back);
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);
    for (FormField *field : {m_name, m_mobile, m_email, m_address}) {
        column->addWidget(field);
        connect(field, &FormField::returnPressed, this, &CustomerEditScreen::submit);
    }
    column->addWidget(m_gender);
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

    connect(m_back, &QToolButton::clicked, this,
            [this] { m_changeRoute(QStringLiteral("/customers"), {}); });
    connect(m_submit, &QPushButton::clicked, this, &CustomerEditScreen::submit);
}

void CustomerEditScreen::onBackPressed()
{
    if (m_type.value_or(-1) >= 0 && m_submitted)
        m_changeRoute(QStringLiteral("/customers"), {});
    else
        m_changeRoute(QStringLiteral("/"), {});
}

void CustomerEditScreen::submit()
{
    if (isBusy())
        return;
    if (!m_record->gender)
        m_record->gender = kMale;
    bool valid = true;
    for (FormField *field : {m_name, m_mobile, m_email, m_address})
        valid = field->validate() && valid;
    if (!valid)
        return;
    m_record->name = m_name->text();
    m_record->mobile = m_mobile->text();
    m_record->email = m_email->text();
    m_record->address = m_address->text();
    m_submitted = true;
    fireAndForget(save(), "saving the customer");
}

QCoro::Task<> CustomerEditScreen::save()
{
    CustomerProvider *customers = &m_customers;
    const CustomerPtr record = m_record;
    const bool editing = isEditing();
    const std::shared_ptr<StoreSchema> store = m_store;
    const auto send = [customers, record, editing, store] {
        record->employeeID = store->employeeID; // the signed-in user, after the pause
        return saveCustomer(customers, record, editing);
    };
    auto request = guardedRequest("saving the customer", send, kRequestPause);
    const std::optional<QVariantMap> result = co_await request;
    if (!result)
        co_return;
    if (result->value(QStringLiteral("status")).toBool()) {
        m_customers.clearCustomers();
        onBackPressed();
        co_return;
    }
    showMessage(result->value(QStringLiteral("response")).toString(), false);
}
