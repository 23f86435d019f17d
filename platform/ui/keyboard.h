// The keyboard as the window code sees it: virtual-key codes, the mouse
// messages' key flags, the state of the shift keys (GetKeyState, which the
// realiser keeps up to date from the user's input; headless, every key is
// up unless a test sets it) and accelerator tables, which turn a key into a
// command. Accelerator tables are values: a handle names a copy of the
// entries, made once and kept for the process. User-interface thread only.
#pragma once

#include "platform/wintypes/messages.h"

#include <functional>
#include <string>
#include <vector>

constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;   // VK_F1 + n - 1 is Fn, up to VK_F24
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_F24 = 0x87;

constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// Keyboard hooks of the thread (SetWindowsHookEx with WH_KEYBOARD, as the
// windows use it): each hook hears every key press the user makes, whatever
// widget has the focus, before it is delivered, and cannot keep it from
// being delivered. The face calls RunKeyboardHooks for each press (the Qt
// face from an application event filter); headless, a test may. A hook
// may remove itself (or another) while it runs.
using KeyboardHook = std::function<void(UINT virtualKey)>;
// An id for RemoveKeyboardHook, never 0.
int AddKeyboardHook(KeyboardHook hook);
void RemoveKeyboardHook(int id);
void RunKeyboardHooks(UINT virtualKey);

// Negative (high bit set) while the key is down.
SHORT GetKeyState(int virtualKey);
// The realiser (or a test) tells which keys are down.
void SetKeyDown(int virtualKey, bool down);

// MapVirtualKey's MAPVK_VK_TO_CHAR on a US keyboard: the unshifted
// character of a key (letters in capitals), 0 for a key without one.
constexpr UINT MAPVK_VK_TO_CHAR = 2;
UINT MapVirtualKey(UINT code, UINT mapType);

// ---- Accelerators -----------------------------------------------------------

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt = 0;   // FVIRTKEY: key is a virtual-key code, else a character
    WORD key = 0;
    WORD cmd = 0;
};

struct HACCEL__;
using HACCEL = HACCEL__*;

// A table of the entries; null for none.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
// The entries of a table; the count for a null buffer.
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);
std::vector<ACCEL> GetAcceleratorEntries(HACCEL table);
// Turns a WM_KEYDOWN or WM_SYSKEYDOWN of a virtual key with the shift keys
// as GetKeyState gives them (or a WM_CHAR of a character) into WM_COMMAND
// with the command and 1 in the high word, sent to the window; TRUE when an
// entry matched.
int TranslateAccelerator(HWND window, HACCEL table, const MSG* message);
// The entry's keys as a menu shows them: "Ctrl+Shift+N", "F5", "Del".
std::string GetAcceleratorText(const ACCEL& entry);
