#include "views/message/screen/message.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "views/components/record_grid_view.h"
#include "views/message/item/message_tile.h"

namespace {
GridRule conversationGrid()
{
    return GridRule(grid_columns::recordsThreeAt801(), WidthTable::constant(16),
                    WidthTable::constant(100));
}
} // namespace

MessageList::MessageList(Providers &providers, ChangeRoute changeRoute, RecordGridView *grid,
                         QObject *parent)
    : QObject(parent)
    , m_providers(providers)
    , m_changeRoute(std::move(changeRoute))
    , m_model(new RecordListModel<MessageSchema>(
          [](const MessageSchema &m) { return m.uniqueID.value_or(QString()); }, this))
{
    m_model->setTextOf([](const MessageSchema &m) { return m.customerName.value_or(QString()); });
    grid->setModel(m_model);
    grid->setCardWidgets([](QWidget *parent) { return new MessageTile(parent); },
                         [this](QWidget *card, const QModelIndex &index) {
                             const auto record = m_model->record(index);
                             if (!record)
                                 return;
                             auto *tile = static_cast<MessageTile *>(card);
                             tile->setConversation(*record, m_providers.themeProvider().getTheme());
                             tile->setOnTap([this, record] {
                                 m_changeRoute(
                                     QStringLiteral("/chatbox"),
                                     {{"customerID", record->customerID.value_or(QString())},
                                      {"uniqueID", record->uniqueID.value_or(QString())}});
                             });
                         });
}

QCoro::Task<std::optional<bool>> MessageList::build()
{
    QPointer<MessageList> self(this);
    const quint64 build = ++m_build;
    m_messageProvider = &m_providers.messageProvider();
    MessageSchema request;
    request.storeID = m_providers.storeProvider().fetchCacheStore()->storeID;
    auto reading = m_messageProvider->fetchAllMessages(request);
    const auto conversations = co_await reading;
    // Gone meanwhile, or a later build asked again: its answer is the one shown.
    if (!self || build != m_build)
        co_return std::nullopt;
    if (!conversations) {
        emit built(false);
        co_return false;
    }
    m_model->setRecords(*conversations, true);
    emit built(true);
    co_return true;
}

Message::Message(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : GridScreen(providers, std::move(changeRoute), QStringLiteral("Messages"), conversationGrid(),
                 parent)
    , m_list(new MessageList(providers, m_changeRoute, grid(), this))
{
    showRing();
    refresh();
}

void Message::refresh()
{
    fireAndForget(load(), "reading the conversations");
}

QCoro::Task<> Message::load()
{
    QPointer<Message> self(this);
    auto building = m_list->build();
    const std::optional<bool> shown = co_await building;
    if (!self || !shown)
        co_return;
    if (*shown)
        showGrid();
    else
        showFailure(QStringLiteral("An error occurred")); // until the next build asks again
}
