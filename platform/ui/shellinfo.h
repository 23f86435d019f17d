// What the desktop's shell tells of a file: here only its icon. Headless, a
// file or folder that exists gets the stand-in document or folder icon (the
// icon size of GetSystemMetrics); a path that does not resolve gets none.
// Paths in the Windows form have '\' read as '/'; a drive-letter or network
// path does not resolve. Any thread.
#pragma once

#include "platform/gdi/gdi.h"

constexpr UINT SHGFI_ICON = 0x000000100;
constexpr UINT SHGFI_SMALLICON = 0x000000001;
constexpr UINT SHGFI_DISPLAYNAME = 0x000000200;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000000010;
constexpr UINT SHGFI_LINKOVERLAY = 0x000008000;

struct SHFILEINFOA {
    // The caller frees it with DestroyIcon.
    HICON hIcon = nullptr;
    int iIcon = 0;
    DWORD dwAttributes = 0;
    char szDisplayName[260] = {};
    char szTypeName[80] = {};
};

// Fills the icon (the caller destroys it) and the display name (cut to 259
// bytes on a character boundary) as the flags ask; non-zero when every part
// asked for was found. The icon is the installed shell's (platform/ui/shell.h)
// or, where it has none and the path is not taken by its attributes alone,
// StandInFileIcon's.
std::uintptr_t SHGetFileInfoA(const char* path, DWORD fileAttributes, SHFILEINFOA* info, UINT size, UINT flags);
// The stand-in document or folder icon of a path that resolves; null
// otherwise.
HICON StandInFileIcon(const char* path);

// The colour that fills the stand-in icons: of a document, and of a folder.
constexpr COLORREF kShellDocumentIconColour = RGB(240, 240, 255);
constexpr COLORREF kShellFolderIconColour = RGB(255, 220, 96);
