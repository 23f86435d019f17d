/*
 * Keeps dialogs, icons, menus, accelerators and tool bars in memory, in maps keyed by CResName.
 * The Register functions fill a module's maps; the Find and Load functions look a name up and give
 * back a pointer, a handle or a copy. A module handle is the address of an HINSTANCE__: one stands
 * for the executable, the others come from RegisterModule. One mutex guards all modules. It is not
 * recursive, so the helpers called under it must not lock it again.
 */
#include "platform/ui/resources.h"

#include "platform/ui/menu.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <strings.h>
#include <tuple>
#include <vector>

// A module and its resources. Its address is the handle callers keep, so an object must not move
// or go once handed out.
struct HINSTANCE__ {
    std::string name;
    std::map<CResName, DialogTemplate> dialogs;
    // Every registered icon name. LoadImage decides by this set whether an icon exists, so a name
    // without a picture still loads.
    std::set<CResName> icons;
    // The pictures of the icons that have one.
    std::map<CResName, std::vector<BYTE>> pictures;
    std::map<CResName, std::vector<MenuTemplate>> menus;
    std::map<CResName, std::vector<ACCEL>> accelerators;
    // Tables made by the first LoadAccelerators of a name and shared by later calls.
    std::map<CResName, HACCEL> acceleratorHandles;
    std::map<CResName, ToolBarTemplate> toolBars;
};

namespace {

// Changes only A to Z, whatever the locale; other bytes stay as they are.
std::string ToLowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

struct Modules {
    std::mutex mutex;   // registration may come from any library's load
    HINSTANCE__ executable;
    std::vector<std::unique_ptr<HINSTANCE__>> libraries;   // in order of registration
    // The first place AfxFindResourceHandle looks; the executable until AfxSetResourceHandle
    // changes it. Null is allowed and skips that step.
    HINSTANCE resourceHandle = &executable;
    // Icon handles handed out, by (module, name, size); never removed.
    std::map<std::tuple<HMODULE, CResName, int, int>, std::unique_ptr<IconResource>> iconHandles;
};

Modules& GetModules()
{
    // Made at first use and never deleted, so modules can register while static objects are still
    // being constructed, and handles stay valid while they are destroyed at exit.
    static Modules* modules = new Modules;
    return *modules;
}

bool IsSystemIcon(const CResName& name)
{
    return name.IsNumber() && name.m_nId >= 32512 && name.m_nId <= 32518;
}

// The picture of an icon at its size, or null: the module's picture, else
// an image resource of that number and size; the desktop style's for a
// system icon. The caller holds the mutex.
HICON PictureOf(HMODULE module, const CResName& name, int width, int height)
{
    // A null module gets here only after LoadImage has checked IsSystemIcon, so the name is a
    // number.
    if (!module)
        return CreateSystemIcon(name.m_nId, width, height);
    auto picture = module->pictures.find(name);
    if (picture != module->pictures.end())
        return CreateIconFromPicture(picture->second.data(), picture->second.size(), width, height);
    if (!name.IsNumber())
        return nullptr;
    HICON resource = FindImageResourceIcon(name.Get());
    // An image resource of another size is refused, not scaled, and freed here because nobody else
    // holds it. The caller owns the icon that is returned.
    if (resource && (resource->width != width || resource->height != height)) {
        DestroyIcon(resource);
        return nullptr;
    }
    return resource;
}

// Types are compared as CResName, like names. A type not listed here is held by no module.
bool HoldsResource(const HINSTANCE__& module, const CResName& name, const CResName& type)
{
    if (type == CResName(RT_DIALOG))
        return module.dialogs.count(name) != 0;
    if (type == CResName(RT_GROUP_ICON))
        return module.icons.count(name) != 0;
    if (type == CResName(RT_MENU))
        return module.menus.count(name) != 0;
    if (type == CResName(RT_ACCELERATOR))
        return module.accelerators.count(name) != 0;
    if (type == CResName(RT_TOOLBAR))
        return module.toolBars.count(name) != 0;
    return false;
}

// The caller holds the mutex.
HMODULE FindLibrary(Modules& modules, const std::string& name)
{
    // Only libraries are searched; the executable is reached by a null name in GetModuleHandle.
    std::string wanted = ToLowerAscii(name);
    for (const auto& module : modules.libraries) {
        if (ToLowerAscii(module->name) == wanted)
            return module.get();
    }
    return nullptr;
}

}  // namespace

CResName::CResName(LPCSTR name)
{
    // A pointer value small enough to be a resource number is kept as the number and never read as
    // text: MAKEINTRESOURCE(101) gives m_nId 101, and null gives 0. The text "#101" stays a name
    // and does not equal the number 101.
    if (!name || IS_INTRESOURCE(name))
        m_nId = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name));
    else
        m_strName = name;
}

std::string CResName::ToString() const
{
    return IsNumber() ? "#" + std::to_string(m_nId) : m_strName;
}

bool CResName::operator==(const CResName& other) const
{
    if (IsNumber() || other.IsNumber())
        return IsNumber() == other.IsNumber() && m_nId == other.m_nId;
    return ::strcasecmp(m_strName.c_str(), other.m_strName.c_str()) == 0;
}

bool CResName::operator<(const CResName& other) const
{
    // Numbers sort before names. Names compare without case, as in operator==, so "Main" and
    // "MAIN" are one key in the maps; the two operators must keep agreeing.
    if (IsNumber() != other.IsNumber())
        return IsNumber();
    if (IsNumber())
        return m_nId < other.m_nId;
    return ::strcasecmp(m_strName.c_str(), other.m_strName.c_str()) < 0;
}

HMODULE GetModuleHandle(LPCSTR name)
{
    Modules& modules = GetModules();
    std::lock_guard<std::mutex> lock(modules.mutex);
    return name ? FindLibrary(modules, name) : &modules.executable;
}

HMODULE RegisterModule(const char* name)
{
    Modules& modules = GetModules();
    std::lock_guard<std::mutex> lock(modules.mutex);
    // Registering a name again, in any case, returns the first module with its first spelling. A
    // null name counts as the empty one.
    if (HMODULE existing = FindLibrary(modules, name ? name : ""))
        return existing;
    // The vector holds pointers, so handles given out earlier survive its growth.
    modules.libraries.push_back(std::make_unique<HINSTANCE__>());
    modules.libraries.back()->name = name ? name : "";
    return modules.libraries.back().get();
}

std::string GetModuleName(HMODULE module)
{
    return module ? module->name : std::string();
}

HINSTANCE AfxGetResourceHandle()
{
    Modules& modules = GetModules();
    std::lock_guard<std::mutex> lock(modules.mutex);
    return modules.resourceHandle;
}

void AfxSetResourceHandle(HINSTANCE module)
{
    Modules& modules = GetModules();
    std::lock_guard<std::mutex> lock(modules.mutex);
    modules.resourceHandle = module;
}

HINSTANCE AfxGetInstanceHandle()
{
    // Needs no lock: the executable's address does not change.
    return &GetModules().executable;
}

HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type)
{
    Modules& modules = GetModules();
    std::lock_guard<std::mutex> lock(modules.mutex);
    CResName resource(name);
    CResName kind(type);
    // The first holder wins: the resource handle's module, then the executable, then the libraries
    // in order of registration. A resource in a library can thus be hidden by one of the same name
    // and type earlier in that order.
    if (modules.resourceHandle && HoldsResource(*modules.resourceHandle, resource, kind))
        return modules.resourceHandle;
    if (HoldsResource(modules.executable, resource, kind))
        return &modules.executable;
    for (const auto& module : modules.libraries) {
        if (HoldsResource(*module, resource, kind))
            return module.get();
    }
    return nullptr;
}

void RegisterDialogTemplate(HMODULE module, LPCSTR name, const DialogTemplate& dialog)
{
    if (!module)
        return;
    std::lock_guard<std::mutex> lock(GetModules().mutex);
    module->dialogs[CResName(name)] = dialog;
}

const DialogTemplate* FindDialogTemplate(HMODULE module, LPCSTR name)
{
    if (!module)
        return nullptr;
    std::lock_guard<std::mutex> lock(GetModules().mutex);
    auto found = module->dialogs.find(CResName(name));
    // Points into the map, where dialogs are not erased, so it stays valid after the lock is
    // released. Registering the same name again overwrites the template it points to.
    return found == module->dialogs.end() ? nullptr : &found->second;
}

void RegisterIcon(HMODULE module, LPCSTR name, const void* picture, std::size_t size)
{
    if (!module)
        return;
    std::lock_guard<std::mutex> lock(GetModules().mutex);
    // The name is recorded even without a picture. The bytes are copied, so the caller may free
    // its buffer; a later call without a picture keeps the earlier one.
    module->icons.insert(CResName(name));
    if (picture && size)
        module->pictures[CResName(name)].assign(static_cast<const BYTE*>(picture),
                                                static_cast<const BYTE*>(picture) + size);
}

HICON LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT)
{
    if (type != IMAGE_ICON)
        return nullptr;
    Modules& modules = GetModules();
    std::lock_guard<std::mutex> lock(modules.mutex);
    CResName icon(name);
    bool exists = instance ? instance->icons.count(icon) != 0 : IsSystemIcon(icon);
    if (!exists)
        return nullptr;
    // Keyed by the size asked for, not the final one, so 0 x 0 and the same size given in numbers
    // are two handles. Equal requests share one, which the map owns, and a picture registered
    // after the first load does not change it.
    auto& handle = modules.iconHandles[std::make_tuple(instance, icon, cx, cy)];
    if (!handle) {
        auto created = std::make_unique<IconResource>();
        created->module = instance;
        created->name = icon;
        created->cx = cx;
        created->cy = cy;
        // Zero or a negative size means the system's icon size, taken for each side on its own.
        created->width = cx > 0 ? cx : GetSystemMetrics(SM_CXICON);
        created->height = cy > 0 ? cy : GetSystemMetrics(SM_CYICON);
        HICON picture = PictureOf(instance, icon, created->width, created->height);
        if (picture) {
            // The temporary icon is destroyed once its pixels and mask are copied into the shared
            // one.
            created->pixels = picture->pixels;
            created->mask = picture->mask;
            DestroyIcon(picture);
        } else {
            // Without a picture the icon is a plain grey block of full size, 32 x 32 = 1024 pixels
            // for example, so an existing icon does not load as null.
            created->pixels.assign(static_cast<std::size_t>(created->width) * static_cast<std::size_t>(created->height),
                                   RGB(192, 192, 192));
        }
        handle = std::move(created);
    }
    return handle.get();
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    return LoadImage(instance, name, IMAGE_ICON, 0, 0, LR_SHARED);
}

void RegisterMenuTemplate(HMODULE module, LPCSTR name, const std::vector<MenuTemplate>& items)
{
    if (!module)
        return;
    std::lock_guard<std::mutex> lock(GetModules().mutex);
    module->menus[CResName(name)] = items;
}

namespace {

void FillMenu(HMENU menu, const std::vector<MenuTemplate>& items, int depth)
{
    for (const MenuTemplate& item : items) {
        if (item.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            // Limits the recursion. Popups met at depth 0 to 15 are filled; one met at depth 16 is
            // still appended, but empty.
            if (depth < 16)
                FillMenu(sub, item.items, depth + 1);
            // For a popup the id argument carries the submenu's handle, and the template's own id
            // is not used.
            AppendMenuA(menu, item.flags, reinterpret_cast<UINT_PTR>(sub), item.text.c_str());
        } else {
            AppendMenuA(menu, item.flags, item.id, item.text.c_str());
        }
    }
}

}  // namespace

HMENU LoadMenu(HINSTANCE instance, LPCSTR name)
{
    // The items are copied under the lock and the menu is built after it is released, so no menu
    // function runs with the mutex held. Each call builds a new menu.
    std::vector<MenuTemplate> items;
    {
        Modules& modules = GetModules();
        std::lock_guard<std::mutex> lock(modules.mutex);
        // Null means the executable here, as for accelerators and tool bars; LoadImage takes null
        // for the system icons, and FindDialogTemplate finds nothing.
        HINSTANCE module = instance ? instance : &modules.executable;
        auto found = module->menus.find(CResName(name));
        if (found == module->menus.end())
            return nullptr;
        items = found->second;
    }
    HMENU menu = CreateMenu();
    FillMenu(menu, items, 0);
    return menu;
}

void RegisterAcceleratorTemplate(HMODULE module, LPCSTR name, const std::vector<ACCEL>& entries)
{
    if (!module)
        return;
    std::lock_guard<std::mutex> lock(GetModules().mutex);
    module->accelerators[CResName(name)] = entries;
    // Drops the cached handle so that the next load builds a table from the new entries. The old
    // table is not destroyed, since callers may still hold it.
    module->acceleratorHandles.erase(CResName(name));
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name)
{
    Modules& modules = GetModules();
    std::lock_guard<std::mutex> lock(modules.mutex);
    HINSTANCE module = instance ? instance : &modules.executable;
    auto found = module->accelerators.find(CResName(name));
    if (found == module->accelerators.end())
        return nullptr;
    HACCEL& handle = module->acceleratorHandles[CResName(name)];
    // A table that could not be made leaves null in the cache, so the next call tries again.
    if (!handle)
        handle = CreateAcceleratorTable(found->second.data(), static_cast<int>(found->second.size()));
    return handle;
}

void RegisterToolBarTemplate(HMODULE module, LPCSTR name, const ToolBarTemplate& toolBar)
{
    if (!module)
        return;
    std::lock_guard<std::mutex> lock(GetModules().mutex);
    module->toolBars[CResName(name)] = toolBar;
}

bool FindToolBarTemplate(HMODULE module, LPCSTR name, ToolBarTemplate& toolBar)
{
    Modules& modules = GetModules();
    std::lock_guard<std::mutex> lock(modules.mutex);
    HINSTANCE found = module ? module : &modules.executable;
    auto it = found->toolBars.find(CResName(name));
    if (it == found->toolBars.end())
        return false;
    // Copied out under the lock, so a later registration does not touch the caller's template.
    // When nothing is found the argument is left as it was.
    toolBar = it->second;
    return true;
}
