#include "views/components/picker_row.h"

#include "constants/theme_style.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/form_drop_down.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PickerRow::PickerRow(const QString &caption, const QString &dropDownName, const QString &addName,
                     std::function<void(const QString &)> onSelected, std::function<void()> onAdd,
                     QWidget *parent)
    : QWidget(parent)
    , m_onSelected(std::move(onSelected))
    , m_onAdd(std::move(onAdd))
    , m_dropDown(new FormDropDown(this))
    , m_add(new QPushButton(tr("Add"), this))
{
    m_dropDown->setObjectName(dropDownName);
    m_dropDown->setAccessibleName(caption);
    connect(m_dropDown, &QComboBox::activated, this, [this](int index) {
        const QString name = m_dropDown->itemData(index).toString();
        // The face changes only when the form shows the row again.
        m_dropDown->setCurrentIndex(-1);
        if (m_onSelected)
            m_onSelected(name);
    });

    m_add->setObjectName(addName);
    m_add->setAccessibleName(tr("Add"));
    controls::setKind(m_add, ButtonKind::Secondary);
    controls::setIcon(m_add, app_icons::Role::Add);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_onAdd)
            m_onAdd();
    });

    QWidget *field = FormDropDown::fieldBox(caption, m_dropDown, this);
    m_caption = field->findChild<QLabel *>();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(field, 1);
    row->addWidget(m_add, 0, Qt::AlignVCenter);
}

void PickerRow::setNames(const QStringList &names, const QString &face)
{
    m_dropDown->clear();
    m_dropDown->setPlaceholderText(face);
    for (const QString &name : names)
        m_dropDown->addItem(name, name);
    m_dropDown->setCurrentIndex(-1);
}

QString PickerRow::faceText() const
{
    return m_dropDown->faceText();
}
