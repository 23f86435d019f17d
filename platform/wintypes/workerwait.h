// Waiting for a worker thread of a component: the caller's thread may be the
// one a sink of the worker's events sends to, so it handles the messages
// sent to it while it waits; and a worker may end its own object (a sink
// that releases it), which must not join itself.
#pragma once

#include "platform/wintypes/messages.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace wintypes {

// Waits under the lock, notified through the condition, until done() holds.
// A thread with a message queue handles what is sent to it every pollMs
// meanwhile.
template <class Done>
void WaitHandlingSentMessages(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, Done done,
                              unsigned pollMs)
{
    const bool pump = HasMessageQueue();
    while (!done()) {
        if (!pump) {
            condition.wait(lock);
            continue;
        }
        condition.wait_for(lock, std::chrono::milliseconds(pollMs));
        lock.unlock();
        WaitForMessages(0);
        lock.lock();
    }
}

// Joins the worker, or lets it go when it is the calling thread.
inline void JoinOrDetach(std::thread& worker)
{
    if (!worker.joinable())
        return;
    if (worker.get_id() == std::this_thread::get_id())
        worker.detach();
    else
        worker.join();
}

}  // namespace wintypes
