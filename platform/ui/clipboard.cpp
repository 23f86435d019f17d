// The process's clipboard.
#include "platform/ui/clipboard.h"

#include <algorithm>
#include <atomic>
#include <cstring>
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
    std::map<std::pair<UINT, LONG>, HGLOBAL> indexed;   // blocks of a format by index
    bool changed = false;   // since it was opened
};

// The caller holds the mutex.
void FreeIndexed(Clipboard& c)
{
    for (auto& [key, block] : c.indexed)
        GlobalFree(block);
    c.indexed.clear();
}

// The caller holds the mutex.
bool HasIndexed(const Clipboard& c, UINT format)
{
    auto it = c.indexed.lower_bound({format, 0});
    return it != c.indexed.end() && it->first.first == format;
}

std::atomic<ui::IDesktopClipboard*> g_desktop{nullptr};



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

Clipboard& TheClipboard();

// Another program's data, when there is new, replaces ours (unless the
// clipboard is open: then it waits for the next time).
void TakeForeignData()
{
    ui::IDesktopClipboard* desktop = g_desktop.load();
    if (!desktop)
        return;
    std::optional<std::vector<std::pair<UINT, std::string>>> foreign = desktop->TakeForeign();
    if (!foreign)
        return;
    std::map<UINT, HGLOBAL> blocks;
    for (const auto& [format, bytes] : *foreign) {
        if (HGLOBAL block = GlobalBlockOf(bytes.data(), bytes.size())) {
            auto [at, added] = blocks.emplace(format, block);
            if (!added)
                GlobalFree(block);
        }
    }
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.open) {
        for (auto& [format, block] : blocks)
            GlobalFree(block);
        return;
    }
    for (auto& [format, block] : c.blocks)
        GlobalFree(block);
    FreeIndexed(c);
    c.blocks = std::move(blocks);
    c.owner = nullptr;
}
constexpr std::size_t kRegisteredCount = 0x4000;

}  // namespace

HGLOBAL GlobalBlockOf(const void* bytes, std::size_t size, UINT flags)
{
    HGLOBAL block = GlobalAlloc(flags, size);
    if (!block)
        return nullptr;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    if (size)
        std::memcpy(p, bytes, size);
    GlobalUnlock(block);
    return block;
}

std::string GlobalBlockBytes(HGLOBAL block)
{
    const char* p = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!p)
        return std::string();
    std::string bytes(p, GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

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
    TakeForeignData();
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.open)
        return FALSE;
    c.open = true;
    c.opener = std::this_thread::get_id();
    c.openOwner = owner;
    c.changed = false;
    return TRUE;
}

BOOL CloseClipboard()
{
    Clipboard& c = TheClipboard();
    std::vector<std::pair<UINT, std::string>> offered;
    bool offer = false;
    ui::IDesktopClipboard* desktop = g_desktop.load();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (!OpenedHere(c))
            return FALSE;
        offer = c.changed && desktop;
        if (offer) {
            for (const auto& [format, block] : c.blocks)
                offered.emplace_back(format, GlobalBlockBytes(block));
        }
        c.open = false;
        c.opener = {};
        c.openOwner = nullptr;
        c.changed = false;
    }
    if (offer)
        desktop->Offer(offered);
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
    FreeIndexed(c);
    c.owner = c.openOwner;
    c.changed = true;
    return TRUE;
}

namespace {

// Puts the block into the slot of the map that the key names, freeing one
// there; null unless the calling thread has the clipboard open.
template <typename Key>
HANDLE PutBlock(std::map<Key, HGLOBAL> Clipboard::*blocks, const Key& key, HANDLE memory)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedHere(c) || !memory)
        return nullptr;
    try {
        HGLOBAL& slot = (c.*blocks)[key];
        if (slot && slot != memory)
            GlobalFree(slot);
        slot = memory;
        c.changed = true;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return memory;
}

}  // namespace

HANDLE SetClipboardData(UINT format, HANDLE memory)
{
    return PutBlock(&Clipboard::blocks, format, memory);
}

UINT EnumClipboardFormats(UINT format)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedHere(c))
        return 0;
    auto it = format == 0 ? c.blocks.begin() : c.blocks.upper_bound(format);
    UINT next = it == c.blocks.end() ? 0 : it->first;
    // Formats with indexed blocks only lie among the others by number.
    auto at = format == 0 ? c.indexed.begin() : c.indexed.lower_bound({format + 1, 0});
    if (at != c.indexed.end() && at->first.first > format && (next == 0 || at->first.first < next))
        next = at->first.first;
    return next;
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
    TakeForeignData();
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.blocks.count(format) || HasIndexed(c, format) ? TRUE : FALSE;
}

HANDLE SetClipboardDataAt(UINT format, LONG index, HANDLE memory)
{
    if (index < 0)
        return SetClipboardData(format, memory);
    return PutBlock(&Clipboard::indexed, std::pair<UINT, LONG>(format, index), memory);
}

HANDLE GetClipboardDataAt(UINT format, LONG index)
{
    if (index < 0)
        return GetClipboardData(format);
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedHere(c))
        return nullptr;
    auto found = c.indexed.find({format, index});
    return found == c.indexed.end() ? nullptr : found->second;
}

HWND GetClipboardOwner()
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.owner;
}

namespace ui {

void SetDesktopClipboard(IDesktopClipboard* desktop)
{
    g_desktop.store(desktop);
}

}  // namespace ui
