#include "views/login/screen/entry.h"

#include "widget/asset_image.h"
#include "widget/flat_button.h"

#include "app/page_stack.h"
#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace {
FlatButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new FlatButton(text, parent);
    b->setObjectName(name);
    b->setFixedWidth(300);
    b->setMinimumHeight(44);
    theme_style::setFont(b, 16, 500);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A box that takes its share of the free height and centres its widget.
QWidget *share(QWidget *child, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return box;
}
} // namespace

Entry::Entry(Providers &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_createStore(
          button(QStringLiteral("Create Store Account"), QStringLiteral("createStoreButton"), this))
    , m_already(new QLabel(QStringLiteral("Already have an account?"), this))
    , m_loginOwner(button(QStringLiteral("Login As Store Owner"),
                          QStringLiteral("loginStoreOwnerButton"), this))
    , m_loginEmployee(
          button(QStringLiteral("Login As Employee"), QStringLiteral("loginEmployeeButton"), this))
{
    setObjectName(QStringLiteral("entry"));
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("entryLogo"));
    logo->setFixedSize(200, 120);
    logo->setAlignment(Qt::AlignCenter);
    // The logo comes as ready pixels: decoding the PNG here would cost the
    // first frame a look through every image plugin.
    QImage picture =
        asset_image::loadPixels(asset_image::kEntryLogoPath, asset_image::kEntryLogoSize);
    if (picture.isNull())
        picture = asset_image::load(QStringLiteral(":/assets/logo.png"), "png")
                      .scaled(200, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    logo->setPixmap(QPixmap::fromImage(picture));
    m_already->setObjectName(QStringLiteral("alreadyHaveAccount"));
    m_already->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_already, 16);
    // Its place stays empty until the local stores have been read.
    QSizePolicy keepPlace = m_createStore->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_createStore->setSizePolicy(keepPlace);
    m_createStore->hide();

    // The free height is shared 8 : 2 : 2 : 2 between the logo and the three buttons.
    auto *signIn = new QWidget(this);
    auto *signInLayout = new QVBoxLayout(signIn);
    signInLayout->setContentsMargins(0, 40, 0, 0);
    signInLayout->setSpacing(10);
    signInLayout->addWidget(m_already, 0, Qt::AlignCenter);
    signInLayout->addWidget(m_loginOwner, 0, Qt::AlignCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(share(logo, this), 8);
    column->addWidget(share(m_createStore, this), 2);
    column->addWidget(share(signIn, this), 2);
    auto *employee = new QWidget(this);
    auto *employeeLayout = new QVBoxLayout(employee);
    employeeLayout->setContentsMargins(0, 10, 0, 0);
    employeeLayout->addWidget(m_loginEmployee, 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(employee, 2);

    connect(m_createStore, &QPushButton::clicked, this,
            [this] { open(QStringLiteral("store_registration_form"), QStringLiteral("store")); });
    connect(m_loginOwner, &QPushButton::clicked, this,
            [this] { open(QStringLiteral("login_form"), QStringLiteral("store")); });
    connect(m_loginEmployee, &QPushButton::clicked, this,
            [this] { open(QStringLiteral("login_form"), QStringLiteral("employee")); });
    connect(&m_providers.themeProvider(), &ChangeNotifier::changed, this, &Entry::refresh);
    refresh();
}

void Entry::open(const QString &page, const QString &type)
{
    if (PageStack *pages = PageStack::of(this))
        pages->pushNamed(page, {{QStringLiteral("type"), type}});
}

QCoro::Task<> Entry::loadStores()
{
    QPointer<Entry> self(this);
    StoreProvider &stores = m_providers.storeProvider();
    bool loaded = false;
    try {
        QCoro::Task<QList<QVariantMap>> query = stores.selectDB();
        co_await query;
        loaded = true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "reading the local stores failed:" << e.what();
    }
    if (!self)
        co_return;
    // Empty or not, a completed query shows the button; a failed one leaves the place empty.
    m_storesLoaded = loaded;
    m_createStore->setVisible(loaded);
}

void Entry::refresh()
{
    // Every build asks again; the button keeps showing while the new query runs.
    fireAndForget(loadStores(), "local store query");

    const ThemeData &theme = m_providers.themeProvider().getTheme();
    theme_style::setBackground(this, theme.primaryColorDark);
    QPalette text = m_already->palette();
    text.setColor(QPalette::WindowText, theme.mediumTitleColor);
    m_already->setPalette(text);
    // The page is dark in both themes (blue 900, black): the buttons take the
    // looks their kinds have on a dark ground, "Create Store Account" the
    // primary one, the two sign-in buttons the secondary one. The theme's own
    // primary and background colours read as part of the page there (1.5:1,
    // 1.3:1) or as disabled grey.
    const QColor focus = theme_style::color(theme_style::Role::FocusBorder);
    const QColor action = theme_style::color(theme_style::Role::Action, true);
    m_createStore->setColors(action, theme_style::readableInk(action), focus);
    for (FlatButton *signIn : {m_loginOwner, m_loginEmployee})
        signIn->setColors(Qt::transparent, action, focus, action);
}
