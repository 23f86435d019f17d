/*
 * Runs a job's main step on a worker thread and brings its end back to the user-interface thread.
 * Launch makes a worker, which calls OnRun and then OnThreadFinish; that sets m_bFinished and,
 * unless the job was abandoned, posts the job's address to the hidden window. The window hands it
 * to the static OnFinish, which launches the job again, leaves it idle or deletes it. The window's
 * timer walks the same list of jobs, launching due ones and freeing those that are over. m_lock
 * guards the flags both threads use; the list itself has no lock.
 */
#include "wintools/CallBackThread.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/timestamps.h"

#include <atomic>
#include <climits>
#include <system_error>

const UINT WM_QBX_THREAD_FINISH = RegisterWindowMessage("WM_QBX_THREAD_FINISH");

CThreadMessageWnd* CCallBackThread::s_pThreadMessageWnd = nullptr;

namespace {

constexpr UINT_PTR kPollTimerId = 1;

// Every living job in the order of construction; user-interface thread only.
// Emptied, without freeing the jobs, when the library unloads.
CIntrusiveList<CCallBackThread>& GetJobs()
{
    static CIntrusiveList<CCallBackThread> jobs;
    return jobs;
}

// The hidden window as the workers see it: they post to it while the
// user-interface thread may be destroying it, and a post to a window that
// is gone simply fails.
std::atomic<HWND> g_finishTarget{nullptr};

}  // namespace

// ---------------------------------------------------------------- worker

CCallBackThread_Support::CCallBackThread_Support(CCallBackThread* pMaster) : m_pMaster(pMaster)
{
    if (!m_pMaster)
        _brassert_("m_pMaster", __FILE__, __LINE__);
}

BOOL CCallBackThread_Support::InitInstance()
{
    if (m_pMaster && !m_pMaster->IsRunning())
        _brassert_("m_pMaster->m_bRunning", __FILE__, __LINE__);
    return TRUE;
}

int CCallBackThread_Support::Run()
{
    if (m_pMaster)
        m_pMaster->OnRun();
    ExitInstance();
    return 1;
}

int CCallBackThread_Support::ExitInstance()
{
    // The base part comes first: once OnThreadFinish has run, a waiting destructor may go on and
    // the job may be gone.
    CWinThread::ExitInstance();
    if (m_pMaster)
        m_pMaster->OnThreadFinish();
    return 1;
}

// ---------------------------------------------------------- hidden window

CThreadMessageWnd::CThreadMessageWnd()
{
    m_hWnd = CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) {
        return WindowProc(message, wParam, lParam);
    });
}

CThreadMessageWnd::~CThreadMessageWnd()
{
    Stop();
    DestroyWindow(m_hWnd);
}

void CThreadMessageWnd::Start(UINT intervalMs)
{
    if (m_nTimerID != 0)
        _brassert_("0 == m_nTimerID", __FILE__, __LINE__);
    m_nTimerID = SetTimer(m_hWnd, kPollTimerId, intervalMs);
}

void CThreadMessageWnd::Stop()
{
    if (m_nTimerID != 0)
        KillTimer(m_hWnd, m_nTimerID);
    m_nTimerID = 0;
}

LRESULT CThreadMessageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        OnTimer(wParam);
        return 0;
    }
    if (message == WM_QBX_THREAD_FINISH)
        return OnThreadFinish(wParam, lParam);
    return 0;
}

void CThreadMessageWnd::OnTimer(UINT_PTR id)
{
    // A timer message still queued when Stop ran finds m_nTimerID 0 and is ignored.
    if (id == kPollTimerId && m_nTimerID != 0)
        CCallBackThread::OnTimerForAll();
}

LRESULT CThreadMessageWnd::OnThreadFinish(WPARAM wParam, LPARAM)
{
    CCallBackThread::OnFinish(reinterpret_cast<CCallBackThread*>(wParam));
    return 1;
}

// -------------------------------------------------------------------- job

CCallBackThread::CCallBackThread()
{
    // Only the call that finds no window makes one; if Init ran earlier with another interval,
    // that interval stays in force.
    Init(100);
    GetJobs().PushBack(m_listLink);
}

CCallBackThread::~CCallBackThread()
{
    WaitForThreadFinish();
    m_listLink.Unlink();
}

void CCallBackThread::Init(int intervalMs)
{
    if (s_pThreadMessageWnd)
        return;
    s_pThreadMessageWnd = new CThreadMessageWnd;
    g_finishTarget.store(s_pThreadMessageWnd->GetSafeHwnd());
    s_pThreadMessageWnd->Start(static_cast<UINT>(intervalMs));
}

void CCallBackThread::Destroy()
{
    // Cleared before the window goes, so a worker that ends from here on finds no target instead
    // of a dead handle.
    g_finishTarget.store(nullptr);
    delete s_pThreadMessageWnd;
    s_pThreadMessageWnd = nullptr;
}

bool CCallBackThread::Launch()
{
    // Held to the end, so OnLaunch runs under the lock, and a worker that asks for a flag waits
    // until the flags and the thread pointer are settled.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_bRunning)
        _brassert_("!m_bRunning", __FILE__, __LINE__);
    // Taken before OnLaunch is asked, so a refusal counts as a launch too: with a loop of 5000 the
    // job is asked again only after 5000 ms.
    m_nLastLaunch = GetCurrentTimeUTC();
    if (!OnLaunch())
        return false;
    // Set before the thread exists, because the worker's InitInstance asserts that the job is
    // running.
    m_bRunning = true;
    m_bFinished = false;
    if (m_pWinThread)
        _brassert_("m_pWinThread == NULL", __FILE__, __LINE__);
    auto* thread = new CCallBackThread_Support(this);
    m_pWinThread = thread;
    bool created = false;
    try {
        created = thread->CreateThread() != FALSE;
    } catch (const std::system_error&) {
        created = false;
    }
    if (!created) {
        // No worker will ever finish this run, so the job must not stay
        // marked running: the poll could then never free it.
        delete thread;
        m_pWinThread = nullptr;
        m_bRunning = false;
    }
    return created;
}

bool CCallBackThread::CheckForLaunch()
{
    if (m_nLoop < 0)
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_bRunning || m_bAbandom)
            return false;
    }
    // An uptime of -1, never launched, counts as due. With a loop of 1000, an uptime of 999 waits
    // and 1000 launches; a loop of 0 is due at every poll.
    int uptime = GetUptime();
    if (uptime != -1 && uptime < m_nLoop)
        return false;
    return Launch();
}

bool CCallBackThread::LaunchInMainThread()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_bRunning)
            _brassert_("!m_bRunning", __FILE__, __LINE__);
        m_nLastLaunch = GetCurrentTimeUTC();
    }
    // Unlike Launch, this calls OnLaunch, OnRun and OnFinish without holding the lock, so other
    // threads can read the flags or cancel while the step runs.
    bool launch = OnLaunch();
    if (launch) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            m_bRunning = true;
            m_bFinished = false;
        }
        OnRun();
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            m_bFinished = true;
        }
        m_finishedChanged.notify_all();
        int finish = OnFinish();
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            // Cleared here as well, since a derived OnFinish need not call the base, which would
            // do it.
            m_bRunning = false;
        }
        if (finish == 0)
            return true;
    }
    AbandonOnce();
    return launch;
}

void CCallBackThread::Cancel()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_bCancel = true;
}

void CCallBackThread::Abandom()
{
    AbandonOnce();
}

void CCallBackThread::AbandonOnce()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_bAbandom)
        return;
    // Tested and set in one hold of the lock, so two threads cannot both reach OnAbandom.
    // OnAbandom runs under the lock, which is recursive, so it may call the job's own getters.
    m_bAbandom = true;
    OnAbandom();
}

bool CCallBackThread::IsCancel() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_bCancel;
}

bool CCallBackThread::IsAbandom() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_bAbandom;
}

bool CCallBackThread::IsRunning() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_bRunning;
}

bool CCallBackThread::IsFinished() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_bFinished;
}

bool CCallBackThread::WaitForThreadFinish()
{
    std::unique_lock<std::recursive_mutex> lock(m_lock);
    if (!m_bRunning)
        return false;
    // m_bRunning stays true until the finish is handled, so a run whose worker is already done
    // passes at once. The wait gives up one level of the recursive lock; a caller that already
    // held it would keep the worker from setting m_bFinished.
    m_finishedChanged.wait(lock, [this] { return m_bFinished; });
    return true;
}

int CCallBackThread::GetUptime()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_nLastLaunch == 0)
        return -1;
    std::uint64_t now = GetCurrentTimeUTC();
    if (now < m_nLastLaunch)
        m_nLastLaunch = now;   // the clock was set back: measure from now
    // Whole ticks, not seconds as doubles: a difference of two doubles near
    // 1.3e10 seconds loses the last millisecond (200 ms would read 199).
    std::uint64_t ms = (now - m_nLastLaunch) / 10000;
    // Capped at 2147483647 ms, about 24.8 days, so a long idle time cannot turn negative and look
    // like a job never launched.
    return ms > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

void CCallBackThread::ResetLastStart()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_nLastLaunch = GetCurrentTimeUTC();
}

void CCallBackThread::OnThreadFinish()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_bFinished = true;
    if (!m_bAbandom) {
        HWND target = g_finishTarget.load();
        if (!target)
            _brassert_("s_pThreadMessageWnd", __FILE__, __LINE__);
        else
            PostMessage(target, WM_QBX_THREAD_FINISH, reinterpret_cast<WPARAM>(this), 0);
    }
    // Still under the lock: once a waiter sees the flag, this worker no
    // longer touches the job.
    m_finishedChanged.notify_all();
}

int CCallBackThread::OnTimer()
{
    if (IsAbandom())
        return 1;
    int uptime = GetUptime();
    // Strictly more: with a time-out of 5000, 5000 ms is still in time and 5001 cancels. An uptime
    // of -1 never exceeds it, so a job not yet launched cannot time out.
    if (m_nTimeout > 0 && uptime > m_nTimeout) {
        Cancel();
        return 1;
    }
    CheckForLaunch();
    return 0;
}

bool CCallBackThread::OnLaunch()
{
    return true;
}

void CCallBackThread::OnRun()
{
}

int CCallBackThread::OnFinish()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Only the pointer is dropped, because the worker frees itself.
    m_pWinThread = nullptr;
    m_bRunning = false;
    return m_bAbandom ? 1 : 0;
}

void CCallBackThread::OnAbandom()
{
}

void CCallBackThread::OnTimerForAll()
{
    CIntrusiveList<CCallBackThread>& jobs = GetJobs();
    for (CIntrusiveLink<CCallBackThread>* link = jobs.GetFirst(); link;) {
        // The job may be freed below.
        CIntrusiveLink<CCallBackThread>* next = jobs.GetNext(*link);
        CCallBackThread* job = link->GetOwner();
        int result = job->OnTimer();
        bool abandoned = job->IsAbandom();
        bool running = job->IsRunning();
        // A running job is kept whatever OnTimer answered, since its worker may still use it; the
        // next poll asks again.
        if ((result != 0 || abandoned) && !running) {
            job->AbandonOnce();
            delete job;
        }
        link = next;
    }
}

void CCallBackThread::OnFinish(CCallBackThread* pThread)
{
    if (!pThread) {
        _brassert_("pThread", __FILE__, __LINE__);
        return;
    }
    // An owner that freed a running job without abandoning it leaves this
    // message behind; the job must not be touched then.
    if (!GetJobs().Contains(pThread)) {
        _brassert_("a finished job that no longer exists", __FILE__, __LINE__);
        return;
    }
    int result = pThread->OnFinish();
    bool abandoned = pThread->IsAbandom();
    if (result == 0 && !abandoned) {
        // A job whose interval passed while it ran starts again here, without waiting for the
        // poll. One that is not due stays in the list, idle.
        pThread->CheckForLaunch();
        return;
    }
    // OnAbandom has to be called before the delete: from the base destructor the derived override
    // would no longer be reached.
    if (result != 0)
        pThread->AbandonOnce();
    delete pThread;
}
