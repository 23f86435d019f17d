// Helpers over MFC objects: menus (merging, removing a sub-menu, the to-do
// level sub-menu), blocks and texts into OLE data sources and texts and
// dropped file names out, lists and combo boxes holding a delimited text,
// tab-separated cells, string-array comparison and the clearing of object
// and pointer arrays, a compact archive form of pairs and rectangles,
// confirmations, window centring, the notification-area icon, file icons
// and scroll bars. User-interface thread (the to-do level names and the
// shortcut icon are kept without a lock).
#pragma once

#include "platform/mfcfile/afxarchive.h"
#include "platform/mfcfile/afxcoll.h"
#include "platform/ui/menu.h"
#include "platform/ui/oledata.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "platform/wintypes/geometry.h"

#include <memory>
#include <string>

// An item's to-do level, 0 to TL_MAX.
using TodoLevel = int;
constexpr TodoLevel TL_MAX = 3;

// The string resources of the level names, levels 0 to 3.
constexpr unsigned IDS_TODO_LEVEL_FIRST = 659;

// ---- Menus ------------------------------------------------------------------------

// Copies the source's items (a sub-menu is shared by handle) to the end or
// the beginning of the destination, in their order.
void MergeMenus(CMenu* destination, CMenu* source, bool atEnd);
// As MergeMenus, but each sub-menu is copied, at any depth: the
// destination owns all it holds, so destroying it leaves the source whole
// (a menu kept for the process merged into a popup shown once).
void MergeMenuCopies(CMenu* destination, CMenu* source, bool atEnd);
// Deletes the direct sub-menu that holds the command among its own items;
// FALSE when none does.
BOOL DeleteSubmenu(CMenu* menu, UINT commandId);
// The four level names (commands firstId + level) and a separator in place
// of the placeholder.
void CreateTodoLevelSubMenu(CMenu* menu, UINT placeholderId, UINT firstId);
std::string GetTodoLevelName(TodoLevel level);

// ---- Data sources and data objects ---------------------------------------------

// The bytes in a block of movable memory handed to the source under the
// format; false (traced) when it cannot be written.
bool PutDataIntoClipboard(COleDataSource* source, const void* bytes, UINT count, CLIPFORMAT format);
// The text and one zero byte.
bool PutTextIntoClipboard(COleDataSource* source, const std::string& text, CLIPFORMAT format);
// The first count bytes of the block, up to a zero byte.
std::string GetTextFromHandle(HGLOBAL memory, UINT count);
// The names of a dropped file list; null when there is none or no name
// could be read.
std::unique_ptr<CStringArray> GetFileNames(COleDataObject* dataObject);

// ---- Lists and cells ---------------------------------------------------------------

// The control emptied, then one item per non-empty piece between delimiters.
void PutList(CComboBox* control, const std::string& text, char delimiter);
void PutList(CListBox* control, const std::string& text, char delimiter);
// The items joined by the delimiter.
const std::string& GetList(CComboBox* control, std::string& text, char delimiter);
const std::string& GetList(CListBox* control, std::string& text, char delimiter);
// Cell index (from 0) of a tab-separated text; empty when there is none.
std::string GetCell(const std::string& text, int index);

bool operator==(const CStringArray& a, const CStringArray& b);
bool operator!=(const CStringArray& a, const CStringArray& b);

// Destroys every element (last first) and empties the array.
void ClearObArray(CObArray* array);
// Frees the blocks (malloc's) from the last down to firstIndex and cuts the
// array to firstIndex.
void ClearPtrArray(CPtrArray* array, int firstIndex = 0);

// ---- The compact archive form -------------------------------------------------------
// A header byte with a 2-bit code per value (0: zero, no bytes; 1: one
// signed byte; 2: two; 3: four, little-endian), then the values' bytes.

// LONG is int here: the one form serves both.
void SmartSerializeSize(CArchive& archive, LONG& first, LONG& second);
void SmartSerializePoint(CArchive& archive, POINT& point);
void SmartSerializeRect(CArchive& archive, RECT& rect);

// ---- Questions -------------------------------------------------------------------------

bool Confirm(UINT stringId);
bool Confirm(const std::string& text);
bool ConfirmYN(const std::string& text);

// ---- Windows and the shell ----------------------------------------------------------------

void uCenterWindowOnScreen(CWnd* window, bool repaint);
// On the other window, the thread's main window, or the screen; kept inside
// the screen.
void uCenterWindowInWindow(CWnd* window, CWnd* other);
// The notification-area icon of the thread's main window; whether the shell
// took it.
bool UpdateSysTaskBar(DWORD operation, UINT iconId, UINT flags, HICON icon, const char* tip);
// The shell's icon of the path's file type, else the icon resource (when
// defaultIconId is not 0); the caller destroys it.
HICON GetFileIcon(const char* path, UINT defaultIconId);
// The shortcut-arrow icon, kept once found.
HICON GetShellLinkIcon();
void ResetShellLinkIcon();
void SetScrollInfoForWnd(CWnd* window, int bar, int minimum, int maximum, UINT page, int position);
