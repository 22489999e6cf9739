#include "views/message/screen/chat_box.h"

#include "constants/theme_style.h"
#include "controllers/message_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/delay.h"
#include "helper/fire_and_forget.h"
#include "views/message/item/chat_view.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/my_circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
std::chrono::milliseconds s_pollInterval = 5s;
} // namespace

void ChatBox::setPollIntervalForTesting(std::chrono::milliseconds interval)
{
    s_pollInterval = interval;
}

ChatBox::ChatBox(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                 QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
    , m_customerID(m_routeData.value(QStringLiteral("customerID")).toString())
    , m_uniqueID(m_routeData.value(QStringLiteral("uniqueID")).toString())
    , m_back(new QToolButton(this))
    , m_title(new QLabel(QStringLiteral("Chat Box"), this))
    , m_body(new QStackedWidget(this))
    , m_ring(new MyCircularProgressIndicator(m_body))
    , m_view(new ChatView(m_body))
{
    m_back->setObjectName(QStringLiteral("backButton"));
    controls::setIconKind(m_back, QIcon(), QStringLiteral("Back"));
    connect(m_back, &QToolButton::clicked, this, [this] {
        cancelTimer();
        if (m_changeRoute)
            m_changeRoute(QStringLiteral("/message"), {});
    });
    m_title->setObjectName(QStringLiteral("screenTitle"));
    m_title->setTextFormat(Qt::PlainText);
    theme_style::setFont(m_title, 27, 600);
    m_body->addWidget(m_ring);
    m_body->addWidget(m_view);
    m_view->setOnSend(
        [this](ChatEntry entry) { fireAndForget(onSend(entry), "sending a message"); });

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(m_back);
    titleRow->addWidget(m_title, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addLayout(titleRow);
    layout->addWidget(m_body, 1);

    // The one poll timer, from set-up on: the first load comes with the first tick.
    m_timer.setInterval(s_pollInterval);
    connect(&m_timer, &QTimer::timeout, this,
            [this] { fireAndForget(getMessages(), "reading the conversation"); });
    m_timer.start();

    watch(providers.themeProvider());
    watch(providers.storeProvider());
    refresh();
}

bool ChatBox::showsRing() const
{
    return m_body->currentWidget() == m_ring;
}

void ChatBox::refresh()
{
    // Surroundings changed: colours and the signed-in store; the timer runs on.
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    m_back->setIcon(app_icons::icon(app_icons::Role::ArrowBack, theme_style::pageTextColor(theme)));
    m_ring->setColor(theme.dark ? theme.mediumTitleColor : theme.primaryColor);
    const auto store = m_providers.storeProvider().fetchCacheStore();
    m_view->setUser({store->storeName.value_or(QString()), store->storeID.value_or(QString())});
    m_view->setTheme(theme);
}

bool ChatBox::cancelTimer()
{
    m_timer.stop();
    return true;
}

void ChatBox::hideEvent(QHideEvent *event)
{
    Screen::hideEvent(event);
    if (!isOpen())
        cancelTimer(); // closed: no request of this screen follows
}

MessageSchema ChatBox::request() const
{
    MessageSchema request;
    request.storeID = m_providers.storeProvider().fetchCacheStore()->storeID;
    request.customerID = m_customerID;
    request.uniqueID = m_uniqueID;
    return request;
}

void ChatBox::show(const ChatList &list)
{
    m_shown = list;
    m_view->setConversation(list);
    m_body->setCurrentWidget(m_view);
}

QCoro::Task<> ChatBox::getMessages()
{
    QPointer<ChatBox> self(this);
    if (!isOpen()) {
        cancelTimer();
        co_return;
    }
    MessageProvider &messages = m_providers.messageProvider();
    if (m_shown && !m_shown->isEmpty()) {
        auto reading = messages.fetchByUniqueID(request());
        const ChatList fresh = co_await reading;
        if (!self || !fresh || fresh->isEmpty())
            co_return; // nothing new: the screen stays and does not scroll
        show(fresh);
        systemMessage();
        co_return;
    }
    const quint64 load = ++m_pending;
    systemMessage();
    auto reading = messages.fetchMessage(request());
    const ChatList loaded = co_await reading;
    if (!self || load != m_pending || !loaded)
        co_return;
    show(loaded);
}

void ChatBox::systemMessage()
{
    delay::after(300ms, this, [this] {
        delay::after(300ms, this, [this] {
            if (m_body->currentWidget() == m_view && m_view->isVisible())
                m_view->scrollToEnd(300, QEasingCurve::OutCubic);
        });
    });
}

QCoro::Task<> ChatBox::onSend(ChatEntry entry)
{
    QPointer<ChatBox> self(this);
    // The sender is always the signed-in store.
    MessageSchema sending = request();
    sending.message = entry.text;
    const quint64 load = ++m_pending;
    systemMessage();
    MessageProvider &messages = m_providers.messageProvider();
    auto posting = messages.sendMessage(sending);
    const ChatList result = co_await posting;
    if (!self)
        co_return;
    if (result && !result->isEmpty()) {
        if (load == m_pending)
            show(result);
        co_return;
    }
    // It did not go out: the conversation stays, and the text comes back
    // unless something new has been typed meanwhile.
    QPlainTextEdit *input = m_view->input();
    if (input->toPlainText().isEmpty()) {
        input->setPlainText(entry.text);
        input->moveCursor(QTextCursor::End);
    }
}
