#pragma once

#include "helper/change_route.h"
#include "widget/chip.h"

#include <QLabel>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class Providers;
class QToolButton;

// The unread-message count over the message icon. One poll every interval
// (8 s), the first an interval after the badge is made; kept across
// dashboard rebuilds and stopped when the badge goes. Only the latest
// request's answer is shown; until one arrives it shows "0".
class MessageCount : public Chip
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval{8000};

    explicit MessageCount(Providers &providers, QWidget *parent = nullptr);
    // Tests shorten the interval, or stop the polls with 0: where every
    // delay ends at once, a poll that arms the next would never stop asking.
    static void setInterval(std::chrono::milliseconds interval);

    // One poll of the unread count.
    void getMessages();
    int requestsMade() const { return int(m_latest); }

private:
    void schedule();
    Providers &m_providers;
    quint64 m_latest = 0;
};

// The greeting, the date, the web shop link and the update notice.
class NameAndGreeting : public QWidget
{
    Q_OBJECT
public:
    NameAndGreeting(Providers &providers, bool narrow, QWidget *parent = nullptr);

    // The store's page on the web shop: its base address and the slug as one
    // path segment. Invalid when the store has no slug.
    static QUrl webStoreUrl(const QString &slug);
    void _launchURL();
    // Whether this system is a phone (the update notice then shows at every width).
    static void setPhoneForTesting(std::optional<bool> phone);
    static bool isPhone();
    static QUrl updateUrl();

private:
    Providers &m_providers;
};

// The dashboard's top row: menu button or greeting, then the message,
// orders and notification icons with their badges and the settings icon.
class DashboardFirstRow : public QWidget
{
    Q_OBJECT
public:
    // `messageCount` is the dashboard's own badge, placed over the message icon.
    DashboardFirstRow(Providers &providers, ChangeRoute changeRoute, MessageCount *messageCount,
                      std::function<void()> openDrawer, bool narrow, QWidget *parent = nullptr);

private:
    void openStoreSettings();
    QToolButton *iconButton(const QString &name, const QString &caption, int role);
    QLabel *badge(QWidget *icon, const QString &name);
    // Asks the order and product holders for the two badges' figures; a
    // notification of either asks again (once per turn of the event loop).
    void loadBadges();

    Providers &m_providers;
    ChangeRoute m_changeRoute;
    QLabel *m_orderBadge = nullptr;
    QLabel *m_notificationBadge = nullptr;
    bool m_badgesAsked = false;
    quint64 m_badgeRound = 0; // only the latest answers are shown
};
