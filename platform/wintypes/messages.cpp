#include "platform/wintypes/messages.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

DWORD GetCurrentThreadId()
{
    static thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

namespace {

struct Queue;

struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;                // guarded by sender->mutex
    std::shared_ptr<Queue> sender;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    std::uint64_t elapse;
    std::uint64_t due;
    TIMERPROC procedure;
};

struct Queue {
    explicit Queue(DWORD thread) : threadId(thread) {}
    const DWORD threadId;
    std::mutex mutex;
    std::condition_variable cv;
    // All below guarded by mutex.
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    bool alive = true;
    std::function<void()> wake;
    std::function<void(const MSG&)> threadMessages;
    UINT_PTR nextTimerId = 1;
};

struct Window {
    HWND handle;
    DWORD owner;
    std::weak_ptr<Queue> queue;
    WNDPROC handler;
};

// The process-wide tables; never destroyed, since threads may outlive
// static destruction.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> windows;
    std::unordered_map<DWORD, std::weak_ptr<Queue>> queues;
    std::map<std::string, UINT> names;   // upper-cased
    UINT nextMessage = 0xC000;
    std::uintptr_t nextHandle = 0x10000;
    std::atomic<HWND> mainWindow{nullptr};
};

Registry& GetRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

void Notify(Queue& queue, std::unique_lock<std::mutex>& lock)
{
    std::function<void()> wake = queue.wake;
    lock.unlock();
    queue.cv.notify_all();
    if (wake)
        wake();
}

std::shared_ptr<Window> FindWindow(HWND hwnd)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == registry.windows.end() ? nullptr : it->second;
}

void ReleaseQueue(const std::shared_ptr<Queue>& queue);

// Owns the calling thread's queue; at thread exit the queue dies: pending
// sends are answered 0 and the thread's targets go.
struct QueueHolder {
    std::shared_ptr<Queue> queue;
    ~QueueHolder()
    {
        if (queue)
            ReleaseQueue(queue);
    }
};
thread_local QueueHolder t_queue;

std::shared_ptr<Queue> CurrentQueue()
{
    if (!t_queue.queue) {
        auto queue = std::make_shared<Queue>(GetCurrentThreadId());
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.queues[queue->threadId] = queue;
        t_queue.queue = queue;
    }
    return t_queue.queue;
}

void Answer(const std::shared_ptr<SentMessage>& sent, LRESULT result)
{
    std::unique_lock<std::mutex> lock(sent->sender->mutex);
    sent->result = result;
    sent->done = true;
    Notify(*sent->sender, lock);
}

void ReleaseQueue(const std::shared_ptr<Queue>& queue)
{
    Registry& registry = GetRegistry();
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.queues.erase(queue->threadId);
        for (auto it = registry.windows.begin(); it != registry.windows.end();) {
            if (it->second->owner == queue->threadId) {
                if (registry.mainWindow.load() == it->second->handle)
                    registry.mainWindow.store(nullptr);
                it = registry.windows.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::deque<std::shared_ptr<SentMessage>> pending;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->alive = false;
        pending.swap(queue->sent);
        queue->posted.clear();
        queue->timers.clear();
    }
    for (auto& sent : pending)
        Answer(sent, 0);
}

std::atomic<bool> g_bHooked{false};
std::mutex g_hookMutex;
std::function<void(const MSG&)> g_hook;

LRESULT CallHandler(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window || !window->handler)
        return 0;
    if (g_bHooked.load(std::memory_order_acquire)) {
        std::function<void(const MSG&)> hook;
        {
            std::lock_guard<std::mutex> lock(g_hookMutex);
            hook = g_hook;
        }
        if (hook)
            hook(MSG{window->handle, message, wParam, lParam, 0});
    }
    return window->handler(window->handle, message, wParam, lParam);
}

void HandleSent(const std::shared_ptr<SentMessage>& sent)
{
    LRESULT result = 0;
    try {
        result = CallHandler(FindWindow(sent->hwnd), sent->message, sent->wParam, sent->lParam);
    } catch (...) {
        // A handler's exception must not leave the sender waiting for ever.
        _brassert_("handler of a sent message raised an exception", __FILE__, __LINE__);
        Answer(sent, 0);
        throw;
    }
    Answer(sent, result);
}

// Handles the sent messages waiting for the calling thread; true when any.
bool HandleAllSent(Queue& queue)
{
    bool any = false;
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (queue.sent.empty())
                return any;
            sent = queue.sent.front();
            queue.sent.pop_front();
        }
        HandleSent(sent);
        any = true;
    }
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

enum class Found { Nothing, Message, Quit };

// Looks for the next posted message, quit or due timer; called with the lock.
Found TakeNext(Queue& queue, MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (Matches(*it, window, filterMin, filterMax)) {
            *out = *it;
            if (remove)
                queue.posted.erase(it);
            return out->message == WM_QUIT ? Found::Quit : Found::Message;
        }
    }
    if (queue.quit && !window) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount()};
        if (remove)
            queue.quit = false;
        return Found::Quit;
    }
    std::uint64_t now = wintypes::GetClock().NowMs();
    Timer* due = nullptr;
    for (Timer& timer : queue.timers) {
        if (timer.due <= now && (!due || timer.due < due->due) && (!window || timer.hwnd == window))
            due = &timer;
    }
    if (due) {
        MSG msg{due->hwnd, WM_TIMER, due->id, 0, static_cast<DWORD>(now)};
        if (Matches(msg, window, filterMin, filterMax)) {
            *out = msg;
            if (remove)
                due->due = now + due->elapse;
            return Found::Message;
        }
    }
    return Found::Nothing;
}

std::optional<std::uint64_t> NextDue(const Queue& queue)
{
    std::optional<std::uint64_t> next;
    for (const Timer& timer : queue.timers) {
        if (!next || timer.due < *next)
            next = timer.due;
    }
    return next;
}

BOOL PostTo(const std::shared_ptr<Queue>& queue, const MSG& msg)
{
    if (!queue)
        return FALSE;
    std::unique_lock<std::mutex> lock(queue->mutex);
    if (!queue->alive)
        return FALSE;
    queue->posted.push_back(msg);
    Notify(*queue, lock);
    return TRUE;
}

std::string Upper(const char* name)
{
    std::string text = name;
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

UINT RegisterWindowMessage(const char* name)
{
    if (!name || !*name)
        return 0;
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto [it, inserted] = registry.names.emplace(Upper(name), registry.nextMessage);
    if (inserted)
        ++registry.nextMessage;
    return it->second;
}

HWND CreateMessageWindow(WNDPROC handler)
{
    std::shared_ptr<Queue> queue = CurrentQueue();
    Registry& registry = GetRegistry();
    auto window = std::make_shared<Window>();
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.nextHandle += 4;
        window->handle = reinterpret_cast<HWND>(registry.nextHandle);
        window->owner = queue->threadId;
        window->queue = queue;
        window->handler = std::move(handler);
        registry.windows[registry.nextHandle] = window;
    }
    return window->handle;
}

BOOL DestroyWindow(HWND hwnd)
{
    std::shared_ptr<Window> window = FindWindow(hwnd);
    if (!window)
        return FALSE;
    if (window->owner != GetCurrentThreadId()) {
        _brassert_("DestroyWindow called from a thread that does not own the window", __FILE__, __LINE__);
        return FALSE;
    }
    CallHandler(window, WM_DESTROY, 0, 0);
    Registry& registry = GetRegistry();
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
        if (registry.mainWindow.load() == hwnd)
            registry.mainWindow.store(nullptr);
    }
    if (auto queue = window->queue.lock()) {
        std::lock_guard<std::mutex> lock(queue->mutex);
        std::erase_if(queue->posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
        std::erase_if(queue->timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return FindWindow(hwnd) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    std::shared_ptr<Window> window = FindWindow(hwnd);
    if (processId)
        *processId = window ? GetCurrentProcessId() : 0;
    return window ? window->owner : 0;
}

void SetCallWndProcHook(std::function<void(const MSG&)> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
    g_bHooked.store(static_cast<bool>(g_hook), std::memory_order_release);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Window> window = FindWindow(hwnd);
    if (!window)
        return 0;
    if (window->owner == GetCurrentThreadId())
        return CallHandler(window, message, wParam, lParam);

    std::shared_ptr<Queue> target = window->queue.lock();
    if (!target)
        return 0;
    std::shared_ptr<Queue> self = CurrentQueue();
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = self;
    {
        std::unique_lock<std::mutex> lock(target->mutex);
        if (!target->alive)
            return 0;
        target->sent.push_back(sent);
        Notify(*target, lock);
    }
    // Wait for the answer, handling what others send to this thread meanwhile.
    std::unique_lock<std::mutex> lock(self->mutex);
    while (!sent->done) {
        if (!self->sent.empty()) {
            std::shared_ptr<SentMessage> incoming = self->sent.front();
            self->sent.pop_front();
            lock.unlock();
            HandleSent(incoming);
            lock.lock();
            continue;
        }
        self->cv.wait(lock);
    }
    return sent->result;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd)
        return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
    std::shared_ptr<Window> window = FindWindow(hwnd);
    if (!window)
        return FALSE;
    return PostTo(window->queue.lock(), MSG{hwnd, message, wParam, lParam, GetTickCount()});
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Queue> queue;
    if (threadId == GetCurrentThreadId()) {
        queue = CurrentQueue();
    } else {
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto it = registry.queues.find(threadId);
        if (it != registry.queues.end())
            queue = it->second.lock();
    }
    return PostTo(queue, MSG{nullptr, message, wParam, lParam, GetTickCount()});
}

void PostQuitMessage(int exitCode)
{
    std::shared_ptr<Queue> queue = CurrentQueue();
    std::unique_lock<std::mutex> lock(queue->mutex);
    queue->quit = true;
    queue->quitCode = exitCode;
    Notify(*queue, lock);
}

BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    std::shared_ptr<Queue> queue = CurrentQueue();
    HandleAllSent(*queue);
    MSG found;
    Found result;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        result = TakeNext(*queue, &found, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0);
    }
    if (result == Found::Nothing)
        return FALSE;
    if (message)
        *message = found;
    return TRUE;
}

BOOL GetMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax)
{
    std::shared_ptr<Queue> queue = CurrentQueue();
    for (;;) {
        HandleAllSent(*queue);
        std::unique_lock<std::mutex> lock(queue->mutex);
        MSG found;
        Found result = TakeNext(*queue, &found, window, filterMin, filterMax, true);
        if (result != Found::Nothing) {
            if (message)
                *message = found;
            return result == Found::Quit ? FALSE : TRUE;
        }
        if (!queue->sent.empty())
            continue;
        std::optional<std::uint64_t> due = NextDue(*queue);
        if (due) {
            std::uint64_t now = wintypes::GetClock().NowMs();
            std::uint64_t wait = *due > now ? *due - now : 0;
            queue->cv.wait_for(lock, std::chrono::milliseconds(wait));
        } else {
            queue->cv.wait(lock);
        }
    }
}

LRESULT DispatchMessage(const MSG* message)
{
    if (!message)
        return 0;
    if (message->message == WM_TIMER) {
        TIMERPROC procedure;
        {
            std::shared_ptr<Queue> queue = CurrentQueue();
            std::lock_guard<std::mutex> lock(queue->mutex);
            for (const Timer& timer : queue->timers) {
                if (timer.hwnd == message->hwnd && timer.id == message->wParam)
                    procedure = timer.procedure;
            }
        }
        if (procedure) {
            procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
            return 0;
        }
    }
    if (!message->hwnd) {
        std::function<void(const MSG&)> handler;
        {
            std::shared_ptr<Queue> queue = CurrentQueue();
            std::lock_guard<std::mutex> lock(queue->mutex);
            handler = queue->threadMessages;
        }
        if (handler)
            handler(*message);
        return 0;
    }
    std::shared_ptr<Window> window = FindWindow(message->hwnd);
    if (!window || window->owner != GetCurrentThreadId())
        return 0;
    return CallHandler(window, message->message, message->wParam, message->lParam);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure)
{
    std::shared_ptr<Queue> queue = CurrentQueue();
    std::unique_lock<std::mutex> lock(queue->mutex);
    if (!window) {
        // A thread timer: a fresh id unless an existing one is replaced.
        bool exists = id && std::any_of(queue->timers.begin(), queue->timers.end(),
                                        [id](const Timer& t) { return !t.hwnd && t.id == id; });
        if (!exists)
            id = queue->nextTimerId++;
    }
    std::uint64_t elapse = elapseMs == 0 ? 1 : elapseMs;
    std::uint64_t due = wintypes::GetClock().NowMs() + elapse;
    std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == window && t.id == id; });
    queue->timers.push_back(Timer{window, id, elapse, due, std::move(procedure)});
    Notify(*queue, lock);
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    std::shared_ptr<Queue> queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    size_t removed = std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == window && t.id == id; });
    return removed ? TRUE : FALSE;
}

void SetMainWindow(HWND window)
{
    GetRegistry().mainWindow.store(window);
}

HWND GetMainWindow()
{
    return GetRegistry().mainWindow.load();
}

namespace wintypes {

int RunMessageLoop()
{
    MSG msg;
    while (GetMessage(&msg))
        DispatchMessage(&msg);
    return static_cast<int>(msg.wParam);
}

int PumpMessages(int limit)
{
    int handled = 0;
    std::shared_ptr<Queue> queue = CurrentQueue();
    while (handled < limit) {
        bool sent = HandleAllSent(*queue);
        MSG msg;
        Found result;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            result = TakeNext(*queue, &msg, nullptr, 0, 0, true);
            if (result == Found::Quit) {
                // Stays pending for the loop.
                queue->quit = true;
                queue->quitCode = static_cast<int>(msg.wParam);
                result = Found::Nothing;
            }
        }
        if (result == Found::Nothing) {
            if (!sent)
                break;
            ++handled;
            continue;
        }
        DispatchMessage(&msg);
        ++handled;
    }
    return handled;
}

bool WaitForMessages(DWORD timeoutMs)
{
    std::shared_ptr<Queue> queue = CurrentQueue();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        HandleAllSent(*queue);
        std::unique_lock<std::mutex> lock(queue->mutex);
        MSG msg;
        if (TakeNext(*queue, &msg, nullptr, 0, 0, false) != Found::Nothing)
            return true;
        if (!queue->sent.empty())
            continue;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        auto wait = deadline - now;
        if (std::optional<std::uint64_t> due = NextDue(*queue)) {
            std::uint64_t clockNow = GetClock().NowMs();
            auto untilDue = std::chrono::milliseconds(*due > clockNow ? *due - clockNow : 0);
            wait = std::min<std::chrono::steady_clock::duration>(wait, untilDue);
        }
        queue->cv.wait_for(lock, wait);
    }
}

bool PumpUntil(const std::function<bool()>& predicate, DWORD timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        PumpMessages();
        if (predicate())
            return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        WaitForMessages(static_cast<DWORD>(std::min<long long>(left, 50)));
    }
}

void SetThreadMessageHandler(std::function<void(const MSG&)> handler)
{
    std::shared_ptr<Queue> queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->threadMessages = std::move(handler);
}

void SetQueueWakeHandler(std::function<void()> handler)
{
    std::shared_ptr<Queue> queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->wake = std::move(handler);
}

std::optional<std::uint64_t> GetNextTimerDue()
{
    std::shared_ptr<Queue> queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    return NextDue(*queue);
}

void WakeAllQueues()
{
    std::vector<std::shared_ptr<Queue>> queues;
    {
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        for (auto& [id, weak] : registry.queues) {
            if (auto queue = weak.lock())
                queues.push_back(queue);
        }
    }
    for (auto& queue : queues) {
        std::unique_lock<std::mutex> lock(queue->mutex);
        Notify(*queue, lock);
    }
}

bool HasMessageQueue()
{
    return t_queue.queue != nullptr;
}

}  // namespace wintypes

namespace {
thread_local HWND t_focus = nullptr;
}

HWND SetFocus(HWND window)
{
    HWND previous = t_focus;
    t_focus = window;
    return previous;
}

HWND GetFocus()
{
    return t_focus;
}
