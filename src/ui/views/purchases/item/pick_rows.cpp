#include "views/purchases/item/pick_rows.h"

#include "widget/app_icons.h"
#include "widget/controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace purchases {

namespace {
constexpr int kBoxHeight = 47;
// A path up to this long stands for a picture without a name of its own.
constexpr int kShortPath = 50;
} // namespace

PickRow::PickRow(const QString &name, const QString &button, std::function<void()> onPick,
                 QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_button(new QPushButton(button, this))
{
    setObjectName(name + QStringLiteral("Row"));
    m_text->setObjectName(name + QStringLiteral("Text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setFixedHeight(kBoxHeight);
    controls::setField(m_text);
    m_button->setObjectName(name + QStringLiteral("Button"));
    m_button->setAccessibleName(button);
    controls::setKind(m_button, ButtonKind::Secondary);
    controls::setIcon(m_button, app_icons::Role::Add);
    m_text->setBuddy(m_button);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_text, 1);
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [onPick = std::move(onPick)] {
        if (onPick)
            onPick();
    });
}

QString PickRow::text() const
{
    return m_text->text();
}

void PickRow::setText(const QString &text)
{
    m_text->setText(text);
    m_text->setToolTip(text);
}

DatePicker::DatePicker(std::function<void()> pickDate, QWidget *parent)
    : PickRow(QStringLiteral("purchaseDate"), tr("Date"), std::move(pickDate), parent)
{
    setDate(std::nullopt);
}

void DatePicker::setDate(const std::optional<QString> &date)
{
    setText(date.value_or(QString()).isEmpty() ? tr("Select purchase date") : *date);
}

FilePickerInput::FilePickerInput(std::function<void()> pickFile, QWidget *parent)
    : PickRow(QStringLiteral("invoiceImage"), tr("Pick"), std::move(pickFile), parent)
{
    setFile(std::nullopt, std::nullopt);
}

void FilePickerInput::setFile(const std::optional<QString> &file,
                              const std::optional<QString> &path)
{
    setText(boxText(file, path));
}

QString FilePickerInput::boxText(const std::optional<QString> &file,
                                 const std::optional<QString> &path)
{
    if (file.value_or(QString()).isEmpty())
        return tr("Add image of invoice");
    if (!path || path->size() <= kShortPath)
        return QStringLiteral("202201161332071.jpg");
    return path->mid(path->lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace purchases
