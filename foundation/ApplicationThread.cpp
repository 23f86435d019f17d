#include "foundation/ApplicationThread.h"

#include <atomic>

namespace {
std::atomic<DWORD> g_applicationThread{0};
}  // namespace

void SetApplicationThreadId(DWORD threadId)
{
    g_applicationThread.store(threadId);
}

DWORD GetApplicationThreadId()
{
    DWORD id = g_applicationThread.load();
    // The main thread's id equals the process id.
    return id ? id : GetCurrentProcessId();
}

bool IsApplicationThread()
{
    return GetCurrentThreadId() == GetApplicationThreadId();
}
