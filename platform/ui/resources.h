// Modules and their resources, in place of the resources that Windows
// libraries carry: every library with dialogs or icons registers itself by
// its Windows file name ("widgetkit.dll") when it loads and registers its
// dialog templates and icons under its handle. The executable is the
// module of GetModuleHandle(nullptr). The current resource handle (MFC's
// module state) names the module searched first; it is the executable's
// until set. Registration happens at load; the rest belongs to the
// user-interface thread.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/wintypes.h"

#include <string>
#include <vector>

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using LPCSTR = const char*;

// A resource named by a number instead of a text, as Windows passes it.
inline LPCSTR MAKEINTRESOURCE(unsigned id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }

// A resource name held as a value: a number, or a text.
struct CResName {
    CResName() = default;
    // A null name is the number 0.
    CResName(LPCSTR name);
    bool IsNumber() const { return m_strName.empty(); }
    // The Windows form: MAKEINTRESOURCE(id) or a pointer to the text, valid
    // while this object lives unchanged.
    LPCSTR Get() const { return IsNumber() ? MAKEINTRESOURCE(m_nId) : m_strName.c_str(); }
    // "#617" for a number, else the text.
    std::string ToString() const;
    // Texts compare without regard to ASCII case, as resource names do.
    bool operator==(const CResName& other) const;
    bool operator<(const CResName& other) const;

    unsigned m_nId = 0;
    std::string m_strName;
};

// Resource types as Windows numbers them (the tool bar as MFC does).
inline const LPCSTR RT_MENU = MAKEINTRESOURCE(4);
inline const LPCSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline const LPCSTR RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline const LPCSTR RT_GROUP_ICON = MAKEINTRESOURCE(14);
inline const LPCSTR RT_TOOLBAR = MAKEINTRESOURCE(241);

// The system's icons.
inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline const LPCSTR IDI_HAND = MAKEINTRESOURCE(32513);
inline const LPCSTR IDI_QUESTION = MAKEINTRESOURCE(32514);
inline const LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline const LPCSTR IDI_ASTERISK = MAKEINTRESOURCE(32516);
inline const LPCSTR IDI_WARNING = IDI_EXCLAMATION;
inline const LPCSTR IDI_ERROR = IDI_HAND;
inline const LPCSTR IDI_INFORMATION = IDI_ASTERISK;

// The module of that file name (ASCII case ignored), null when no library
// of that name registered itself; null asks for the executable's.
HMODULE GetModuleHandle(LPCSTR name);
inline HMODULE GetModuleHandleA(LPCSTR name) { return GetModuleHandle(name); }
// Registers a module under its file name and returns its handle; a name
// registered before gives the same handle.
HMODULE RegisterModule(const char* name);
// The module's file name as registered ("" for the executable's).
std::string GetModuleName(HMODULE module);

HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// The executable's module.
HINSTANCE AfxGetInstanceHandle();
// The module that holds the resource: the current resource module when it
// does, else the first module registered that does; null when none does.
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);

// A control of a dialog template: its window class ("Button", "Edit",
// "Static", "ListBox", "ComboBox", "msctls_progress32", ...), text, id,
// style and place in dialog units.
struct DialogItemTemplate {
    DialogItemTemplate() = default;
    DialogItemTemplate(std::string className0, std::string text0, UINT id0, DWORD style0, int x0, int y0, int cx0,
                       int cy0, DWORD exStyle0 = 0)
        : className(std::move(className0)), text(std::move(text0)), id(id0), style(style0), x(x0), y(y0), cx(cx0),
          cy(cy0), exStyle(exStyle0)
    {
    }
    std::string className;
    std::string text;
    UINT id = 0;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD exStyle = 0;
};

// A dialog template: its style, its place and size in dialog units (of its
// font: the face and size in points; empty: the system's dialog font), and
// the controls the dialog is made with.
struct DialogTemplate {
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::string caption;
    std::string fontFace;
    int fontPoints = 8;
    std::vector<DialogItemTemplate> items;
};

// Adds (or replaces) a dialog template of the module.
void RegisterDialogTemplate(HMODULE module, LPCSTR name, const DialogTemplate& dialog);
// The module's template, or null; valid while the module's templates stay
// as they are.
const DialogTemplate* FindDialogTemplate(HMODULE module, LPCSTR name);

// Icons: a handle names an icon of a module (null module: the system's) at
// a size (0 x 0: the default size). Handles stay valid for the process.
struct IconResource : HICON__ {
    HMODULE module = nullptr;
    CResName name;
    int cx = 0;
    int cy = 0;
};
// The resource behind an icon handle; null for an icon made from pixels.
inline const IconResource* AsIconResource(HICON icon) { return dynamic_cast<const IconResource*>(icon); }

constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_SHARED = 0x8000;

// Adds an icon (a group icon resource) to the module: its picture, the
// bytes of a PNG, BMP or icon file of our own (copied), or none, for an
// icon whose picture is an image resource of that number (gdi.h's
// CImageResource) or a plain grey square.
void RegisterIcon(HMODULE module, LPCSTR name, const void* picture = nullptr, std::size_t size = 0);
// The icon of the module (null instance: a system icon, IDI_..., the
// desktop style's own), or null when the module has no such icon.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
inline HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return LoadIcon(instance, name); }
// As LoadIcon at the size; null for a type other than IMAGE_ICON.
HICON LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);

// ---- Menus, accelerators and tool bars ---------------------------------------

struct HMENU__;
using HMENU = HMENU__*;

// A menu resource: items with their text, command and flags (MF_POPUP for a
// sub-menu, whose items follow; MF_SEPARATOR, MF_GRAYED, MF_CHECKED).
struct MenuTemplate {
    MenuTemplate(std::string text0, UINT id0 = 0, UINT flags0 = 0, std::vector<MenuTemplate> items0 = {})
        : text(std::move(text0)), id(id0), flags(flags0), items(std::move(items0))
    {
    }
    std::string text;
    UINT id = 0;
    UINT flags = 0;
    std::vector<MenuTemplate> items;
};
void RegisterMenuTemplate(HMODULE module, LPCSTR name, const std::vector<MenuTemplate>& items);
// A new menu (bar) made from the module's resource, which the caller
// destroys; null when the module has none of that name.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
inline HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) { return LoadMenu(instance, name); }

void RegisterAcceleratorTemplate(HMODULE module, LPCSTR name, const std::vector<ACCEL>& entries);
// The table of the module's resource (one handle per resource, kept for
// the process); null when there is none.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
inline HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) { return LoadAccelerators(instance, name); }

// A tool bar resource: the size of its buttons' pictures and the commands
// of its buttons in order, 0 for a separator. A button's picture is the
// module's icon of the command's number, when it has one.
struct ToolBarTemplate {
    int cx = 16;
    int cy = 16;
    std::vector<UINT> commands;
};
void RegisterToolBarTemplate(HMODULE module, LPCSTR name, const ToolBarTemplate& toolBar);
// A copy of the module's resource; false when there is none.
bool FindToolBarTemplate(HMODULE module, LPCSTR name, ToolBarTemplate& toolBar);
