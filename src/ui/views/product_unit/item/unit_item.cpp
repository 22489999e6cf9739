/*
 * A list card for one unit: its name and description, an edit button that hands the bound unit to
 * the edit callback, and a swipe-to-delete card whose confirmation is dialog(). Confirming only
 * starts the delete callback and always answers false, so the card itself is never removed by the
 * swipe. setUnit rebinds the card to another unit, and applyTheme recolours it on each theme
 * change.
 */
#include "views/product_unit/item/unit_item.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "helper/fire_and_forget.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/controls.h"
#include "widget/swipe_to_delete_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

UnitItem::UnitItem(const ThemeProvider &theme, std::function<void(UnitPtr)> onEdit,
                   std::function<QCoro::Task<>(UnitPtr)> onDelete, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_onEdit(std::move(onEdit))
    , m_onDelete(std::move(onDelete))
    , m_card(new SwipeToDeleteCard(this))
    , m_edit(controls::actionButton(controls::Action::Edit))
    , m_name(new QLabel)
    , m_description(new QLabel)
{
    setObjectName(QStringLiteral("unitItem"));
    m_card->setObjectName(QStringLiteral("unitCard"));
    m_card->setAccessibleName(QStringLiteral("Unit"));
    // The card asks this coroutine before it deletes; dialog() always returns false, so the swipe
    // never removes the card.
    m_card->setConfirm([this] { return dialog(); });
    // The list hands the focus to the item: the card takes it, and shows it.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_card);

    auto *face = new QWidget;
    face->setObjectName(QStringLiteral("unitFace"));
    face->setAutoFillBackground(true);
    m_edit->setObjectName(QStringLiteral("unitEditButton"));
    connect(m_edit, &QPushButton::clicked, this, [this] {
        // Clicks do nothing when no callback was given or no unit is bound yet.
        if (m_onEdit && m_unit)
            m_onEdit(m_unit);
    });
    m_name->setObjectName(QStringLiteral("unitName"));
    m_name->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_name, 16, 500);
    m_description->setObjectName(QStringLiteral("unitDescription"));
    m_description->setTextFormat(Qt::PlainText);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(m_name);
    texts->addWidget(m_description);
    texts->addStretch(1);
    auto *row = new QHBoxLayout(face);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(16);
    // Edit at the end of the row, where the other lists' cards have it.
    row->addLayout(texts, 1);
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    m_card->setContent(face);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 4);
    outer->addWidget(m_card);
    connect(&m_theme, &ChangeNotifier::changed, this, &UnitItem::applyTheme);
    applyTheme();
}

void UnitItem::setUnit(UnitPtr unit)
{
    m_unit = std::move(unit);
    // A null unit, or a missing field, shows empty text.
    m_name->setText(m_unit ? m_unit->unit.value_or(QString()) : QString());
    m_description->setText(m_unit ? m_unit->description.value_or(QString()) : QString());
    // The card's accessible name becomes the unit's name, replacing "Unit".
    m_card->setAccessibleName(m_name->text());
    m_edit->setAccessibleName(accessibility::forRecord(QStringLiteral("Edit"), m_name->text()));
}

QString UnitItem::nameText() const
{
    return m_name->text();
}

QCoro::Task<bool> UnitItem::dialog()
{
    // Copied before the await, so the unit named in the dialog is the one deleted even if setUnit
    // runs while the dialog is open.
    const UnitPtr unit = m_unit;
    const std::function<QCoro::Task<>(UnitPtr)> onDelete = m_onDelete;
    if (!unit)
        co_return false;
    // A unit without a name gives the title "Delete ?".
    const QString title = QStringLiteral("Delete %1?").arg(unit->unit.value_or(QString()));
    QCoro::Task<bool> asking = ConfirmDeleteDialog::ask(this, m_theme, title);
    const bool confirmed = co_await asking;
    // The grid's reload removes the card; the swipe itself never does. The
    // deletion belongs to the grid: this card may be rebound meanwhile.
    if (confirmed && onDelete)
        fireAndForget(onDelete(unit), "deleting a unit");
    co_return false;
}

void UnitItem::applyTheme()
{
    const ThemeData &theme = m_theme.getTheme();
    // The swipe reveals the theme's error colour behind the face, which takes the page colour.
    m_card->setRevealColor(theme.errorColor);
    theme_style::setBackground(m_card->content(), theme_style::pageColor(theme));
}
