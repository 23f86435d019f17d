// Menus as a model: items with a type, a state, a command id, a sub-menu,
// check-mark bitmaps and a text, in the shape of the Windows menu calls.
// The desktop program later builds its toolkit's menus from the model. A
// sub-menu may be shared by several items (by handle); destroying a menu
// destroys the sub-menus it holds, and calls on a handle that is no longer
// live fail. Any thread; a menu is used by one thread at a time.
#pragma once

#include "platform/gdi/gdi.h"

#include <string>

struct HMENU__;
using HMENU = HMENU__*;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_BITMAP = 0x0004;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_DEFAULT = 0x1000;

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;

struct MENUITEMINFOA {
    UINT cbSize = sizeof(MENUITEMINFOA);
    UINT fMask = 0;
    UINT fType = 0;
    UINT fState = 0;
    UINT wID = 0;
    HMENU hSubMenu = nullptr;
    HBITMAP hbmpChecked = nullptr;
    HBITMAP hbmpUnchecked = nullptr;
    UINT_PTR dwItemData = 0;
    // In: the text (MIIM_TYPE with MFT_STRING, or MIIM_STRING). Out: a
    // buffer of cch bytes that receives the text cut to fit; cch receives
    // the text's length in bytes.
    char* dwTypeData = nullptr;
    UINT cch = 0;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// -1 for a handle that is not live.
int GetMenuItemCount(HMENU menu);
// The command of the item at the position; -1 (as UINT) for a sub-menu or
// no such item.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// By command the search goes into sub-menus too (the first item found).
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info);
// Inserts before the item (at the end for a position past the last).
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
// flags: MF_BYPOSITION or MF_BYCOMMAND, MF_STRING, MF_SEPARATOR or MF_POPUP
// (newItem then holds the sub-menu), MF_CHECKED, MF_GRAYED.
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, const char* text);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR newItem, const char* text);
// Removes the item and destroys its sub-menu.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Removes the item and leaves its sub-menu.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// The text's length; with a buffer, the text cut to max - 1 bytes.
int GetMenuStringA(HMENU menu, UINT item, char* buffer, int max, UINT flags);
std::string GetMenuText(HMENU menu, UINT item, UINT flags);

// MFC's wrapper: owns the menu it created, borrows an attached one.
class CMenu {
public:
    CMenu() = default;
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    void Attach(HMENU menu);
    HMENU Detach();

    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    HMENU GetSubMenu(int position) const { return ::GetSubMenu(m_hMenu, position); }
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR newItem, const char* text)
    {
        return ::InsertMenuA(m_hMenu, position, flags, newItem, text);
    }
    BOOL AppendMenu(UINT flags, UINT_PTR newItem, const char* text)
    {
        return ::AppendMenuA(m_hMenu, flags, newItem, text);
    }
    BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
    operator HMENU() const { return m_hMenu; }

    HMENU m_hMenu = nullptr;

private:
    bool m_bOwned = false;
};
