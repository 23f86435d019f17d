// The message layer's pump driven from Qt's loop: a wake from any thread
// queues one pump on the user-interface thread, which handles what is sent
// and posted and the timers that are due, ends Qt's loops on WM_QUIT and
// arms a Qt timer for the next timer of the message layer.
#include "platform/uiqt/qtface_p.h"

#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <climits>
#include <memory>
#include <mutex>

namespace uiqt {
namespace {

constexpr int kPumpLimit = 100000;

}  // namespace

// What a wake from another thread reaches: the pump while it lives.
struct CMessagePump::Target {
    std::mutex mutex;
    QPointer<QObject> receiver;
    std::atomic<bool> scheduled{false};
};

CMessagePump::CMessagePump() : m_pTarget(std::make_shared<Target>())
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_receiver, [this] { Pump(); });
    m_pTarget->receiver = &m_receiver;
    std::shared_ptr<Target> target = m_pTarget;
    QObject* receiver = &m_receiver;
    wintypes::SetQueueWakeHandler([target, receiver, this] {
        if (target->scheduled.exchange(true))
            return;
        std::lock_guard<std::mutex> lock(target->mutex);
        if (target->receiver)
            QMetaObject::invokeMethod(receiver, [this] { Pump(); }, Qt::QueuedConnection);
    });
    // What is pending already.
    m_pTarget->scheduled = true;
    QMetaObject::invokeMethod(&m_receiver, [this] { Pump(); }, Qt::QueuedConnection);
}

CMessagePump::~CMessagePump()
{
    wintypes::SetQueueWakeHandler(nullptr);
    std::lock_guard<std::mutex> lock(m_pTarget->mutex);
    m_pTarget->receiver = nullptr;
}

void CMessagePump::Pump()
{
    m_pTarget->scheduled = false;
    int handled = wintypes::PumpMessages(kPumpLimit);
    MSG quit;
    if (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && quit.message == WM_QUIT) {
        m_nExitCode = static_cast<int>(quit.wParam);
        m_bQuit = true;
        QCoreApplication::exit(m_nExitCode);
    }
    if (handled >= kPumpLimit && !m_pTarget->scheduled.exchange(true))
        QMetaObject::invokeMethod(&m_receiver, [this] { Pump(); }, Qt::QueuedConnection);
    if (std::optional<std::uint64_t> due = wintypes::GetNextTimerDue()) {
        std::uint64_t now = wintypes::GetClock().NowMs();
        std::uint64_t wait = *due > now ? *due - now : 0;
        m_timer.start(static_cast<int>(std::min<std::uint64_t>(wait, INT_MAX)));
    } else {
        m_timer.stop();
    }
}

}  // namespace uiqt
