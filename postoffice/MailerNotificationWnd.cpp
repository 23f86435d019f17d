/*
 * Routes window messages and timer ticks to the mailer, and pumps messages on a waiting thread so
 * that its keep-alive timer can fire. In the first class, Handle sends timer ticks to OnTimer,
 * deals with tray clicks and a missing mailer itself, and passes the remaining WM_APP messages to
 * CMailer::OnNotification. In the second, the timer runs only between StartNoop and StopNoop, and
 * WaitServingNoop supplies the message loop it depends on.
 */
#include "postoffice/MailerNotificationWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "platform/logbook/logbook.h"
#include "platform/mailwire/mailwire.h"
#include "platform/wintypes/kernelobjects.h"
#include "platform/ui/frame.h"
#include "postoffice/Mailer.h"

CMailerNotificationWnd::CMailerNotificationWnd(CMailer* pMailer) : m_pMailer(pMailer)
{
    m_hWnd = CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) {
        return Handle(message, wParam, lParam);
    });
    for (UINT_PTR id : {kToDoTimer, kReceiveTimer, kLocalMailTimer})
        SetTimer(m_hWnd, id, kMinuteMs);
}

CMailerNotificationWnd::~CMailerNotificationWnd()
{
    // The icons go first, while m_pFrame can still be reached. Both pointers are cleared before
    // DestroyWindow, so a message handled during destruction finds no mailer to call.
    ShowNewMailIcon(false);
    ShowListIcon(false);
    m_pFrame = nullptr;
    m_pMailer = nullptr;
    DestroyWindow(m_hWnd);
}

LRESULT CMailerNotificationWnd::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        OnTimer(wParam);
        return 0;
    }
    // For kReceivedMessage, lParam carries a CBRnMessage whose ownership came with the message, so
    // dropping it here without the delete would leak it.
    if (message < WM_APP || !m_pMailer) {
        // What a thread handed over is freed even without a mailer.
        if (message == WM_APP + CMailer::kReceivedMessage)
            delete reinterpret_cast<CBRnMessage*>(lParam);
        return 0;
    }
    if (message == WM_APP + CMailer::kTrayCallback) {
        if (lParam == WM_LBUTTONUP && wParam == 1)
            m_pMailer->OnActivateRedIcon();
        else if (lParam == WM_LBUTTONUP && wParam == 2)
            m_pMailer->OnShowListOfNewMessages();
        return 0;
    }
    return m_pMailer->OnNotification(message, wParam, lParam);
}

void CMailerNotificationWnd::OnTimer(UINT_PTR id)
{
    if (!m_pMailer)
        return;
    if (id == kToDoTimer) {
        m_pMailer->ShowDelayedToDoIcons(false);
    } else if (id == kReceiveTimer) {
        if (!m_pMailer->IsDumpAutoEmailReceiving())
            m_pMailer->ReceiveMailByTimer();
    } else if (id == kLocalMailTimer && !m_pMailer->IsDumpAutoEmailReceiving()) {
        // Counts minute ticks, and stands still while IsDumpAutoEmailReceiving is true. With an
        // interval of 3, ticks 1 and 2 only count, while tick 3 checks and resets to 0. An
        // interval of 0 checks on every tick.
        ++m_nLocalMailMinutes;
        const CQBX* pDoc = m_pMailer->GetQBX();
        const CQBXOptions* pOptions = pDoc ? pDoc->GetOptions() : nullptr;
        if (!pOptions)
            return;
        const bool bOn = pOptions->GetFlag("LocalMail", "CheckLocalMail");
        const long minutes = pOptions->GetNumber("LocalMail", "CheckLocalMail");
        if (!bOn)
            m_nLocalMailMinutes = 0;
        else if (minutes <= m_nLocalMailMinutes) {
            m_nLocalMailMinutes = 0;
            m_pMailer->AutoCheckForLocalMail();
        }
    }
}

void CMailerNotificationWnd::ShowNewMailIcon(bool bShow)
{
    if (bShow == m_bNewMailIcon)
        return;
    m_bNewMailIcon = bShow;
    if (!m_pFrame)
        return;
    m_pFrame->ShowTrayIcon(1, bShow, "New Mail");
    if (bShow)
        m_pFrame->SetMailStatusIcon(10, 9, "Click this icon to view unread e-mail messages.");
    else
        m_pFrame->SetMailStatusIcon(10, 7, "There are no new e-mail messages. Click this icon to receive local mail.");
}

void CMailerNotificationWnd::ShowListIcon(bool bShow)
{
    if (bShow == m_bListIcon)
        return;
    m_bListIcon = bShow;
    if (m_pFrame)
        m_pFrame->ShowTrayIcon(2, bShow, "Review list of new e-mail messages");
}

// --- CNoopWnd -----------------------------------------------------------------------------------

CNoopWnd::CNoopWnd(CBRnReceivingSession* pSession)
    : CNoopWnd(pSession ? std::function<void()>([pSession] { pSession->Noop(); }) : std::function<void()>())
{
}

CNoopWnd::CNoopWnd(std::function<void()> keepAlive) : m_keepAlive(std::move(keepAlive))
{
    m_hWnd = CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        // KillTimer does not remove a WM_TIMER already queued, so the m_nTimerID test drops a tick
        // that arrives after StopNoop.
        if (message == WM_TIMER && wParam == 1 && m_keepAlive && m_nTimerID)
            m_keepAlive();
        return 0;
    });
}

bool CNoopWnd::WaitServingNoop(HANDLE event)
{
    // A timer the caller had already started is left running on return.
    const bool bStart = m_nTimerID == 0;
    if (bStart)
        StartNoop();
    bool bSignalled = false;
    // The event is tested before the abort state, so true is returned when both hold.
    while (!(bSignalled = WaitForSingleObject(event, 0) == WAIT_OBJECT_0) && !CMailAborter::IsProcessAborted()) {
        wintypes::WaitForMessages(5);
        wintypes::PumpMessages();
    }
    if (bStart)
        StopNoop();
    return bSignalled;
}

CNoopWnd::~CNoopWnd()
{
    StopNoop();
    DestroyWindow(m_hWnd);
}

void CNoopWnd::StartNoop()
{
    QBX_ASSERT(0 == m_nTimerID);
    m_nTimerID = SetTimer(m_hWnd, 1, kNoopMs);
}

void CNoopWnd::StopNoop()
{
    // Makes a repeated stop harmless, as when the destructor follows a finished wait.
    if (m_nTimerID) {
        KillTimer(m_hWnd, 1);
        m_nTimerID = 0;
    }
}
