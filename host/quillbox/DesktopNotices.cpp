/*
 * Shows desktop notices through the session bus and brings the user's answers back to their
 * handlers. Show sends the request without waiting and returns the program's own number; OnShown
 * later joins that number to the id the service gave. Signals carry the service's id, so they are
 * led back through FindByServiceId. A notice leaves the map when it is answered, closed or
 * refused, and its handler goes with it.
 */
#include "host/quillbox/DesktopNotices.h"

#include "platform/logbook/logbook.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace quillbox {

namespace {

// The service's bus name is also the name of its interface, so one string serves as both.
const QString kInterface = QString::fromLatin1(CDesktopNotices::kService);

QDBusMessage ServiceCall(const char* method)
{
    return QDBusMessage::createMethodCall(kInterface, QString::fromLatin1(CDesktopNotices::kPath), kInterface,
                                          QString::fromLatin1(method));
}

}  // namespace

CDesktopNotices::CDesktopNotices(std::string appId) : m_appId(std::move(appId)) {}

CDesktopNotices::~CDesktopNotices()
{
    // The numbers are copied first because Close erases from the map, which would break a loop
    // running over it.
    std::vector<int> open;
    for (const auto& entry : m_Notices)
        open.push_back(entry.first);
    for (int notice : open)
        Close(notice);
}

int CDesktopNotices::Show(const std::string& summary, const std::string& body, const std::vector<Action>& actions,
                          Handler handler)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        _brtrace_("quillbox: no session bus for the notice \"%s\"\n", summary.c_str());
        return 0;
    }
    if (!m_bListening) {
        // The service's signals, only from the owner of its name.
        const QString path = QString::fromLatin1(kPath);
        // The flag is set only when both signals are connected; otherwise the next Show tries
        // again.
        m_bListening = bus.connect(kInterface, path, kInterface, QStringLiteral("ActionInvoked"), this,
                                   SLOT(OnActionInvoked(uint, QString))) &&
                       bus.connect(kInterface, path, kInterface, QStringLiteral("NotificationClosed"), this,
                                   SLOT(OnNotificationClosed(uint, uint)));
    }
    QStringList pairs;
    for (const Action& action : actions)
        pairs << QString::fromStdString(action.key) << QString::fromStdString(action.text);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromStdString(m_appId));
    QDBusMessage call = ServiceCall("Notify");
    // The first zero replaces no earlier notice; the last asks that this one not expire by itself.
    call << QStringLiteral("Quillbox") << uint(0) << QString::fromStdString(m_appId) << QString::fromStdString(summary)
         << QString::fromStdString(body) << pairs << hints << int(0);
    const int notice = ++m_nLast;
    // Stored before the call goes out, so the entry is there when the reply arrives. Its service
    // id stays 0 until then.
    m_Notices[notice].handler = std::move(handler);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notice](QDBusPendingCallWatcher* done) { OnShown(notice, done); });
    return notice;
}

void CDesktopNotices::OnShown(int notice, QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    const bool closed = m_ClosedEarly.erase(notice) != 0;
    if (reply.isError()) {
        _brtrace_("quillbox: the desktop's notification service did not take a notice: %s\n",
                  reply.error().message().toStdString().c_str());
        m_Notices.erase(notice);
        return;
    }
    // Close came before the reply, when there was no id to close by; now that the id is known, the
    // notice is taken down.
    if (closed) {
        QDBusMessage call = ServiceCall("CloseNotification");
        call << reply.value();
        QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
        return;
    }
    auto it = m_Notices.find(notice);
    if (it != m_Notices.end())
        it->second.serviceId = reply.value();
}

void CDesktopNotices::Close(int notice)
{
    auto it = m_Notices.find(notice);
    if (it == m_Notices.end())
        return;
    // Still waiting for the reply: the number is left for OnShown to act on.
    if (it->second.serviceId == 0) {
        m_ClosedEarly.insert(notice);
    } else {
        QDBusMessage call = ServiceCall("CloseNotification");
        call << it->second.serviceId;
        QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
    }
    m_Notices.erase(it);
}

int CDesktopNotices::FindByServiceId(std::uint32_t id) const
{
    // Notices still waiting have id 0, so an id of 0 must match none of them.
    for (const auto& entry : m_Notices)
        if (id != 0 && entry.second.serviceId == id)
            return entry.first;
    return 0;
}

void CDesktopNotices::OnActionInvoked(uint id, const QString& key)
{
    const int notice = FindByServiceId(id);
    if (!notice)
        return;
    // Answered once: the handler may show a window, end the alarm or close
    // this very notice.
    Handler handler = std::move(m_Notices[notice].handler);
    m_Notices.erase(notice);
    if (handler)
        handler(key.toStdString());
}

void CDesktopNotices::OnNotificationClosed(uint id, uint)
{
    // The handler is dropped without being called. After an answered action the entry is already
    // gone, and this finds nothing.
    if (const int notice = FindByServiceId(id))
        m_Notices.erase(notice);
}

}  // namespace quillbox
