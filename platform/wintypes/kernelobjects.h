// Events, the kernel objects that threads signal each other with, named or
// not; a name gives the same event to every opener in the process. Waits
// use real time, not the installed clock. Any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD EVENT_ALL_ACCESS = 0x1F0003;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// A new event, or the existing one of that name (then GetLastError gives
// ERROR_ALREADY_EXISTS and the flags are ignored). An empty or null name
// makes an unnamed event. Close every handle with CloseHandle.
HANDLE CreateEvent(void* security, BOOL manualReset, BOOL initialState, const char* name);
inline HANDLE CreateEventA(void* s, BOOL m, BOOL i, const char* n) { return CreateEvent(s, m, i, n); }
// A new handle to an existing named event; null (ERROR_FILE_NOT_FOUND) when
// there is none.
HANDLE OpenEvent(DWORD access, BOOL inherit, const char* name);
inline HANDLE OpenEventA(DWORD a, BOOL i, const char* n) { return OpenEvent(a, i, n); }
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// WAIT_OBJECT_0 when signalled (an auto-reset event is reset by the wait
// that takes it), WAIT_TIMEOUT, or WAIT_FAILED for a bad handle.
DWORD WaitForSingleObject(HANDLE event, DWORD timeoutMs);
// WAIT_OBJECT_0 + index of the first signalled event (or all of them with
// waitAll), WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* events, BOOL waitAll, DWORD timeoutMs);
BOOL CloseHandle(HANDLE handle);

// The calling thread's last error code, as the functions above set it.
DWORD GetLastError();
void SetLastError(DWORD error);
