// A thread with a message loop, in the shape of MFC's CWinThread: the
// object is made on one thread, CreateThread starts the thread, which runs
// InitInstance, then the loop until WM_QUIT, then ExitInstance. With
// m_bAutoDelete (the default, as in MFC) the thread deletes its object when
// it ends, so such objects must be made with new; otherwise the owner
// deletes it, which asks a running thread to quit and waits for it.
#pragma once

#include "platform/wintypes/messages.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CWinThread {
public:
    CWinThread();
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts the thread; returns once its queue exists, so messages may be
    // posted to it at once. FALSE when it is already running.
    BOOL CreateThread();

    // Runs on the new thread before the loop; FALSE ends the thread at once.
    virtual BOOL InitInstance();
    // The loop; returns ExitInstance's code.
    virtual int Run();
    // A message without a target reaches the thread here; TRUE when handled.
    virtual BOOL PreTranslateMessage(MSG* message);
    // Runs on the thread after the loop; its result is the exit code.
    virtual int ExitInstance();

    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Waits for the thread to end (never for the calling thread itself);
    // true when it has ended within the time. Only for objects without
    // m_bAutoDelete: the others are gone when their thread ends.
    bool WaitForExit(DWORD timeoutMs);
    bool IsRunning() const { return m_bRunning.load(); }

    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    int m_nExitCode = 0;
    // The thread's main window; null means the application's (GetMainWindow),
    // which a thread takes as its own, as MFC threads do.
    HWND m_pMainWnd = nullptr;
    // m_pMainWnd, or the application's main window when it is null.
    HWND GetMainWnd() const { return m_pMainWnd ? m_pMainWnd : GetMainWindow(); }

private:
    void ThreadMain();

    std::thread m_thread;
    std::atomic<bool> m_bRunning{false};
    std::mutex m_exitMutex;                 // guards the end of m_bRunning
    std::condition_variable m_exitChanged;
};

// The thread object whose thread is calling; null on a thread that was not
// started by a CWinThread.
CWinThread* AfxGetThread();
