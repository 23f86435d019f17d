/*
 * Keeps menus as plain in-memory objects behind HMENU handles and builds the Windows menu
 * functions and CMenu on them. A handle is a pointer recorded in a set of live menus; Find checks
 * it there before anything is read through it, so a null or destroyed handle makes a call fail.
 * Locate then turns a position or a command into the menu holding the item and its index, which
 * the insert, remove, query and change functions share. Displaying a menu is left to the window
 * realiser, whose chosen command is either returned or posted to the owner. The mutex covers the
 * set, not the items.
 */
#include "platform/ui/menu.h"

#include "platform/ui/realiser.h"
#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

#include <optional>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

struct HMENU__ {
    struct Item {
        UINT type = MFT_STRING;
        UINT state = 0;
        UINT id = 0;
        // May name a menu that has since been destroyed elsewhere, so go through Find before
        // following it.
        HMENU subMenu = nullptr;
        HBITMAP checked = nullptr;
        HBITMAP unchecked = nullptr;
        UINT_PTR data = 0;
        std::string text;
        std::optional<MenuColorPicker> colorPicker;
    };
    std::vector<Item> items;
};

namespace {

// Not recursive: never call Find, NewMenu or DestroyMenu while holding it.
std::mutex g_menusMutex;
std::unordered_set<const HMENU__*>& Menus()
{
    // Never freed, so menus destroyed by static destructors at exit still find the set.
    static auto* menus = new std::unordered_set<const HMENU__*>;
    return *menus;
}

// Compares the handle's value without dereferencing it, which is why a destroyed menu's handle can
// be asked about.
HMENU__* Find(HMENU menu)
{
    std::lock_guard<std::mutex> lock(g_menusMutex);
    return menu && Menus().count(menu) ? menu : nullptr;
}

HMENU NewMenu()
{
    auto* menu = new HMENU__;
    std::lock_guard<std::mutex> lock(g_menusMutex);
    Menus().insert(menu);
    return menu;
}

// The menu and index of an item, by position or (searching sub-menus
// depth first) by command.
bool Locate(HMENU__* menu, UINT item, bool byPosition, HMENU__*& owner, std::size_t& index, int depth = 0)
{
    // A position looks in this menu alone. Being unsigned, a position of -1 becomes a huge number
    // and fails the range check.
    if (byPosition) {
        if (item >= menu->items.size())
            return false;
        owner = menu;
        index = item;
        return true;
    }
    // Bounds the recursion when a menu contains itself through its sub-menus; the outermost menu
    // is depth 0.
    if (depth > 64)
        return false;
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const HMENU__::Item& it = menu->items[i];
        // An item that opens a sub-menu never matches by command, nor does a separator, so looking
        // for command 0 does not stop at a separator whose id was left at 0.
        if (!it.subMenu && !(it.type & MFT_SEPARATOR) && it.id == item) {
            owner = menu;
            index = i;
            return true;
        }
        // Find answers null both for an item without a sub-menu and for a sub-menu already
        // destroyed. The first match in display order wins when a command occurs twice; owner and
        // index are written only on success.
        if (HMENU__* sub = Find(it.subMenu))
            if (Locate(sub, item, false, owner, index, depth + 1))
                return true;
    }
    return false;
}

void FillItem(HMENU__::Item& target, const MENUITEMINFOA& info)
{
    // Fields whose mask bit is missing keep what the target had, here the defaults of a new item.
    if (info.fMask & (MIIM_TYPE | MIIM_FTYPE))
        target.type = info.fType;
    if (info.fMask & MIIM_STATE)
        target.state = info.fState;
    if (info.fMask & MIIM_ID)
        target.id = info.wID;
    if (info.fMask & MIIM_SUBMENU)
        target.subMenu = info.hSubMenu;
    if (info.fMask & MIIM_CHECKMARKS) {
        target.checked = info.hbmpChecked;
        target.unchecked = info.hbmpUnchecked;
    }
    if (info.fMask & MIIM_DATA)
        target.data = info.dwItemData;
    // MIIM_STRING always brings text; the older MIIM_TYPE brings it only for an item that is
    // neither separator nor bitmap, since dwTypeData is then not a string. MIIM_FTYPE alone leaves
    // the text as it was.
    const bool textGiven = (info.fMask & MIIM_STRING) ||
                           ((info.fMask & MIIM_TYPE) && !(info.fType & (MFT_SEPARATOR | MFT_BITMAP)));
    if (textGiven)
        target.text = info.dwTypeData ? info.dwTypeData : "";
}

// The new item goes before the one located, in whichever sub-menu holds that one. A position past
// the end appends (9 in a menu of 3 items gives index 3), and an unknown command appends to the
// outer menu instead of failing.
BOOL Insert(HMENU menu, UINT item, bool byPosition, const HMENU__::Item& created)
{
    HMENU__* found = Find(menu);
    if (!found)
        return FALSE;
    std::size_t at = found->items.size();
    HMENU__* owner = found;
    if (byPosition) {
        at = std::min<std::size_t>(item, found->items.size());
    } else if (!Locate(found, item, false, owner, at)) {
        owner = found;
        at = found->items.size();
    }
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(at), created);
    return TRUE;
}

// With MF_POPUP, newItem is a menu handle and the id stays 0; otherwise it is the command. Only
// the checked, grayed and disabled bits are kept as state, so MF_BYPOSITION and the like are not
// stored.
HMENU__::Item ItemOfFlags(UINT flags, UINT_PTR newItem, const char* text)
{
    HMENU__::Item created;
    if (flags & MF_SEPARATOR) {
        created.type = MFT_SEPARATOR;
    } else {
        created.text = text ? text : "";
    }
    if (flags & MF_POPUP)
        created.subMenu = reinterpret_cast<HMENU>(newItem);
    else
        created.id = static_cast<UINT>(newItem);
    created.state = flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
    return created;
}

// The item by position or by command (sub-menus searched), or null.
HMENU__::Item* FindItem(HMENU menu, UINT item, UINT flags)
{
    HMENU__* found = Find(menu);
    HMENU__* owner = nullptr;
    std::size_t index = 0;
    if (!found || !Locate(found, item, (flags & MF_BYPOSITION) != 0, owner, index))
        return nullptr;
    // Points into the owner's vector: use it before anything is inserted into or erased from that
    // menu.
    return &owner->items[index];
}

BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy)
{
    HMENU__* found = Find(menu);
    HMENU__* owner = nullptr;
    std::size_t index = 0;
    if (!found || !Locate(found, position, (flags & MF_BYPOSITION) != 0, owner, index))
        return FALSE;
    // Read before the erase, which destroys the item. Without destroy the sub-menu stays alive and
    // is the caller's to destroy.
    HMENU sub = owner->items[index].subMenu;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (destroy && sub)
        DestroyMenu(sub);
    return TRUE;
}

}  // namespace

HMENU CreateMenu() { return NewMenu(); }
HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU menu)
{
    HMENU__* found = Find(menu);
    if (!found)
        return FALSE;
    {
        // Leaving the set before the sub-menus are destroyed makes a menu that contains itself end
        // the recursion, as the second visit no longer finds it. The lock's scope closes here
        // because that recursion takes the mutex again.
        std::lock_guard<std::mutex> lock(g_menusMutex);
        Menus().erase(found);
    }
    // Frees the menu on return, after the loop has read its items.
    std::unique_ptr<HMENU__> owned(found);
    for (const HMENU__::Item& item : owned->items)
        if (item.subMenu)
            DestroyMenu(item.subMenu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return Find(menu) ? TRUE : FALSE; }

int GetMenuItemCount(HMENU menu)
{
    HMENU__* found = Find(menu);
    return found ? static_cast<int>(found->items.size()) : -1;
}

// Answers -1 for a sub-menu's item as well as for a bad menu or position.
UINT GetMenuItemID(HMENU menu, int position)
{
    HMENU__* found = Find(menu);
    if (!found || position < 0 || static_cast<std::size_t>(position) >= found->items.size() ||
        found->items[static_cast<std::size_t>(position)].subMenu)
        return static_cast<UINT>(-1);
    return found->items[static_cast<std::size_t>(position)].id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    HMENU__* found = Find(menu);
    if (!found || position < 0 || static_cast<std::size_t>(position) >= found->items.size())
        return nullptr;
    // A sub-menu destroyed on its own is answered as null, not as a dangling handle.
    return Find(found->items[static_cast<std::size_t>(position)].subMenu);
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info)
{
    HMENU__* found = Find(menu);
    HMENU__* owner = nullptr;
    std::size_t index = 0;
    if (!found || !info || !Locate(found, item, byPosition != FALSE, owner, index))
        return FALSE;
    const HMENU__::Item& it = owner->items[index];
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = it.type;
    if (info->fMask & MIIM_STATE)
        info->fState = it.state;
    if (info->fMask & MIIM_ID)
        info->wID = it.id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = it.subMenu;
    if (info->fMask & MIIM_CHECKMARKS) {
        info->hbmpChecked = it.checked;
        info->hbmpUnchecked = it.unchecked;
    }
    if (info->fMask & MIIM_DATA)
        info->dwItemData = it.data;
    // On entry cch is the buffer's size with the terminator; on return it is the full text length
    // without it, even when the copy was cut. "Open" with cch 3 copies "Op" and sets cch to 4. A
    // null dwTypeData therefore asks for the length, and cch must be set again before the next
    // call. Testing cch > 0 keeps cch - 1 from wrapping.
    if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
        if (info->dwTypeData && info->cch > 0) {
            std::size_t n = std::min<std::size_t>(it.text.size(), info->cch - 1);
            std::memcpy(info->dwTypeData, it.text.data(), n);
            info->dwTypeData[n] = 0;
        }
        info->cch = static_cast<UINT>(it.text.size());
    }
    return TRUE;
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info)
{
    if (!info)
        return FALSE;
    HMENU__::Item created;
    FillItem(created, *info);
    return Insert(menu, item, byPosition != FALSE, created);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, const char* text)
{
    return Insert(menu, position, (flags & MF_BYPOSITION) != 0, ItemOfFlags(flags, newItem, text));
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR newItem, const char* text)
{
    HMENU__* found = Find(menu);
    if (!found)
        return FALSE;
    found->items.push_back(ItemOfFlags(flags, newItem, text));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false); }

int GetMenuStringA(HMENU menu, UINT item, char* buffer, int max, UINT flags)
{
    HMENU__::Item* found = FindItem(menu, item, flags);
    if (!found)
        return 0;
    const std::string& text = found->text;
    // Without a buffer the answer is the full length; with one it is the number of characters
    // copied, so "Open" with max 3 answers 2.
    if (!buffer || max <= 0)
        return static_cast<int>(text.size());
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(max - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// Never cuts the text, but a missing item and one without text both give "".
std::string GetMenuText(HMENU menu, UINT item, UINT flags)
{
    HMENU__::Item* found = FindItem(menu, item, flags);
    return found ? found->text : std::string();
}

// A menu taken by Attach is left alive; one created or loaded here is destroyed.
CMenu::~CMenu()
{
    if (m_bOwned)
        DestroyMenu();
}

BOOL CMenu::CreateMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = ::CreateMenu();
    m_bOwned = true;
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = ::CreatePopupMenu();
    m_bOwned = true;
    return TRUE;
}

// Destroys the menu held even if it was only attached, unlike the destructor.
BOOL CMenu::DestroyMenu()
{
    BOOL destroyed = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    m_bOwned = false;
    return destroyed;
}

void CMenu::Attach(HMENU menu)
{
    m_hMenu = menu;
    m_bOwned = false;
}

// Ownership passes to the caller, who must destroy the menu if this object had created it.
HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    m_bOwned = false;
    return menu;
}

// Replaces the item whole: only its colour picker and data survive. The id, text and state come
// from the arguments, so a check mark is lost unless flags has MF_CHECKED, and the check bitmaps
// are cleared.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, const char* text)
{
    HMENU__::Item* found = FindItem(menu, position, flags);
    if (!found)
        return FALSE;
    HMENU__::Item& item = *found;
    HMENU__::Item changed = ItemOfFlags(flags, newItem, text);
    changed.colorPicker = item.colorPicker;
    changed.data = item.data;
    // The replaced sub-menu would have no item left to destroy it; passing the same handle again
    // keeps it.
    if (item.subMenu && item.subMenu != changed.subMenu)
        DestroyMenu(item.subMenu);
    item = changed;
    return TRUE;
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    HMENU__::Item* found = FindItem(menu, item, flags);
    if (!found)
        return -1;
    UINT& state = found->state;
    int previous = static_cast<int>(state & (MF_GRAYED | MF_DISABLED));
    // Giving neither bit enables the item, as MF_ENABLED is 0. The answer is the earlier bits, so
    // 0 means it was enabled and -1 that it was not found.
    state = (state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    HMENU__::Item* found = FindItem(menu, item, flags);
    if (!found)
        return static_cast<DWORD>(-1);
    UINT& state = found->state;
    DWORD previous = state & MF_CHECKED;
    state = (state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

// MF_POPUP can only come from a lookup by position, since a lookup by command passes over items
// with sub-menus.
UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    HMENU__::Item* found = FindItem(menu, item, flags);
    if (!found)
        return static_cast<UINT>(-1);
    const HMENU__::Item& it = *found;
    return (it.state & (MF_CHECKED | MF_GRAYED | MF_DISABLED)) | (it.subMenu ? MF_POPUP : 0) |
           ((it.type & MFT_SEPARATOR) ? MF_SEPARATOR : 0);
}

BOOL SetMenuItemColorPicker(HMENU menu, UINT item, UINT flags, const MenuColorPicker& picker)
{
    HMENU__::Item* found = FindItem(menu, item, flags);
    if (!found)
        return FALSE;
    found->colorPicker = picker;
    return TRUE;
}

// The picker is written only when the item carries one; pass null just to ask whether it does.
bool GetMenuItemColorPicker(HMENU menu, UINT item, UINT flags, MenuColorPicker* picker)
{
    HMENU__::Item* found = FindItem(menu, item, flags);
    if (!found)
        return false;
    const std::optional<MenuColorPicker>& carried = found->colorPicker;
    if (carried && picker)
        *picker = *carried;
    return carried.has_value();
}

namespace {
// The menus being shown, outermost first (the user-interface thread's).
std::vector<HMENU>& TrackedMenus()
{
    static auto* menus = new std::vector<HMENU>;
    return *menus;
}
}  // namespace

HMENU GetTrackedPopupMenu()
{
    return TrackedMenus().empty() ? nullptr : TrackedMenus().back();
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!IsMenu(menu))
        return FALSE;
    ui::IWindowRealiser* realiser = ui::GetWindowRealiser();
    UINT command = 0;
    if (realiser) {
        // Pushed before the realiser runs so that GetTrackedPopupMenu answers this menu meanwhile;
        // a menu tracked from within goes on top. Pop takes it off even if the realiser throws.
        TrackedMenus().push_back(menu);
        struct Pop {
            ~Pop() { TrackedMenus().pop_back(); }
        } pop;
        command = realiser->TrackPopupMenu(menu, x, y, owner);
    }
    // The command is returned instead of posted; 0 means nothing was chosen or there is no
    // realiser.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(command);
    // Posted, not sent, so the owner handles the command from its message loop after this call has
    // returned.
    if (command && owner)
        PostMessage(owner, WM_COMMAND, command, 0);
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT id)
{
    if (m_hMenu)
        return FALSE;
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_MENU);
    m_hMenu = module ? ::LoadMenu(module, MAKEINTRESOURCE(id)) : nullptr;
    // Owned only when loading succeeded; after a failure the object is still empty and can load or
    // create again.
    m_bOwned = m_hMenu != nullptr;
    return m_hMenu ? TRUE : FALSE;
}

// Without an owner the choice reaches the caller only through TPM_RETURNCMD, as there is no window
// to post it to.
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* exclude)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->GetSafeHwnd() : nullptr, exclude);
}
