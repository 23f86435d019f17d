// The message layer that stands in for window messages: registered message
// numbers, message targets (window handles) owned by a thread, sending and
// posting across threads, timers, and the per-thread queue that a loop
// drains.
//
// Each thread has one queue, made when the thread first creates a target,
// posts to itself or asks for a message. A target's handler always runs on
// the thread that created it. SendMessage from another thread blocks until
// the handler has returned; while it waits, the sending thread still
// handles messages sent to its own targets, so a handler that sends back
// does not deadlock. The queue is apart from any loop: the headless loop
// below drains it, and the desktop program drains it from its own event
// loop through the wake handler. Any thread may call these functions.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct HWND__;
using HWND = HWND__*;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
};

// The head of a WM_NOTIFY record.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// The handler of a target: (target, message, wParam, lParam) -> result.
using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
// Called for a timer that has a procedure instead of the target's handler.
using TIMERPROC = std::function<void(HWND, UINT, UINT_PTR, DWORD)>;

// Watches every message a target's handler is given, sent or dispatched,
// just before the handler runs, as a WH_CALLWNDPROC hook does; on the
// handler's thread. Empty stops it. For tools and tests that follow the
// messages; one watcher at a time.
void SetCallWndProcHook(std::function<void(const MSG&)> hook);

// One process-wide number per name (case-insensitive, as on Windows),
// counted from 0xC000; 0 for an empty name.
UINT RegisterWindowMessage(const char* name);
inline UINT RegisterWindowMessageA(const char* name) { return RegisterWindowMessage(name); }

// A new target owned by the calling thread; its handler runs on that
// thread. Never null.
HWND CreateMessageWindow(WNDPROC handler);
// Ends a target: WM_DESTROY reaches its handler first. Only the owning
// thread may destroy a target (FALSE otherwise). Messages still queued for
// it are dropped; sends to it answer 0.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// The id of the thread that owns the target, 0 when it is not a target.
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// Runs the handler on the target's thread and returns its result; 0 for a
// target that does not exist or whose thread ends before answering.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessageA(HWND w, UINT m, WPARAM wp, LPARAM lp) { return SendMessage(w, m, wp, lp); }
// Queues a message for the target's thread; messages of one sender arrive
// in the order posted. FALSE when the target does not exist.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessageA(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PostMessage(w, m, wp, lp); }
// Queues a message without a target for a thread; FALSE when that thread
// has no queue.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the calling thread's loop to end with the code, once the messages
// posted before it are handled.
void PostQuitMessage(int exitCode);

// Waits for the next posted message or timer of the calling thread,
// handling sent messages meanwhile. FALSE for WM_QUIT. A non-null window
// limits the search to that target's messages.
BOOL GetMessage(MSG* message, HWND window = nullptr, UINT filterMin = 0, UINT filterMax = 0);
// As GetMessage without waiting; FALSE when nothing is there.
BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Hands a message to its target's handler (or its timer's procedure).
LRESULT DispatchMessage(const MSG* message);

// Timers of the calling thread, measured on the installed clock (clock.h):
// WM_TIMER with wParam the id arrives when a timer is due and nothing else
// is waiting. An existing (window, id) timer is replaced. With no window a
// new id is chosen and returned. Elapse 0 counts as 1 ms.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure = nullptr);
BOOL KillTimer(HWND window, UINT_PTR id);

// The application's main window (the target that library code sends host
// requests to), process-wide; null until the host sets it.
void SetMainWindow(HWND window);
HWND GetMainWindow();

// The calling thread's window with the keyboard focus (null when none);
// SetFocus answers the one before.
HWND SetFocus(HWND window);
HWND GetFocus();

namespace wintypes {

// Runs the calling thread's loop until WM_QUIT and returns its code.
int RunMessageLoop();
// Handles everything pending on the calling thread (sent and posted messages,
// due timers) without waiting and returns how many were handled. A WM_QUIT
// found stays pending for the next loop. Stops after `limit` messages, so a
// handler that keeps posting cannot hold it for ever.
int PumpMessages(int limit = 100000);
// Runs the loop until the predicate holds or the time (real milliseconds)
// is out; true when the predicate held. For tests.
bool PumpUntil(const std::function<bool()>& predicate, DWORD timeoutMs);
// Blocks until something is pending for the calling thread or the time is
// out; true when something is pending. Sent messages are handled meanwhile.
bool WaitForMessages(DWORD timeoutMs);

// Called from any thread when a message arrives for the calling thread's
// queue or when the clock moves; the desktop loop uses it to schedule a
// pump. Null removes it.
void SetQueueWakeHandler(std::function<void()> handler);
// A message posted to the calling thread without a target reaches this
// handler when it is dispatched (as an application's loop sees thread
// messages); without one it is dropped. Null removes it.
void SetThreadMessageHandler(std::function<void(const MSG&)> handler);
// The installed clock's time at which the calling thread's next timer is
// due, if it has one.
std::optional<std::uint64_t> GetNextTimerDue();
// Wakes every queue (after the clock was moved).
void WakeAllQueues();
// True when the calling thread has a queue.
bool HasMessageQueue();

}  // namespace wintypes
