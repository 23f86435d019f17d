// The process's clipboard.
#include "platform/ui/clipboard.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include <mutex>
#include <new>
#include <thread>

namespace {

struct Clipboard {
    std::mutex mutex;
    bool open = false;
    std::thread::id opener;
    HWND openOwner = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HGLOBAL> blocks;
};

Clipboard& TheClipboard()
{
    static auto* clipboard = new Clipboard;
    return *clipboard;
}

// The caller holds the mutex.
bool OpenedHere(const Clipboard& c) { return c.open && c.opener == std::this_thread::get_id(); }

struct RegisteredFormats {
    std::mutex mutex;
    std::vector<std::string> names;  // format 0xC000 + i
};

RegisteredFormats& Formats()
{
    static auto* formats = new RegisteredFormats;
    return *formats;
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

constexpr UINT kFirstRegistered = 0xC000;
constexpr std::size_t kRegisteredCount = 0x4000;

}  // namespace

UINT RegisterClipboardFormatA(const char* name)
{
    if (!name || !*name)
        return 0;
    RegisteredFormats& formats = Formats();
    std::lock_guard<std::mutex> lock(formats.mutex);
    std::string wanted(name);
    for (std::size_t i = 0; i < formats.names.size(); ++i)
        if (SameName(formats.names[i], wanted))
            return kFirstRegistered + static_cast<UINT>(i);
    if (formats.names.size() >= kRegisteredCount)
        return 0;
    try {
        formats.names.push_back(wanted);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return kFirstRegistered + static_cast<UINT>(formats.names.size() - 1);
}

int GetClipboardFormatNameA(UINT format, char* buffer, int size)
{
    RegisteredFormats& formats = Formats();
    std::lock_guard<std::mutex> lock(formats.mutex);
    if (format < kFirstRegistered || format - kFirstRegistered >= formats.names.size() || !buffer || size < 1)
        return 0;
    const std::string& name = formats.names[format - kFirstRegistered];
    std::size_t n = std::min(name.size(), static_cast<std::size_t>(size - 1));
    name.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

BOOL OpenClipboard(HWND owner)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.open)
        return FALSE;
    c.open = true;
    c.opener = std::this_thread::get_id();
    c.openOwner = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedHere(c))
        return FALSE;
    c.open = false;
    c.opener = {};
    c.openOwner = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedHere(c))
        return FALSE;
    for (auto& [format, block] : c.blocks)
        GlobalFree(block);
    c.blocks.clear();
    c.owner = c.openOwner;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedHere(c) || !memory)
        return nullptr;
    try {
        HGLOBAL& slot = c.blocks[format];
        if (slot && slot != memory)
            GlobalFree(slot);
        slot = memory;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return memory;
}

HANDLE GetClipboardData(UINT format)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedHere(c))
        return nullptr;
    auto found = c.blocks.find(format);
    return found == c.blocks.end() ? nullptr : found->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.blocks.count(format) ? TRUE : FALSE;
}

HWND GetClipboardOwner()
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.owner;
}
