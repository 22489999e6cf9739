/*
 * Builds a chat screen from a list view painted by ChatBubbleDelegate, an input that grows with
 * its text, a send button, a floating scroll-down button and a bottom sheet for copying a message.
 * setConversation installs the model, and send builds a ChatEntry from the input and hands it to
 * m_onSend when one is set. Scroll-bar changes decide whether the scroll-down button shows. One
 * event filter on the input and the list viewport handles Enter, taps and long presses. The
 * overlays sit outside the layout and are positioned by placeOverlays.
 */
#include "views/message/item/chat_view.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/delay.h"
#include "views/message/item/chat_bubble_delegate.h"
#include "widget/app_icons.h"
#include "widget/controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
constexpr int kScrollDownSize = 45;
// Pixels from the bottom of the list beyond which the scroll-down button shows.
constexpr int kAwayFromEnd = 100;
constexpr int kMaxInputLines = 5;
} // namespace

ChatView::ChatView(QWidget *parent)
    : QWidget(parent)
    , m_list(new QListView(this))
    , m_delegate(new ChatBubbleDelegate(m_list, [this] { return m_user.uid; }))
    , m_input(new QPlainTextEdit(this))
    , m_send(new QToolButton(this))
    , m_scrollDown(new QToolButton(this))
    , m_sheet(new QFrame(this))
    , m_copy(new QPushButton(QStringLiteral("Copy to clipboard"), m_sheet))
    , m_scroll(new QPropertyAnimation(m_list->verticalScrollBar(), "value", this))
    , m_longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("chatView"));
    m_list->setObjectName(QStringLiteral("chatList"));
    m_list->setAccessibleName(QStringLiteral("Conversation"));
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // Per-pixel scrolling lets the scroll animation move the bar smoothly instead of jumping whole
    // rows.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adjust re-lays the rows on resize, so bubble heights from sizeHint follow the new width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // A custom context menu request, such as a right click, opens the copy sheet for the row under
    // the pointer.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_list->indexAt(pos);
        if (index.isValid())
            openEntrySheet(index.row());
    });

    m_input->setObjectName(QStringLiteral("messageInput"));
    m_input->setAccessibleName(QStringLiteral("Message"));
    m_input->setPlaceholderText(QStringLiteral("Add message here..."));
    m_input->setTabChangesFocus(true);
    // A field like every other input: its box and edge show on both pages.
    controls::setField(m_input);
    m_input->document()->setDocumentMargin(0);
    m_input->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    theme_style::setFont(m_input, 16);
    m_input->installEventFilter(this);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        fitInput();
        m_scrollDown->hide(); // typing puts the button away
    });

    m_send->setObjectName(QStringLiteral("sendButton"));
    controls::setIconKind(m_send, QIcon(), QStringLiteral("Send"));
    connect(m_send, &QToolButton::clicked, this, &ChatView::send);

    m_scrollDown->setObjectName(QStringLiteral("scrollDownButton"));
    m_scrollDown->setAccessibleName(QStringLiteral("Scroll down"));
    m_scrollDown->setToolTip(QStringLiteral("Scroll down"));
    m_scrollDown->setFixedSize(kScrollDownSize, kScrollDownSize);
    m_scrollDown->setIconSize(QSize(24, 24));
    m_scrollDown->hide();
    connect(m_scrollDown, &QToolButton::clicked, this,
            [this] { scrollToEnd(300, QEasingCurve::InOutCubic); });
    QScrollBar *bar = m_list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ChatView::updateScrollDown);
    connect(bar, &QScrollBar::rangeChanged, this, &ChatView::updateScrollDown);

    m_sheet->setObjectName(QStringLiteral("entrySheet"));
    m_sheet->setAutoFillBackground(true);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_copy->setFlat(true);
    auto *sheetLayout = new QVBoxLayout(m_sheet);
    sheetLayout->setContentsMargins(16, 12, 16, 12);
    sheetLayout->addWidget(m_copy);
    m_sheet->hide();
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // The row is checked again because the conversation may have been replaced or shrunk since
        // the sheet opened.
        if (m_conversation && m_sheetRow >= 0 && m_sheetRow < m_conversation->size())
            QGuiApplication::clipboard()->setText(m_conversation->at(m_sheetRow).text);
        m_sheet->hide();
    });

    m_longPress->setSingleShot(true);
    m_longPress->setInterval(500);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // The row is found from the cursor's position when the timer fires; a move or release
        // before 500 ms stops the timer, so the cursor normally still stands where the press
        // began.
        const QPoint pos = m_list->viewport()->mapFromGlobal(QCursor::pos());
        const QModelIndex index = m_list->indexAt(pos);
        if (index.isValid())
            openEntrySheet(index.row());
    });

    auto *inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(5, 4, 0, 4);
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(m_send, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->setSpacing(4);
    layout->addWidget(m_list, 1);
    layout->addLayout(inputRow);
    fitInput();
}

void ChatView::setConversation(ChatList conversation)
{
    // Setting the same conversation again leaves the model and the scroll position alone.
    if (conversation == m_conversation)
        return;
    // Only when no conversation was set before does the view scroll to the end.
    const bool first = !m_conversation;
    m_conversation = std::move(conversation);
    m_list->setModel(m_conversation.get());
    if (first) // shown for the first time: to the end, once laid out
        QTimer::singleShot(0, this, [this] { scrollToEnd(150, QEasingCurve::InOutCubic); });
}

void ChatView::setTheme(const ThemeData &theme)
{
    m_send->setIcon(
        app_icons::icon(app_icons::Role::Send, theme.dark ? theme.iconColor : theme.primaryColor));
    m_scrollDown->setIcon(app_icons::icon(app_icons::Role::ArrowDown, Qt::white));
    m_scrollDown->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border-radius: %2px; }")
            .arg(theme_style::css(theme.dark ? theme.secondaryColor : theme.primaryColor))
            .arg(kScrollDownSize / 2));
    m_sheet->setStyleSheet(
        QStringLiteral("QFrame#entrySheet { background: %1; }")
            .arg(theme_style::css(theme_style::color(theme, theme_style::Role::Card))));
    // Taking the focus (the arrow keys scroll the talk), the list rings itself.
    m_list->setStyleSheet(QStringLiteral("QListView#chatList { border: 2px solid transparent; }"
                                         " QListView#chatList:focus { border-color: %1; }")
                              .arg(theme_style::css(theme_style::pageTextColor(theme))));
    // Bubble colours come from theme_style at paint time, so the viewport is repainted to pick up
    // the new theme.
    m_list->viewport()->update();
}

void ChatView::scrollToEnd(int durationMs, QEasingCurve curve)
{
    QScrollBar *bar = m_list->verticalScrollBar();
    // A running scroll is stopped so the new one starts from the bar's current value; its end is
    // the maximum at this moment.
    m_scroll->stop();
    m_scroll->setDuration(durationMs);
    m_scroll->setEasingCurve(curve);
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(bar->maximum());
    m_scroll->start();
}

void ChatView::openEntrySheet(int row)
{
    m_sheetRow = row;
    // The overlays are placed before the sheet shows, so it appears at the bottom at its current
    // height.
    placeOverlays();
    m_sheet->show();
    m_sheet->raise();
    m_copy->setFocus();
}

bool ChatView::entrySheetOpen() const
{
    return m_sheet->isVisible();
}

void ChatView::send()
{
    const QString text = m_input->toPlainText();
    if (text.isEmpty())
        return; // blanks alone still go out, exactly as typed
    ChatEntry entry;
    entry.text = text;
    entry.createdAt = QDateTime::currentDateTime();
    entry.user = m_user;
    m_input->clear();
    m_input->setFocus();
    // The input is cleared before m_onSend runs; the delay lets the list take in a new row before
    // the scroll reads the bar's maximum.
    delay::after(150ms, this, [this] { scrollToEnd(300, QEasingCurve::OutCubic); });
    if (m_onSend)
        m_onSend(entry);
}

void ChatView::fitInput()
{
    int lines = 0;
    for (QTextBlock block = m_input->document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = qBound(1, lines, kMaxInputLines);
    // One line is as high as the send button and the other fields.
    const int height = qMax(controls::kButtonHeight, lines * m_input->fontMetrics().lineSpacing() +
                                                         2 * m_input->frameWidth() + 4);
    // Example: a line spacing of 20 and a frame of 1 give 60 + 2 + 4 = 66 for three lines, unless
    // kButtonHeight is larger. Past five lines the height stays and the scroll bar takes over.
    m_input->setFixedHeight(height);
}

void ChatView::updateScrollDown()
{
    const QScrollBar *bar = m_list->verticalScrollBar();
    // Example: maximum 2000 and value 1850 leave 150 to go, over 100, so the button shows; at 1950
    // it hides.
    m_scrollDown->setVisible(bar->maximum() - bar->value() > kAwayFromEnd);
    placeOverlays();
}

void ChatView::placeOverlays()
{
    // The button stays 20 from the right and 70 from the bottom; the sheet spans the full width at
    // the bottom at its preferred height.
    m_scrollDown->move(width() - 20 - kScrollDownSize, height() - 70 - kScrollDownSize);
    m_scrollDown->raise();
    const int sheetHeight = m_sheet->sizeHint().height();
    m_sheet->setGeometry(0, height() - sheetHeight, width(), sheetHeight);
}

void ChatView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    // A new width can change how the input's text wraps, so its height is fitted again.
    fitInput();
}

bool ChatView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift with Enter falls through and inserts a line break; plain Enter sends and is
        // consumed.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            return true;
        }
    }
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A press also closes an open sheet and starts the long-press timer.
            m_list->setFocus(); // a tap on the conversation leaves the input
            m_sheet->hide();
            m_longPress->start();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            m_longPress->stop();
            break;
        default:
            break;
        }
    }
    // All other events, and viewport events after this handling, go on to their widget, so
    // scrolling and clicks still work.
    return QWidget::eventFilter(watched, event);
}
