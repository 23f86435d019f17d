// The process's clipboard.
#include "platform/ui/clipboard.h"

#include <map>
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

}  // namespace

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
