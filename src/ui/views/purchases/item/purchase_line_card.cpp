#include "views/purchases/item/purchase_line_card.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "widget/app_icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace purchases {

LineCard::LineCard(const PurchaseProductSchema &line, const QString &currency,
                   const Setters &setters, std::function<void(const QString &productID)> onRemove,
                   QWidget *parent)
    : QFrame(parent)
    , m_productID(line.productID.value_or(QString()))
    , m_remove(new QToolButton(this))
    , m_name(new QLabel(line.productName.value_or(QString()), this))
{
    setObjectName(QStringLiteral("line_") + m_productID);
    setAccessibleName(m_name->text());
    setAttribute(Qt::WA_StyledBackground);
    m_remove->setObjectName(QStringLiteral("removeLine"));
    m_remove->setAccessibleName(tr("Remove ") + m_name->text());
    m_name->setObjectName(QStringLiteral("lineProductName"));
    m_name->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_name, 16);

    m_fields = {new CostPriceInput(line, currency, setters.costPrice, this),
                new SellingPriceInput(line, currency, setters.sellingPrice, this),
                new QuantityInput(line, setters.quantity, this),
                new ItemLeftInput(line, setters.itemLeft, this),
                new TaxInput(line, currency, setters.tax, this),
                new AmountInput(line, currency, setters.amount, this)};

    // Heard as a group named by its product; each field names the product too,
    // as every line has the same fields.
    accessibility::setElement(this, QAccessible::Grouping, m_name->text());
    for (PurchaseField *f : std::as_const(m_fields))
        f->edit()->setAccessibleName(
            accessibility::forRecord(f->label() + tr(" of"), m_name->text()));

    auto *top = new QHBoxLayout;
    top->addWidget(m_remove);
    top->addWidget(m_name, 1);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    for (int i = 0; i < m_fields.size(); ++i)
        grid->addWidget(m_fields.at(i), i / 2, i % 2);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->addLayout(top);
    column->addLayout(grid);

    connect(m_remove, &QToolButton::clicked, this,
            [this, onRemove = std::move(onRemove)] { onRemove(m_productID); });
}

PurchaseField *LineCard::field(const QString &name) const
{
    for (PurchaseField *f : m_fields) {
        if (f->edit()->objectName() == name)
            return f;
    }
    return nullptr;
}

void LineCard::applyTheme(const ThemeData &theme)
{
    setStyleSheet(QStringLiteral("purchases--LineCard { background: %1; border-radius: 4px; }")
                      .arg(theme_style::css(theme_style::color(theme, theme_style::Role::Card))));
    // The error colour of the page: red 300 on the dark cards, where red read poorly.
    const QColor red = theme_style::color(theme, theme_style::Role::ErrorText);
    m_remove->setIcon(app_icons::icon(app_icons::Role::Close, red));
    // The focus rings the button in its icon's red.
    m_remove->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent;"
                                           " border-radius: 4px; background: transparent; }"
                                           " QToolButton:focus { border-color: %1; }")
                                .arg(theme_style::css(red)));
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, theme_style::pageTextColor(theme));
    m_name->setPalette(palette);
}

} // namespace purchases
