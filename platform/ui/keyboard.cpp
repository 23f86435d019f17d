/*
 * Keeps a table of which keys are down, maps keys to characters and menu text, matches key
 * messages against accelerator tables, and passes key presses to hooks. SetKeyDown writes the key
 * table; GetKeyState reads it, and TranslateAccelerator asks it for the shift keys when a message
 * arrives. Accelerator tables sit behind a mutex and are found by comparing handles, while the key
 * table and the hook list have no lock.
 */
#include "platform/ui/keyboard.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

struct HACCEL__ {
    std::vector<ACCEL> entries;
};

namespace {

std::array<bool, 256> g_keysDown{};

std::mutex g_tablesMutex;
// The list is on the heap and not freed, so handles stay good until the process ends. It holds
// pointers, so growing it does not move the tables whose addresses are the handles.
std::vector<std::unique_ptr<HACCEL__>>& Tables()
{
    static auto* tables = new std::vector<std::unique_ptr<HACCEL__>>;
    return *tables;
}

bool IsDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

}  // namespace

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    // The cast makes 0x8000 into -32768, which is what lets callers test for a negative value. The
    // low (toggle) bit is not kept.
    return g_keysDown[static_cast<std::size_t>(virtualKey)] ? static_cast<SHORT>(0x8000) : 0;
}

UINT MapVirtualKey(UINT code, UINT mapType)
{
    if (mapType != MAPVK_VK_TO_CHAR)
        return 0;
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return code;
    switch (code) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_SPACE: return ' ';
    case 0xBA: return ';';
    case 0xBB: return '=';
    case 0xBC: return ',';
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    default: return 0;
    }
}

void SetKeyDown(int virtualKey, bool down)
{
    if (virtualKey >= 0 && virtualKey <= 255)
        g_keysDown[static_cast<std::size_t>(virtualKey)] = down;
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    auto table = std::make_unique<HACCEL__>();
    table->entries.assign(entries, entries + count);
    std::lock_guard<std::mutex> lock(g_tablesMutex);
    Tables().push_back(std::move(table));
    return Tables().back().get();
}

// Looks the handle up by address before reading through it, so null or an unknown handle gives an
// empty list. The result is a copy, which leaves the mutex free while TranslateAccelerator sends
// its message.
std::vector<ACCEL> GetAcceleratorEntries(HACCEL table)
{
    std::lock_guard<std::mutex> lock(g_tablesMutex);
    for (const auto& known : Tables()) {
        if (known.get() == table)
            return known->entries;
    }
    return {};
}

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count)
{
    std::vector<ACCEL> all = GetAcceleratorEntries(table);
    if (!entries)
        return static_cast<int>(all.size());
    int n = std::min<int>(count, static_cast<int>(all.size()));
    for (int i = 0; i < n; ++i)
        entries[i] = all[static_cast<std::size_t>(i)];
    return n;
}

int TranslateAccelerator(HWND window, HACCEL table, const MSG* message)
{
    if (!window || !table || !message)
        return 0;
    const bool keyDown = message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN;
    const bool character = message->message == WM_CHAR;
    if (!keyDown && !character)
        return 0;
    // The bits are laid out as in fVirt, so the two compare directly. Ctrl and Shift held give
    // 0x0C, which equals the masked part of an entry with fVirt 0x0D. The match is exact: an entry
    // for Ctrl+S does not answer Ctrl+Shift+S.
    const BYTE shifts = static_cast<BYTE>((IsDown(VK_SHIFT) ? FSHIFT : 0) | (IsDown(VK_CONTROL) ? FCONTROL : 0) |
                                          (IsDown(VK_MENU) ? FALT : 0));
    for (const ACCEL& entry : GetAcceleratorEntries(table)) {
        bool matches;
        if (entry.fVirt & FVIRTKEY)
            matches = keyDown && entry.key == message->wParam && (entry.fVirt & (FSHIFT | FCONTROL | FALT)) == shifts;
        else
            matches = character && entry.key == message->wParam;
        if (matches) {
            // The first matching entry wins, and the answer is 1 whatever the window returned for
            // the command.
            SendMessage(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}

std::string GetAcceleratorText(const ACCEL& entry)
{
    std::string text;
    if (!(entry.fVirt & FVIRTKEY)) {
        if (entry.key >= 0x20 && entry.key < 0x7F)
            text += static_cast<char>(entry.key);
        return text;
    }
    if (entry.fVirt & FCONTROL)
        text += "Ctrl+";
    if (entry.fVirt & FALT)
        text += "Alt+";
    if (entry.fVirt & FSHIFT)
        text += "Shift+";
    const UINT key = entry.key;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return text + static_cast<char>(key);
    // VK_F5 is 0x74, so 0x74 - 0x70 + 1 gives "F5".
    if (key >= VK_F1 && key <= VK_F24)
        return text + "F" + std::to_string(key - VK_F1 + 1);
    switch (key) {
    case VK_BACK: return text + "Backspace";
    case VK_TAB: return text + "Tab";
    case VK_RETURN: return text + "Return";
    case VK_ESCAPE: return text + "Esc";
    case VK_SPACE: return text + "Space";
    case VK_PRIOR: return text + "PgUp";
    case VK_NEXT: return text + "PgDown";
    case VK_END: return text + "End";
    case VK_HOME: return text + "Home";
    case VK_LEFT: return text + "Left";
    case VK_UP: return text + "Up";
    case VK_RIGHT: return text + "Right";
    case VK_DOWN: return text + "Down";
    case VK_INSERT: return text + "Ins";
    case VK_DELETE: return text + "Del";
    default: return text;
    }
}

namespace {

struct CHook {
    int id;
    KeyboardHook hook;
};

std::vector<CHook>& Hooks()
{
    static auto* hooks = new std::vector<CHook>;
    return *hooks;
}

}  // namespace

int AddKeyboardHook(KeyboardHook hook)
{
    static int next = 0;
    // Counting up before use makes the first id 1, and an id is not given out again after its hook
    // is removed.
    Hooks().push_back(CHook{++next, std::move(hook)});
    return next;
}

void RemoveKeyboardHook(int id)
{
    std::vector<CHook>& hooks = Hooks();
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (it->id == id) {
            hooks.erase(it);
            return;
        }
    }
}

// Hooks run in the order they were added. One added during the run first hears the next press, and
// one removed during the run is still called this time.
void RunKeyboardHooks(UINT virtualKey)
{
    // A copy: a hook may take itself out.
    const std::vector<CHook> hooks = Hooks();
    for (const CHook& hook : hooks)
        hook.hook(virtualKey);
}
