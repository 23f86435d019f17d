// The shell seam: what the desktop's shell answers about files (the icon of
// a file type, the name shown for a file, the shortcut-arrow icon), the
// notification-area icons, dropped file lists, and the shell's conversions
// between paths and "file:" addresses. Headless by default: no icons, a
// file's shown name is its name, notification icons are recorded. The
// desktop program installs its toolkit's. Any thread; the installed shell
// must be safe for that.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/storage/storage.h"
#include "platform/ui/shellinfo.h"
#include "platform/wintypes/hresult.h"
#include "platform/wintypes/messages.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

// The record of a notification-area icon. cbSize is the size of the
// Windows record that the caller means (504 bytes for this form).
struct NOTIFYICONDATAA {
    DWORD cbSize = 0;
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    char szTip[128] = {};
};

namespace ui {

class IShell {
public:
    virtual ~IShell() = default;
    // A new icon (the caller destroys it) of side x side pixels for the
    // file, or for its type alone when typeOnly (the file is not opened; a
    // path ending in a separator is a folder), with the shortcut arrow when
    // linkOverlay; null when the shell has none.
    virtual HICON GetFileIcon(const std::string& path, bool typeOnly, bool linkOverlay, int side) = 0;
    // The name the shell shows for the file; empty when it has none.
    virtual std::string GetDisplayName(const std::string& path) = 0;
    // A new icon of the shortcut arrow; null when there is none.
    virtual HICON GetShortcutArrowIcon() = 0;
    // Adds, changes or removes a notification-area icon; whether accepted.
    virtual bool NotifyIcon(DWORD message, const NOTIFYICONDATAA& data) = 0;
};

// No icons; the shown name is the path's last part; notification icons are
// kept by (window, id): NIM_ADD accepts a new one, NIM_MODIFY and
// NIM_DELETE an existing one.
class CHeadlessShell : public IShell {
public:
    HICON GetFileIcon(const std::string& path, bool typeOnly, bool linkOverlay, int side) override;
    std::string GetDisplayName(const std::string& path) override;
    HICON GetShortcutArrowIcon() override;
    bool NotifyIcon(DWORD message, const NOTIFYICONDATAA& data) override;

    // The icons shown now.
    std::map<std::pair<HWND, UINT>, NOTIFYICONDATAA> GetNotifyIcons() const;

private:
    mutable std::mutex m_mutex;   // guards the icons
    std::map<std::pair<HWND, UINT>, NOTIFYICONDATAA> m_icons;
};

// The installed shell (a process-wide headless one unless set).
IShell& GetShell();
// Installs a shell, which must outlive its use; null restores the default.
void SetShell(IShell* shell);
CHeadlessShell& GetHeadlessShell();

}  // namespace ui

// ---- The shell's calls ---------------------------------------------------------


// SHFILEINFOA and SHGetFileInfoA: platform/ui/shellinfo.h.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);

// The shell's title of a file: 0 and the title in the buffer; the size
// needed (with its zero) when the buffer is smaller; -1 when the path has
// no title (empty, or ending in a separator).
short GetFileTitleA(const char* path, char* buffer, WORD size);

// ---- Dropped file lists (CF_HDROP) ---------------------------------------------
// A block of global memory: the 20-byte DROPFILES record (offset of the
// names, the drop point, two flags), then the names, each ending in a zero,
// and one more zero; the names are UTF-16 when fWide is set, else bytes of
// the legacy code page (valid UTF-8 is taken as it is).

using HDROP = HANDLE;

// The number of names for index 0xFFFFFFFF; else the length in bytes of
// name index (UTF-8) and, with a buffer, the name cut to size - 1 bytes on
// a character boundary. 0 for a block that is not a whole list (every
// offset and name checked against the block's size) or an index outside.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);
// Every name of the list, in order (none for a block that is not a list).
std::vector<std::string> DragQueryFileNames(HDROP drop);
// Frees the block of a drop (WM_DROPFILES).
void DragFinish(HDROP drop);
// A list of the names in a new block (UTF-16), for tests and drag sources;
// null when memory fails.
HGLOBAL CreateDropFilesBlock(const std::vector<std::string>& names);

// ---- Paths and "file:" addresses -------------------------------------------------

constexpr DWORD ICU_DECODE = 0x10000000;
constexpr DWORD ICU_NO_ENCODE = 0x20000000;

// "file:" address of a path: a drive path as "file:///C:/...", a network
// path as "file://server/share/...", a POSIX path as "file:///..."; '\'
// becomes '/', and blanks, '%', '#' and bytes outside printable ASCII are
// escaped. An address is copied as it is (S_FALSE). E_POINTER for null
// arguments; E_INVALIDARG for an empty path; E_POINTER with the size needed
// (zero included) when the buffer is too small.
HRESULT UrlCreateFromPathA(const char* path, char* url, DWORD* size, DWORD reserved);
// The path of a "file:" address (escapes decoded): "file:///C:/x" gives
// "C:\x", "file://server/share/x" gives "\\server\share\x", "file:///x/y"
// gives "/x/y" ("localhost" as host is dropped). E_INVALIDARG for any other
// address; E_POINTER as above.
HRESULT PathCreateFromUrlA(const char* url, char* path, DWORD* size, DWORD flags);
// The address with "." and ".." segments of its path resolved and, with
// ICU_DECODE, every escape decoded. FALSE for an empty address, and with
// the size needed (zero included) for a buffer that is too small.
BOOL InternetCanonicalizeUrlA(const char* url, char* buffer, DWORD* size, DWORD flags);
