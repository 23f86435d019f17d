// MFC's unnamed mutex: a lock that the thread holding it may take again
// (as a Windows mutex may), with a time limit on Lock. Any thread.
#pragma once

#include "platform/wintypes/kernelobjects.h"

#include <chrono>
#include <mutex>

class CMutex {
public:
    // Free at first (the initial-owner flag of MFC's form is not offered).
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // TRUE once the calling thread holds it; FALSE when the time ran out.
    BOOL Lock(DWORD timeoutMs = INFINITE)
    {
        if (timeoutMs == INFINITE) {
            m_mutex.lock();
            return TRUE;
        }
        return m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMs)) ? TRUE : FALSE;
    }
    // Gives up one hold; only the thread that holds it may call.
    BOOL Unlock()
    {
        m_mutex.unlock();
        return TRUE;
    }

private:
    std::recursive_timed_mutex m_mutex;
};
