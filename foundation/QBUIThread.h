// User-interface threads of the host's own windows, and their count. The
// mailer starts a transfer only while the count is 0. A thread object
// counts from its construction to its destruction, not from the start to
// the end of its thread. Any thread may register, unregister and read.
#pragma once

#include "platform/wintypes/winthread.h"

#include <atomic>

class CQBUIThread;

class CQBThreadManager {
public:
    CQBThreadManager() = default;
    CQBThreadManager(const CQBThreadManager& other) : m_nCount(other.m_nCount.load()) {}
    CQBThreadManager& operator=(const CQBThreadManager& other)
    {
        m_nCount.store(other.m_nCount.load());
        return *this;
    }

    // Add or take one, atomically; the thread is not used.
    void Register(CQBUIThread* thread);
    void Unregister(CQBUIThread* thread);
    // The count as it stands; a caller that sees 0 may see a thread made just
    // after.
    std::int32_t GetThreadsCount() const { return m_nCount.load(); }

private:
    std::atomic<std::int32_t> m_nCount{0};
};

// A thread running the headless loop (CWinThread), counted by its manager,
// which must outlive it.
class CQBUIThread : public CWinThread {
public:
    explicit CQBUIThread(CQBThreadManager& manager);
    ~CQBUIThread() override;

private:
    CQBThreadManager& m_manager;
};
