/*
 * Runs an object's virtual methods on a thread of its own and lets other threads post to it, wait
 * for it or destroy it. CreateThread starts the thread and holds it back until the handle is
 * stored; ThreadMain then runs InitInstance, Run and ExitInstance, keeps the exit code, and either
 * deletes the object or wakes WaitForExit. The atomic m_bRunning carries the state between
 * threads, and a thread-local pointer lets code on the thread find its object.
 */
#include "platform/wintypes/winthread.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/kernelobjects.h"

#include <chrono>
#include <future>

namespace {

thread_local CWinThread* t_pCurrentThread = nullptr;

}  // namespace

CWinThread* AfxGetThread()
{
    return t_pCurrentThread;
}

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    if (m_thread.joinable()) {
        // An auto-delete object is destroyed by its own thread at the end of ThreadMain. A thread
        // cannot join itself, so it lets the handle go.
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            ::PostThreadMessage(m_nThreadID, WM_QUIT, 0, 0);
            m_thread.join();
        }
    }
}

BOOL CWinThread::CreateThread()
{
    if (m_bRunning.load() || m_thread.joinable())
        return FALSE;
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    std::promise<void> handleSet;
    std::shared_future<void> handleReady = handleSet.get_future().share();
    m_bRunning = true;
    m_thread = std::thread([this, &started, handleReady]() {
        // The queue exists before the creator goes on.
        PeekMessage(nullptr, nullptr, 0, 0, PM_NOREMOVE);
        m_nThreadID = GetCurrentThreadId();
        started.set_value();
        // ThreadMain must not start before the creator has assigned m_thread: a short-lived
        // auto-delete object could otherwise be destroyed in the middle of that assignment.
        handleReady.wait();
        ThreadMain();
    });
    handleSet.set_value();
    ready.wait();
    return TRUE;
}

void CWinThread::ThreadMain()
{
    t_pCurrentThread = this;
    int code = 0;
    try {
        if (InitInstance())
            code = Run();
        else
            code = ExitInstance();
    } catch (...) {
        _brassert_("exception escaped a user-interface thread", __FILE__, __LINE__);
        code = -1;
    }
    m_nExitCode = code;
    t_pCurrentThread = nullptr;
    if (m_bAutoDelete) {
        m_bRunning = false;
        delete this;
        return;
    }
    // The lock keeps the change from falling between a waiter's test of the flag and its sleep,
    // which would lose the wake-up.
    std::lock_guard<std::mutex> lock(m_exitMutex);
    m_bRunning = false;
    m_exitChanged.notify_all();
}

BOOL CWinThread::InitInstance()
{
    return TRUE;
}

int CWinThread::Run()
{
    MSG msg;
    while (GetMessage(&msg)) {
        if (!msg.hwnd && PreTranslateMessage(&msg))
            continue;
        DispatchMessage(&msg);
    }
    return ExitInstance();
}

BOOL CWinThread::PreTranslateMessage(MSG*)
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return 0;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

bool CWinThread::WaitForExit(DWORD timeoutMs)
{
    {
        std::unique_lock<std::mutex> lock(m_exitMutex);
        auto ended = [this] { return !m_bRunning.load(); };
        if (timeoutMs == INFINITE)
            m_exitChanged.wait(lock, ended);
        else if (!m_exitChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended))
            return false;
    }
    if (!m_bAutoDelete && m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    return true;
}
