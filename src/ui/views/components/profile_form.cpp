#include "views/components/profile_form.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/theme_provider.h"
#include "views/components/form_block.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"
#include "widget/widget_args.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kPartGap = 20;
constexpr int kMargin = 16;
constexpr int kBottomGap = 40;
} // namespace

ProfileForm::ProfileForm(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                         const QString &objectName, const QString &title, int titleSize,
                         const QString &backRoute, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
    , m_backRoute(backRoute)
    , m_titleSize(titleSize)
    , m_header(new QWidget)
    , m_back(new QToolButton(m_header))
    , m_title(new QLabel(title, m_header))
    , m_scroll(new QScrollArea(this))
    , m_body(new QWidget)
    , m_block(new FormBlock(FormBlock::kEditMaxWidth))
    , m_column(new QWidget)
    , m_columnLayout(new QVBoxLayout(m_column))
{
    setObjectName(objectName);
    setAutoFillBackground(true);

    m_header->setObjectName(QStringLiteral("formHeader"));
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    m_back->setObjectName(QStringLiteral("backButton"));
    controls::setIconKind(m_back, app_icons::Role::ArrowBack, QStringLiteral("Back"));
    connect(m_back, &QToolButton::clicked, this, &ProfileForm::goBack);
    m_title->setObjectName(QStringLiteral("formTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    theme_style::setFont(m_title, titleSize, 600);
    header->addWidget(m_back, 0, Qt::AlignVCenter);
    header->addWidget(m_title, 1);

    m_scroll->setObjectName(QStringLiteral("formScroll"));
    focus_into_view::follow(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setObjectName(QStringLiteral("formBody"));
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(kMargin, kMargin, kMargin, 0);
    body->setSpacing(0);
    body->addWidget(m_block, 0, Qt::AlignTop);
    body->addStretch(1);
    m_scroll->setWidget(m_body);

    m_column->setObjectName(QStringLiteral("formColumn"));
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(kPartGap);
    m_columnLayout->addWidget(m_header);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(m_scroll, 1);

    watch(m_providers.themeProvider());
}

QString ProfileForm::title() const
{
    return m_title->text();
}

void ProfileForm::setTitle(const QString &title)
{
    m_title->setText(title);
}

FormField *ProfileForm::addField(const QString &label, const QString &name, FormField::Kind kind,
                                 FormField::Validator validator)
{
    auto *field = new FormField(label, name, kind, m_column);
    if (validator)
        field->setValidator(std::move(validator));
    field->edit()->setAccessibleName(label);
    m_columnLayout->addWidget(field);
    // Enter submits the form from any of its fields (Tab moves on).
    connect(field, &FormField::returnPressed, this, [this] {
        if (m_submit && m_submit->isEnabled())
            m_submit->click();
    });
    m_fields.append(field);
    return field;
}

QPlainTextEdit *ProfileForm::addTextArea(const QString &label, const QString &name, int lines)
{
    QWidget *panel = addPanel(name + QStringLiteral("Panel"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(10, 8, 10, 8);
    auto *caption = new QLabel(label, panel);
    caption->setTextFormat(Qt::PlainText);
    m_labels.append(caption);
    auto *edit = new QPlainTextEdit(panel);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    edit->setTabChangesFocus(true);
    controls::setField(edit);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 16);
    caption->setBuddy(edit);
    layout->addWidget(caption);
    layout->addWidget(edit);
    return edit;
}

void ProfileForm::addWidget(QWidget *widget)
{
    widget->setParent(m_column);
    m_columnLayout->addWidget(widget);
}

QWidget *ProfileForm::addPanel(const QString &name)
{
    auto *panel = new QWidget(m_column);
    panel->setObjectName(name);
    m_columnLayout->addWidget(panel);
    m_panels.append(panel);
    return panel;
}

QLabel *ProfileForm::addHeading(const QString &text, const QString &name, int size)
{
    auto *label = new QLabel(text, m_column);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    theme_style::setFont(label, size, 600);
    m_columnLayout->addWidget(label);
    m_labels.append(label);
    return label;
}

FormField *ProfileForm::addPasswordPanel(bool withNote, bool requiredWhenEmpty,
                                         const QString &emptyMessage)
{
    if (withNote) {
        auto *note = new QLabel(
            QStringLiteral("Enter password if you want to update password else leave empty"),
            m_column);
        note->setObjectName(QStringLiteral("passwordNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        m_columnLayout->addWidget(note);
        m_labels.append(note);
    }
    return addField(QStringLiteral("Password"), QStringLiteral("passwordField"),
                    FormField::Kind::Password, passwordRule(requiredWhenEmpty, emptyMessage));
}

void ProfileForm::addSubmitButton(const QString &caption, const QString &busyCaption,
                                  const QString &name)
{
    Q_ASSERT(!m_submit);
    m_submit = new QPushButton(caption, m_column);
    m_submit->setObjectName(name);
    m_submit->setAccessibleName(caption);
    controls::setKind(m_submit, ButtonKind::Primary);
    setBusyButton(m_submit, busyCaption);
    m_columnLayout->addWidget(m_submit);
    m_columnLayout->addSpacing(kBottomGap);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        if (!isBusy())
            submit();
    });
    m_block->setContent(m_column);
    refresh();
}

ProfileForm::~ProfileForm()
{
    // The column joins the page only when the form is finished; a screen closed while its
    // record was still loading never got that far, and nothing else would delete it.
    if (!m_column->parent())
        delete m_column;
}

FormField::Validator ProfileForm::required(const QString &message)
{
    return [message](const QString &text) { return text.isEmpty() ? message : QString(); };
}

FormField::Validator ProfileForm::passwordRule(bool requiredWhenEmpty, const QString &emptyMessage)
{
    return [requiredWhenEmpty, emptyMessage](const QString &text) {
        if (text.isEmpty())
            return requiredWhenEmpty ? emptyMessage : QString();
        if (text.length() >= 36)
            return QStringLiteral("Password is too long");
        return QString();
    };
}

bool ProfileForm::validateForm()
{
    return FormField::validateAll(m_fields);
}

void ProfileForm::goBack()
{
    leaveFor(m_backRoute);
}

void ProfileForm::leaveFor(const QString &route)
{
    if (m_changeRoute && isOpen())
        m_changeRoute(route, {});
}

void ProfileForm::refresh()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    const QColor page = theme_style::pageColor(theme);
    const QColor text = theme_style::pageTextColor(theme);
    // The column stands on the body's colour and paints none of its own: at
    // a scaled size its edges fell between pixels, where the two fills
    // showed a grey seam down the whole page.
    for (QWidget *w : {static_cast<QWidget *>(this), m_scroll->viewport(), m_body})
        theme_style::setBackground(w, page);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    for (QLabel *label : std::as_const(m_labels))
        label->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    const WidgetArgs::BoxDecoration panel = WidgetArgs::mDecoration(m_providers.themeProvider());
    for (QWidget *w : std::as_const(m_panels)) {
        w->setAttribute(Qt::WA_StyledBackground, true);
        w->setStyleSheet(
            panel.styleSheet(w->objectName()) +
            QStringLiteral(" #%1 QLabel, #%1 QCheckBox { color: %2; }")
                .arg(w->objectName(),
                     WidgetArgs::mFormFieldStyle(m_providers.themeProvider()).color.name()));
    }
    for (FormField *field : std::as_const(m_fields))
        field->setTheme(theme);
    applyTheme(theme);
}
