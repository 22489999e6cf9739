#include "views/components/contact_form.h"

#include "views/components/form_block.h"
#include "views/components/form_field.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
FormField::Validator required(const QString &message)
{
    return [message](const QString &text) { return text.isEmpty() ? message : QString(); };
}
} // namespace

ContactForm::ContactForm(const ContactFormTexts &texts)
    : back(new QToolButton)
    , title(new QLabel)
    , name(new FormField(texts.nameLabel, texts.nameObject, FormField::Kind::Text))
    , mobile(new FormField(QObject::tr("Mobile Address"), QStringLiteral("mobile"),
                           FormField::Kind::Number))
    , email(new FormField(QObject::tr("Email"), QStringLiteral("email"), FormField::Kind::Email))
    , address(new FormField(texts.addressLabel, QStringLiteral("address"), FormField::Kind::Text))
    , submit(new QPushButton)
{
    back->setObjectName(QStringLiteral("back"));
    controls::setIconKind(back, app_icons::Role::ArrowBack, QObject::tr("Back"));
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(27);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);

    name->setValidator(required(texts.nameMissing));
    mobile->setValidator(required(QObject::tr("Enter telephone number")));
    email->setValidator(required(QObject::tr("Enter email address")));
    address->setValidator(required(texts.addressMissing));
    mobile->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    submit->setObjectName(QStringLiteral("submit"));
    controls::setKind(submit, ButtonKind::Primary);
}

void ContactForm::fill(const std::optional<QString> &nameText,
                       const std::optional<QString> &mobileText,
                       const std::optional<QString> &emailText,
                       const std::optional<QString> &addressText)
{
    name->edit()->setText(nameText.value_or(QString()));
    mobile->edit()->setText(mobileText.value_or(QString()));
    email->edit()->setText(emailText.value_or(QString()));
    address->edit()->setText(addressText.value_or(QString()));
}

bool ContactForm::validate() const
{
    return FormField::validateAll(fields());
}

void ContactForm::layOut(QWidget *screen, const QList<QWidget *> &extra,
                         const std::function<void()> &onReturn) const
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    titleRow->addWidget(back);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    for (FormField *field : fields()) {
        column->addWidget(field);
        QObject::connect(field, &FormField::returnPressed, screen, onReturn);
    }
    for (QWidget *widget : extra)
        column->addWidget(widget);
    column->addWidget(submit);
    auto *block = new FormBlock(FormBlock::kEditMaxWidth);
    block->setContent(content);
    auto *scroll = new QScrollArea(screen);
    focus_into_view::follow(scroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(block);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}
