#include "views/components/form_page.h"

#include "app/page_stack.h"
#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/theme_provider.h"
#include "views/components/form_block.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"
#include "widget/truthy_snackbar.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kHeadingSize = 27;
constexpr int kBottomGap = 100; // between the submit button and the block's bottom edge

QLabel *headingLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    theme_style::setFont(label, kHeadingSize, 600);
    return label;
}
} // namespace

// Phones show the heading at the top of the page, desktops inside the form
// block. Linux is a desktop too: it would otherwise show the heading twice.
bool FormPage::headingAtBodyTop()
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

bool FormPage::headingInBlock()
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return false;
#else
    return true;
#endif
}

FormPage::FormPage(Providers &providers, const QString &heading, QVariantMap args, Layout layout,
                   QWidget *parent)
    : Screen(providers, {}, std::move(args), parent)
    , m_layoutOptions(layout)
    , m_topBar(new QWidget(this))
    , m_back(new QToolButton(m_topBar))
    , m_scroll(new QScrollArea(this))
    , m_body(new QWidget)
    , m_block(new FormBlock)
    , m_column(new QWidget)
    , m_columnLayout(new QVBoxLayout(m_column))
    , m_headingText(heading)
{
    setAutoFillBackground(true);

    // The top bar: no title, only the back button.
    m_topBar->setObjectName(QStringLiteral("formTopBar"));
    m_topBar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(8, 8, 8, 8);
    m_back->setObjectName(QStringLiteral("backButton"));
    controls::setIconKind(m_back, app_icons::Role::ArrowBack, QStringLiteral("Back"));
    bar->addWidget(m_back);
    bar->addStretch(1);
    connect(m_back, &QToolButton::clicked, this, &FormPage::closePage);

    // The body scrolls vertically; the block scales instead of scrolling sideways.
    m_scroll->setObjectName(QStringLiteral("formScroll"));
    focus_into_view::follow(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setObjectName(QStringLiteral("formBody"));
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    if (headingAtBodyTop()) {
        m_bodyHeading = headingLabel(heading, QStringLiteral("pageHeading"), m_body);
        auto *holder = new QVBoxLayout;
        holder->setContentsMargins(20, 20, 20, 20);
        holder->addWidget(m_bodyHeading);
        body->addLayout(holder);
    }
    body->addSpacing(20);
    auto *blockRow = new QHBoxLayout;
    blockRow->setContentsMargins(20, 0, 20, 0);
    blockRow->addWidget(m_block, 1, Qt::AlignTop);
    body->addLayout(blockRow);
    body->addStretch(1);
    m_scroll->setWidget(m_body);

    m_column->setObjectName(QStringLiteral("formColumn"));
    m_column->setAutoFillBackground(true);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    if (layout.openingGap && headingAtBodyTop())
        m_columnLayout->addSpacing(20);
    if (headingInBlock()) {
        m_blockHeading = headingLabel(heading, QStringLiteral("formHeading"), m_column);
        m_columnLayout->addSpacing(qMax(20, layout.headingGap));
        // The whole width: a wrapping label given only its preferred width
        // broke the heading into two lines and cut both.
        m_columnLayout->addWidget(m_blockHeading);
        m_columnLayout->addSpacing(20);
    }

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_topBar);
    page->addWidget(m_scroll, 1);

    watch(m_providers.themeProvider());
}

FormPage::~FormPage()
{
    // The column joins the page only when the form is finished; a page closed while its
    // record was still loading never got that far, and nothing else would delete it.
    if (!m_column->parent())
        delete m_column;
}

QString FormPage::heading() const
{
    return m_headingText;
}

FormField *FormPage::addField(const QString &label, const QString &name, FormField::Kind kind,
                              FormField::Validator validator)
{
    auto *field = new FormField(label, name, kind, m_column);
    field->setValidator(std::move(validator));
    m_columnLayout->addWidget(field);
    // Enter submits the form from any of its fields (Tab moves on).
    connect(field, &FormField::returnPressed, this, [this] {
        if (m_submit && m_submit->isEnabled())
            m_submit->click();
    });
    m_fields.append(field);
    return field;
}

void FormPage::addSpacing(int height)
{
    m_columnLayout->addSpacing(height);
}

void FormPage::addWidget(QWidget *widget, Qt::Alignment alignment)
{
    widget->setParent(m_column);
    m_columnLayout->addWidget(widget, 0, alignment);
}

void FormPage::addSubmitButton(const QString &caption, const QString &busyCaption,
                               const QString &name)
{
    Q_ASSERT(!m_submit);
    m_submit = new QPushButton(caption, m_column);
    setBusyButton(m_submit, busyCaption);
    m_submit->setObjectName(name);
    controls::setKind(m_submit, ButtonKind::Primary);
    m_columnLayout->addWidget(m_submit);
    m_columnLayout->addSpacing(kBottomGap);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        if (!isBusy())
            submit();
    });
    // The column is complete: it goes into the block, at its final height.
    m_block->setContent(m_column);
    // An opened page takes the typing in its first field.
    if (!m_fields.isEmpty())
        setFocusProxy(m_fields.first()->edit());
    refresh();
}

bool FormPage::validateForm()
{
    return FormField::validateAll(m_fields);
}

void FormPage::dismissKeyboard()
{
    if (QWidget *focused = QApplication::focusWidget();
        focused && (isAncestorOf(focused) || m_column->isAncestorOf(focused)))
        focused->clearFocus();
}

void FormPage::forgetPasswords()
{
    for (FormField *field : std::as_const(m_fields)) {
        if (field->edit()->echoMode() != QLineEdit::Normal)
            field->clear();
    }
}

void FormPage::closePage()
{
    if (PageStack *pages = PageStack::of(this); pages && pages->top() == this)
        pages->pop();
}

void FormPage::closeUntil(const QString &pageName)
{
    PageStack *pages = PageStack::of(this);
    if (!pages)
        return;
    while (pages->depth() > 1 && pages->pageNames().constLast() != pageName)
        pages->pop();
}

void FormPage::refresh()
{
    // The bar and the page take the light primary colour in light mode, the
    // dark primary colour in dark mode.
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    const QColor page = theme.dark ? theme.primaryColorDark : theme.primaryColorLight;
    const QColor text = theme.dark ? theme.mediumTitleColor : theme.smallTitleColor;
    for (QWidget *w :
         {static_cast<QWidget *>(this), m_topBar, m_scroll->viewport(), m_body, m_column}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, page);
        p.setColor(QPalette::WindowText, text);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    for (QLabel *heading : {m_bodyHeading, m_blockHeading}) {
        if (heading)
            heading->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    }
    for (FormField *field : std::as_const(m_fields))
        field->setTheme(theme);
    applyTheme(theme);
}
