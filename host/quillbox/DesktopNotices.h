// Notices on the desktop's notification service (org.freedesktop.Notifications
// on the session bus), for alarms and reminders on a desktop that shows no
// tray icon. A notice carries actions; the one the user picks reaches its
// handler on the user-interface thread. Calls never wait for the service:
// without a session bus or a service a notice is traced and dropped.
// User-interface thread only.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QDBusPendingCallWatcher;

namespace quillbox {

class CDesktopNotices : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    // The action of a click on the notice itself.
    static constexpr const char* kDefaultAction = "default";

    struct Action {
        std::string key;    // what the handler is given
        std::string text;   // what the user reads
    };
    using Handler = std::function<void(const std::string& key)>;

    // appId: the desktop entry's name without ".desktop", told to the
    // service as the notices' sender and icon.
    explicit CDesktopNotices(std::string appId);
    ~CDesktopNotices() override;

    // Shows a notice that stays until the user answers it or it is closed;
    // a number of ours for Close, 0 without a session bus. The summary is
    // plain text to every service; the body may be read as markup by some,
    // so it carries no text of the user's. The handler hears the action the
    // user picks, at most once.
    int Show(const std::string& summary, const std::string& body, const std::vector<Action>& actions, Handler handler);
    // Takes the notice away (nothing when it has gone already).
    void Close(int notice);
    // Notices shown and not yet answered or closed.
    std::size_t GetOpenCount() const { return m_Notices.size(); }

private Q_SLOTS:
    void OnActionInvoked(uint id, const QString& key);
    void OnNotificationClosed(uint id, uint reason);

private:
    void OnShown(int notice, QDBusPendingCallWatcher* watcher);
    // Our notice behind the service's id, or 0.
    int FindByServiceId(std::uint32_t id) const;

    struct Notice {
        std::uint32_t serviceId = 0;   // 0 until the service answered
        Handler handler;
    };
    std::string m_appId;
    bool m_bListening = false;
    int m_nLast = 0;
    std::map<int, Notice> m_Notices;
    // Closed before the service told its id: closed once it does.
    std::set<int> m_ClosedEarly;
};

}  // namespace quillbox
