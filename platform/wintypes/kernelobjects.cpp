#include "platform/wintypes/kernelobjects.h"

#include "platform/wintypes/hresult.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Event {
    bool manualReset = false;
    bool signalled = false;
    std::string name;
};

// One lock and one condition for all events: waits on several events at once
// stay simple, and the program has few events.
struct Table {
    std::mutex mutex;
    std::condition_variable changed;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Event>> handles;
    std::map<std::string, std::weak_ptr<Event>> named;
    std::uintptr_t next = 0x1000;
};

Table& GetTable()
{
    static Table* table = new Table;
    return *table;
}

thread_local DWORD t_lastError = 0;

HANDLE AddHandle(Table& table, std::shared_ptr<Event> event)
{
    table.next += 4;
    table.handles[table.next] = std::move(event);
    return reinterpret_cast<HANDLE>(table.next);
}

std::shared_ptr<Event> Find(Table& table, HANDLE handle)
{
    auto it = table.handles.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == table.handles.end() ? nullptr : it->second;
}

std::shared_ptr<Event> FindNamed(Table& table, const char* name)
{
    if (!name || !*name)
        return nullptr;
    auto it = table.named.find(name);
    return it == table.named.end() ? nullptr : it->second.lock();
}

}  // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, const char* name)
{
    Table& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (auto existing = FindNamed(table, name)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return AddHandle(table, existing);
    }
    auto event = std::make_shared<Event>();
    event->manualReset = manualReset != FALSE;
    event->signalled = initialState != FALSE;
    if (name && *name) {
        event->name = name;
        table.named[name] = event;
    }
    SetLastError(ERROR_SUCCESS);
    return AddHandle(table, event);
}

HANDLE OpenEvent(DWORD, BOOL, const char* name)
{
    Table& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (auto existing = FindNamed(table, name)) {
        SetLastError(ERROR_SUCCESS);
        return AddHandle(table, existing);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

namespace {

BOOL SetSignalled(HANDLE handle, bool signalled)
{
    Table& table = GetTable();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        auto event = Find(table, handle);
        if (!event) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        event->signalled = signalled;
    }
    if (signalled)
        table.changed.notify_all();
    return TRUE;
}

}  // namespace

BOOL SetEvent(HANDLE handle)
{
    return SetSignalled(handle, true);
}

BOOL ResetEvent(HANDLE handle)
{
    return SetSignalled(handle, false);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    Table& table = GetTable();
    std::unique_lock<std::mutex> lock(table.mutex);
    std::vector<std::shared_ptr<Event>> events;
    for (DWORD i = 0; i < count; ++i) {
        auto event = Find(table, handles[i]);
        if (!event) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        events.push_back(std::move(event));
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (waitAll) {
            bool all = true;
            for (auto& event : events)
                all = all && event->signalled;
            if (all) {
                for (auto& event : events) {
                    if (!event->manualReset)
                        event->signalled = false;
                }
                return WAIT_OBJECT_0;
            }
        } else {
            for (DWORD i = 0; i < count; ++i) {
                if (events[i]->signalled) {
                    if (!events[i]->manualReset)
                        events[i]->signalled = false;
                    return WAIT_OBJECT_0 + i;
                }
            }
        }
        if (timeoutMs == 0)
            return WAIT_TIMEOUT;
        if (timeoutMs == INFINITE) {
            table.changed.wait(lock);
        } else if (table.changed.wait_until(lock, deadline) == std::cv_status::timeout &&
                   std::chrono::steady_clock::now() >= deadline) {
            // One last look before giving up.
            timeoutMs = 0;
        }
    }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs)
{
    return WaitForMultipleObjects(1, &handle, FALSE, timeoutMs);
}

BOOL CloseHandle(HANDLE handle)
{
    Table& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == table.handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::string name = it->second->name;
    table.handles.erase(it);
    if (!name.empty()) {
        auto named = table.named.find(name);
        if (named != table.named.end() && named->second.expired())
            table.named.erase(named);
    }
    return TRUE;
}
