#include "platform/mailwire/mailwire.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/kernelobjects.h"

#include <atomic>

namespace {

// The handles are held for the life of the process, so the named events stay
// alive between the mailer's own opening and closing of them.
struct AborterState {
    HANDLE abortRequested = nullptr;
    HANDLE abortFinished = nullptr;
    std::atomic<bool> aborted{false};
};

AborterState& GetState()
{
    static AborterState* state = [] {
        auto* s = new AborterState;
        s->abortRequested = CreateEvent(nullptr, FALSE, FALSE, CMailAborter::kAbortEventName);
        s->abortFinished = CreateEvent(nullptr, TRUE, FALSE, CMailAborter::kAbortFinishedEventName);
        return s;
    }();
    return *state;
}

}  // namespace

bool CMailAborter::IsProcessAborted()
{
    AborterState& state = GetState();
    if (state.aborted.load())
        return true;
    // The request event resets itself when a wait takes it; the flag keeps it.
    if (WaitForSingleObject(state.abortRequested, 0) == WAIT_OBJECT_0) {
        state.aborted.store(true);
        _brtrace_("mailwire: transfers aborted\n");
    }
    return state.aborted.load();
}

void CMailAborter::ResetAborter()
{
    AborterState& state = GetState();
    ResetEvent(state.abortRequested);
    state.aborted.store(false);
}

void CMailAborter::OnAbortFinish()
{
    SetEvent(GetState().abortFinished);
}
