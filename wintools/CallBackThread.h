// CCallBackThread: one unit of background work of the host. Its main step,
// OnRun, runs on a worker thread of its own; deciding to start, handling
// the end, starting again, giving up and freeing the job happen on the
// user-interface thread. One hidden window per process, made by the first
// job on the thread that constructs it (which must be the user-interface
// thread), polls every job each 100 ms and receives WM_QBX_THREAD_FINISH,
// which a worker posts when its step is over. Time-outs, loop intervals and
// uptimes read the installed clock (platform/wintypes/clock.h).
//
// Jobs are made with new: the poll and the end of a run free them with
// delete. An owner may delete a job itself; a running job only after
// abandoning it (the destructor waits for the worker). A derived job whose
// OnRun uses members of its own waits in its own destructor
// (WaitForThreadFinish): the base destructor runs after they are gone.
#pragma once

#include "platform/wintypes/messages.h"
#include "platform/wintypes/winthread.h"
#include "wintools/IntrusiveList.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The registered message a worker posts to the hidden window when its job's
// main step has returned: wParam the job, lParam 0.
extern const UINT WM_QBX_THREAD_FINISH;

class CCallBackThread;

// The worker thread of one run of one job; frees itself when it ends.
class CCallBackThread_Support : public CWinThread {
public:
    explicit CCallBackThread_Support(CCallBackThread* pMaster);

    BOOL InitInstance() override;
    // Runs the job's main step, then ExitInstance; the exit code is 1.
    int Run() override;
    // Tells the job that its step is over; the job is not touched after.
    int ExitInstance() override;

    CCallBackThread* m_pMaster;
};

// The hidden window of the process: its timer polls the jobs and it takes
// the finish messages. User-interface thread only.
class CThreadMessageWnd {
public:
    CThreadMessageWnd();
    ~CThreadMessageWnd();
    CThreadMessageWnd(const CThreadMessageWnd&) = delete;
    CThreadMessageWnd& operator=(const CThreadMessageWnd&) = delete;

    // Starts timer 1 with the interval; asserts that no timer runs.
    void Start(UINT intervalMs);
    // Kills the timer, if one runs.
    void Stop();
    HWND GetSafeHwnd() const { return m_hWnd; }

    UINT_PTR m_nTimerID = 0;   // the running timer, 0 when none

private:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    LRESULT OnThreadFinish(WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
};

class CCallBackThread {
public:
    // Idle and never launched: all flags false, no time-out, loop -1 (never
    // started again by the timer). Creates the hidden window with a
    // 100-ms poll unless it exists, and joins the process-wide list.
    CCallBackThread();
    // Waits for a running worker, then leaves the process-wide list.
    virtual ~CCallBackThread();
    CCallBackThread(const CCallBackThread&) = delete;
    CCallBackThread& operator=(const CCallBackThread&) = delete;

    // Starts a run on a new worker thread when OnLaunch agrees: false when
    // it refuses or the thread cannot be made (the job then stays idle).
    // The launch time is taken in either case.
    virtual bool Launch();
    // Launches when the job is due: not running, not abandoned, loop not
    // negative, and never launched or launched at least the loop interval
    // ago. True when a launch was started.
    virtual bool CheckForLaunch();

    // Runs the job now on the calling thread; frees nothing. When OnLaunch
    // refuses or OnFinish answers non-zero, the job is abandoned. Returns
    // OnLaunch's answer.
    bool LaunchInMainThread();

    // Asks the main step to stop; never cleared.
    void Cancel();
    // Gives up the job's result: sets the flag and calls OnAbandom, once.
    // Any thread.
    void Abandom();
    // Any thread.
    bool IsCancel() const;
    bool IsAbandom() const;
    bool IsRunning() const;
    bool IsFinished() const;

    // The time from one launch to the next of a repeating job;
    // negative means the timer never starts the job again.
    void SetLoop(int loopMs) { m_nLoop = loopMs; }
    int GetLoop() const { return m_nLoop; }

    // False when the job is not running; else waits until the main step
    // has returned, then true. Never call it from the job's own worker.
    bool WaitForThreadFinish();

    // Creates the hidden window with a poll of the interval, unless it
    // exists. User-interface thread.
    static void Init(int intervalMs);
    // Destroys the hidden window; the jobs are left as they are (a worker
    // that ends meanwhile asserts and posts nothing).
    static void Destroy();

protected:
    // The job's part of the periodic poll: 1 when it is abandoned or, with
    // a time-out above 0, when more than the time-out has passed since its
    // last launch (the cancel flag is then set); else launches when due and
    // answers 0. Non-zero means the job may be freed.
    virtual int OnTimer();
    // Asked before every run whether to run now; the base answers true.
    virtual bool OnLaunch();
    // The main step, on the worker thread; the base does nothing.
    virtual void OnRun();
    // The end of a run, on the user-interface thread. The base marks the
    // job not running and answers the abandoned flag; non-zero means the
    // job is over and is to be freed.
    virtual int OnFinish();
    // Called once, when the job is abandoned; the base does nothing.
    virtual void OnAbandom();

    // Milliseconds since the last launch, -1 when never launched; a clock
    // set back restarts the measurement now.
    int GetUptime();
    // Takes now as the last launch time.
    void ResetLastStart();
    // On the worker: the main step has returned.
    void OnThreadFinish();

    // The periodic poll over all jobs, in the order of their construction.
    static void OnTimerForAll();
    // The end of a run of `pThread`, on the user-interface thread.
    static void OnFinish(CCallBackThread* pThread);

    CCallBackThread_Support* m_pWinThread = nullptr;   // the current run's thread; guarded by m_lock
    bool m_bRunning = false;                           // guarded by m_lock
    int m_nTimeout = 0;    // ms; 0 or less: none. Derived jobs set it.

    // Free for a derived job's owner to keep it in a list of its own; the
    // job leaves that list when it is freed.
    CIntrusiveLink<CCallBackThread> m_ownerLink{this};

private:
    friend class CCallBackThread_Support;
    friend class CThreadMessageWnd;

    // Sets the abandoned flag and calls OnAbandom unless already abandoned.
    void AbandonOnce();

    CIntrusiveLink<CCallBackThread> m_listLink{this};   // the process-wide list
    mutable std::recursive_mutex m_lock;
    std::condition_variable_any m_finishedChanged;
    bool m_bCancel = false;                 // guarded by m_lock
    bool m_bAbandom = false;                // guarded by m_lock
    bool m_bFinished = false;               // guarded by m_lock
    std::uint64_t m_nLastLaunch = 0;        // UTC ticks, 0: never; guarded by m_lock
    int m_nLoop = -1;

    static CThreadMessageWnd* s_pThreadMessageWnd;
};
