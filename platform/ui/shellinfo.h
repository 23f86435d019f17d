// What the desktop's shell tells of a file: here only its icon. Headless, a
// file or folder that exists gets the stand-in document or folder icon (the
// icon size of GetSystemMetrics); a path that does not resolve gets none.
// Paths in the Windows form have '\' read as '/'; a drive-letter or network
// path does not resolve. Any thread.
#pragma once

#include "platform/gdi/gdi.h"

constexpr UINT SHGFI_ICON = 0x000000100;

struct SHFILEINFOA {
    // The caller frees it with DestroyIcon.
    HICON hIcon = nullptr;
    int iIcon = 0;
    DWORD dwAttributes = 0;
    char szDisplayName[260] = {};
    char szTypeName[80] = {};
};

// Nonzero when asked for the icon (SHGFI_ICON) of a path that resolves, with
// the icon in the record; 0 (and no icon) otherwise.
std::uintptr_t SHGetFileInfoA(const char* path, DWORD fileAttributes, SHFILEINFOA* info, UINT size, UINT flags);

// The colour that fills the stand-in icons: of a document, and of a folder.
constexpr COLORREF kShellDocumentIconColour = RGB(240, 240, 255);
constexpr COLORREF kShellFolderIconColour = RGB(255, 220, 96);
