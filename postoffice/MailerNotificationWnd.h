// CMailerNotificationWnd: the mailer's hidden window on the user-interface
// thread, the one door of the mail threads into the mailer. Threads post
// (and the receiving thread sends) WM_APP messages to it; it calls the
// mailer. It keeps the two tray icons (1 new mail, 2 the list of new
// messages) and runs three one-minute timers: delayed to-do icons,
// automatic receipt and the local-mail count.
//
// CNoopWnd: a hidden window of the receiving thread that keeps its POP3
// session alive (NOOP every two seconds) while the thread waits for the
// user.
#pragma once

#include "platform/wintypes/messages.h"

#include <functional>
#include <string>

class CBRnReceivingSession;
class CMailer;
class CQBXFrame;

class CMailerNotificationWnd {
public:
    static constexpr UINT_PTR kToDoTimer = 1;
    static constexpr UINT_PTR kReceiveTimer = 2;
    static constexpr UINT_PTR kLocalMailTimer = 3;
    static constexpr UINT kMinuteMs = 60000;

    explicit CMailerNotificationWnd(CMailer* pMailer);
    ~CMailerNotificationWnd();
    CMailerNotificationWnd(const CMailerNotificationWnd&) = delete;
    CMailerNotificationWnd& operator=(const CMailerNotificationWnd&) = delete;

    HWND GetHandle() const { return m_hWnd; }
    void SetFrame(CQBXFrame* pFrame) { m_pFrame = pFrame; }
    void ShowNewMailIcon(bool bShow);
    void ShowListIcon(bool bShow);
    bool IsNewMailIconShown() const { return m_bNewMailIcon; }
    bool IsListIconShown() const { return m_bListIcon; }
    int GetLocalMailMinutes() const { return m_nLocalMailMinutes; }

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);

    CMailer* m_pMailer;
    CQBXFrame* m_pFrame = nullptr;
    HWND m_hWnd = nullptr;
    bool m_bNewMailIcon = false;
    bool m_bListIcon = false;
    int m_nLocalMailMinutes = 0;
};

class CNoopWnd {
public:
    static constexpr UINT kNoopMs = 2000;
    explicit CNoopWnd(CBRnReceivingSession* pSession);
    // Calls keepAlive instead of a session's NOOP.
    explicit CNoopWnd(std::function<void()> keepAlive);
    ~CNoopWnd();
    CNoopWnd(const CNoopWnd&) = delete;
    CNoopWnd& operator=(const CNoopWnd&) = delete;

    void StartNoop();
    void StopNoop();
    HWND GetHandle() const { return m_hWnd; }
    // Runs the calling thread's messages, with the NOOP timer on (the
    // installed clock; started and stopped here unless it runs already),
    // until the event is signalled (true) or the transfer is aborted
    // (false). The thread that made the window calls it.
    bool WaitServingNoop(HANDLE event);

private:
    std::function<void()> m_keepAlive;
    HWND m_hWnd = nullptr;
    UINT_PTR m_nTimerID = 0;
};
