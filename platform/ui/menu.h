// Menus as a model: items with a type, a state, a command id, a sub-menu,
// check-mark bitmaps and a text, in the shape of the Windows menu calls.
// The desktop program later builds its toolkit's menus from the model. A
// sub-menu may be shared by several items (by handle); destroying a menu
// destroys the sub-menus it holds, and calls on a handle that is no longer
// live fail. Any thread; a menu is used by one thread at a time.
#pragma once

#include "platform/gdi/gdi.h"

#include <string>
#include <vector>

struct HMENU__;
using HMENU = HMENU__*;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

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

// Changes the item: its flags (as InsertMenuA), command or sub-menu and
// text; the item's colour picker stays.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, const char* text);
// MF_GRAYED or MF_ENABLED (MF_DISABLED too); the previous state, -1 for no
// such item.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
// MF_CHECKED or MF_UNCHECKED; the previous check, -1 for no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The item's state flags (MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_POPUP,
// MF_SEPARATOR); -1 (as UINT) for no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

// A colour picker that a menu item carries (the toolkit's colour menu
// button): the user picks one of the colours, the automatic colour or,
// through the colour dialog, any other; the command of the item then goes
// to the frame with the colour picked kept for it (the frame's command
// colours).
struct MenuColorPicker {
    std::vector<COLORREF> colors;
    std::vector<std::string> names;   // a tip for each colour, may be shorter
    int columns = 8;
    std::string automaticText;        // no automatic choice when empty
    COLORREF automaticColor = 0;
    std::string otherText;            // no choice through the dialog when empty
    bool operator==(const MenuColorPicker& other) const = default;
};
// Gives the item (by command, sub-menus searched, or by position) a colour
// picker; FALSE for no such item.
BOOL SetMenuItemColorPicker(HMENU menu, UINT item, UINT flags, const MenuColorPicker& picker);
// Whether the item carries one, and which.
bool GetMenuItemColorPicker(HMENU menu, UINT item, UINT flags, MenuColorPicker* picker);

// Shows the menu at the screen point for the owner: the command picked is
// posted to the owner as WM_COMMAND, or with TPM_RETURNCMD returned. A
// headless program shows nothing and picks nothing (0).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* exclude);
// The menu TrackPopupMenu shows now (the innermost), null when none is open.
HMENU GetTrackedPopupMenu();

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
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR newItem, const char* text)
    {
        return ::ModifyMenuA(m_hMenu, position, flags, newItem, text);
    }
    UINT EnableMenuItem(UINT item, UINT flags) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, flags)); }
    UINT CheckMenuItem(UINT item, UINT flags) { return ::CheckMenuItem(m_hMenu, item, flags); }
    // Loads the menu resource of the current resource module (MFC's).
    BOOL LoadMenu(UINT id);
    BOOL TrackPopupMenu(UINT flags, int x, int y, class CWnd* owner, const RECT* exclude = nullptr);
    operator HMENU() const { return m_hMenu; }

    HMENU m_hMenu = nullptr;

private:
    bool m_bOwned = false;
};
