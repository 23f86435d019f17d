/*
 * Gathers helpers around MFC: menu merging, delimited text to and from list controls, clipboard
 * blocks, compact archiving of coordinates, array clean-up, window centring, and tray and shell
 * icons. The public functions are mostly thin fronts over shared workers in the unnamed namespace,
 * such as PutBytes for clipboard data and SerializeValues for sizes, points and rectangles. Two
 * things outlive a call, the to-do level names and the shortcut arrow icon; both are filled on
 * first use and are not locked.
 */
#include "wintools/MfcHelpers.h"

#include "platform/logbook/logbook.h"
#include "platform/mfcfile/afxfile.h"
#include "platform/ui/prompt.h"
#include "plaintools/StringResources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT kMenuTextChars = 300;
constexpr int kMaxMenuDepth = 64;
constexpr UINT kTrayCallbackMessage = WM_APP + 100;

std::string g_todoLevelNames[TL_MAX + 1];
bool g_bTodoLevelNamesLoaded = false;

HICON g_hShellLinkIcon = nullptr;

// Empty pieces are dropped, so "a,,b" with a comma adds two items. A null control is ignored.
template <class Control>
void FillList(Control* control, const std::string& text, char delimiter)
{
    if (!control)
        return;
    control->ResetContent();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(delimiter, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            control->AddString(text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

// Returns the caller's own string, emptied first even for a null control. Empty items are kept as
// adjacent delimiters here, though FillList drops them on the way back, and an item that contains
// the delimiter comes back as several.
template <class Control, class Getter>
const std::string& JoinList(Control* control, std::string& text, char delimiter, Getter get)
{
    text.clear();
    if (!control)
        return text;
    for (int i = 0; i < control->GetCount(); ++i) {
        std::string item;
        get(*control, i, item);
        if (i > 0)
            text += delimiter;
        text += item;
    }
    return text;
}

bool PutBytes(COleDataSource* source, const void* bytes, UINT count, CLIPFORMAT format, bool zeroAfter,
              const char* failureTrace)
{
    if (!source) {
        _brassert_("pSource != NULL", __FILE__, __LINE__);
        return false;
    }
    try {
        CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE, 4096);
        {
            // The inner scope ends the archive before Detach takes the memory, so its buffered
            // bytes have reached the file by then.
            CArchive archive(&file, CArchive::store);
            if (count)
                archive.Write(bytes, count);
            if (zeroAfter)
                archive << static_cast<BYTE>(0);
            archive.Close();
        }
        HGLOBAL block = file.Detach();
        // Lands in the handler below, so a missing block is traced and reported like a failed
        // write.
        if (!block)
            throw CFileException(CFileException::genericException, 0);
        // From here the block belongs to the data source and must not be freed here.
        source->CacheGlobalData(format, block);
        return true;
    } catch (...) {
        _brtrace_("%s", failureTrace);
        return false;
    }
}

// The two-bit size code of a value: 0 for no bytes, 1 for one, 2 for two, 3 for four. The ranges
// are signed, so 127 fits in one byte but 200 takes two.
int CodeOf(LONG value)
{
    if (value == 0)
        return 0;
    if (value >= -128 && value <= 127)
        return 1;
    if (value >= -32768 && value <= 32767)
        return 2;
    return 3;
}

// One header byte holds a code per value, the first in the lowest bits, so count must not exceed
// 4. The values 5 and -300 have codes 1 and 2: the header is 1 | 2 << 2 = 9, then come one byte
// and two bytes, four in place of eight.
void StoreValues(CArchive& archive, const LONG* values, int count)
{
    BYTE header = 0;
    for (int i = 0; i < count; ++i)
        header = static_cast<BYTE>(header | (CodeOf(values[i]) << (2 * i)));
    archive << header;
    for (int i = 0; i < count; ++i) {
        const DWORD v = static_cast<DWORD>(values[i]);
        switch (CodeOf(values[i])) {
        case 1: archive << static_cast<BYTE>(v); break;
        case 2: archive << static_cast<WORD>(v); break;
        case 3: archive << v; break;
        default: break;
        }
    }
}

// Must mirror StoreValues exactly, since the header alone tells how many bytes follow; a change to
// either one makes stored archives unreadable.
void LoadValues(CArchive& archive, LONG* values, int count)
{
    BYTE header = 0;
    archive >> header;
    for (int i = 0; i < count; ++i) {
        switch ((header >> (2 * i)) & 3) {
        case 0: values[i] = 0; break;
        case 1: {
            BYTE b = 0;
            archive >> b;
            // The signed cast restores negative values: byte 0xFB becomes -5, not 251.
            values[i] = static_cast<signed char>(b);
            break;
        }
        case 2: {
            SHORT s = 0;
            archive >> s;
            values[i] = s;
            break;
        }
        default: {
            LONG l = 0;
            archive >> l;
            values[i] = l;
            break;
        }
        }
    }
}

void SerializeValues(CArchive& archive, LONG* values, int count)
{
    if (archive.IsStoring())
        StoreValues(archive, values, count);
    else
        LoadValues(archive, values, count);
}

// A null window means the DC of the whole screen; either way the DC goes back by the route it came
// from.
CRect ScreenRect(CWnd* window)
{
    HDC dc = window ? window->GetDC() : GetDC(nullptr);
    CRect screen(0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    if (window)
        window->ReleaseDC(dc);
    else
        ReleaseDC(nullptr, dc);
    return screen;
}

// The source's items into the destination from the position on; with
// copies, each sub-menu is a new one holding copies of its items.
void InsertMenuItems(HMENU destination, HMENU source, UINT insertAt, bool copies, int depth)
{
    // On failure the count is -1 and the loop does not run.
    const int count = GetMenuItemCount(source);
    for (int i = 0; i < count; ++i) {
        char text[kMenuTextChars + 1] = {};
        MENUITEMINFOA info;
        info.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS;
        info.dwTypeData = text;
        // One less than the buffer, which leaves room for the terminating zero.
        info.cch = kMenuTextChars;
        if (!GetMenuItemInfoA(source, static_cast<UINT>(i), TRUE, &info))
            continue;
        info.dwTypeData = text;
        // A menu that holds itself is not followed for ever.
        if (copies && info.hSubMenu && IsMenu(info.hSubMenu) && depth < kMaxMenuDepth) {
            HMENU copy = CreatePopupMenu();
            InsertMenuItems(copy, info.hSubMenu, 0, true, depth + 1);
            // The inserted item now refers to the new menu, so source and destination share no
            // sub-menu handle.
            info.hSubMenu = copy;
        } else if (copies) {
            // An invalid sub-menu, or one beyond the depth limit, is dropped while its item stays;
            // keeping the handle would share it with the source.
            info.hSubMenu = nullptr;
        }
        // The position advances only for items that were read, so the source's order is kept and a
        // skipped item leaves no gap.
        InsertMenuItemA(destination, insertAt++, TRUE, &info);
    }
}

void Merge(CMenu* destination, CMenu* source, bool atEnd, bool copies)
{
    if (!destination || !source)
        return;
    // A failed count of -1 would turn into a huge unsigned position, hence the lower bound of 0.
    const UINT insertAt = atEnd ? static_cast<UINT>(std::max(destination->GetMenuItemCount(), 0)) : 0;
    InsertMenuItems(destination->m_hMenu, source->m_hMenu, insertAt, copies, 0);
}

}  // namespace

// Sub-menu handles end up in both menus. Destroying one menu, or deleting such an item from it,
// destroys the sub-menu for the other as well; use MergeMenuCopies when the two have separate
// lifetimes.
void MergeMenus(CMenu* destination, CMenu* source, bool atEnd)
{
    Merge(destination, source, atEnd, false);
}

void MergeMenuCopies(CMenu* destination, CMenu* source, bool atEnd)
{
    Merge(destination, source, atEnd, true);
}

// Searches one level down only and removes the first sub-menu that holds the command, whole, not
// just the command's item. FALSE when none holds it.
BOOL DeleteSubmenu(CMenu* menu, UINT commandId)
{
    if (!menu)
        return FALSE;
    const int count = menu->GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        HMENU sub = menu->GetSubMenu(i);
        if (!sub)
            continue;
        const int subCount = GetMenuItemCount(sub);
        for (int j = 0; j < subCount; ++j)
            if (GetMenuItemID(sub, j) == commandId)
                return menu->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
    }
    return FALSE;
}

// Each insertion goes directly before the placeholder, so the levels come out in ascending order
// with the separator last. The placeholder marks the position and is therefore deleted at the end.
// The command ids from firstId to firstId + TL_MAX must be free for the levels.
void CreateTodoLevelSubMenu(CMenu* menu, UINT placeholderId, UINT firstId)
{
    if (!menu)
        return;
    for (int level = 0; level <= TL_MAX; ++level)
        menu->InsertMenu(placeholderId, MF_BYCOMMAND | MF_STRING, firstId + static_cast<UINT>(level),
                         GetTodoLevelName(level).c_str());
    menu->InsertMenu(placeholderId, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
    menu->DeleteMenu(placeholderId, MF_BYCOMMAND);
}

// The first valid call loads the whole table from consecutive string ids; later calls do not read
// the resources again, so a change of language afterwards does not show. A level out of range
// gives an empty string.
std::string GetTodoLevelName(TodoLevel level)
{
    if (!(level >= 0 && level <= TL_MAX)) {
        _brassert_("tl >= 0 && tl <= TL_MAX", __FILE__, __LINE__);
        return {};
    }
    if (!g_bTodoLevelNamesLoaded) {
        for (int i = 0; i <= TL_MAX; ++i)
            g_todoLevelNames[i] = LoadStringA(IDS_TODO_LEVEL_FIRST + static_cast<unsigned>(i));
        g_bTodoLevelNamesLoaded = true;
    }
    return g_todoLevelNames[level];
}

bool PutDataIntoClipboard(COleDataSource* source, const void* bytes, UINT count, CLIPFORMAT format)
{
    return PutBytes(source, bytes, count, format, false, "can't put data into Data Source\n");
}

// Adds a zero byte after the text, which lets a reader such as GetTextFromHandle find its end even
// when the memory block is larger than the text.
bool PutTextIntoClipboard(COleDataSource* source, const std::string& text, CLIPFORMAT format)
{
    return PutBytes(source, text.data(), static_cast<UINT>(text.size()), format, true,
                    "can't put Text into Data Source\n");
}

std::string GetTextFromHandle(HGLOBAL memory, UINT count)
{
    if (!memory || count == 0)
        return {};
    const auto* bytes = static_cast<const char*>(GlobalLock(memory));
    if (!bytes)
        return {};
    // The caller's count may exceed the block, so the smaller of the two bounds the search for the
    // zero; text without one ends at that bound. The block is not freed here.
    const std::size_t available = std::min<std::size_t>(count, GlobalSize(memory));
    std::string text(bytes, strnlen(bytes, available));
    GlobalUnlock(memory);
    return text;
}

std::unique_ptr<CStringArray> GetFileNames(COleDataObject* dataObject)
{
    if (!dataObject)
        return nullptr;
    if (!dataObject->IsDataAvailable(CF_HDROP))
        _brassert_("pDataObject->IsDataAvailable(CF_HDROP)", __FILE__, __LINE__);
    HGLOBAL block = dataObject->GetGlobalData(CF_HDROP);
    if (!block)
        return nullptr;
    // This index asks for the number of files instead of a name.
    const UINT files = DragQueryFileA(block, 0xFFFFFFFF, nullptr, 0);
    if (!(files > 0))
        _brassert_("nFiles > 0", __FILE__, __LINE__);
    auto names = std::make_unique<CStringArray>();
    for (UINT i = 0; i < files; ++i) {
        const UINT length = DragQueryFileA(block, i, nullptr, 0);
        if (length == 0)
            continue;
        // The length reported excludes the terminating zero, which the call below writes as well;
        // the resize then removes it.
        std::string name(length + 1, '\0');
        DragQueryFileA(block, i, name.data(), length + 1);
        name.resize(strnlen(name.c_str(), length));
        if (!name.empty())
            names->Add(name);
    }
    // The block obtained from GetGlobalData is the caller's to free, and the names have been
    // copied by now.
    GlobalFree(block);
    // An empty result becomes null, so callers have one case to test.
    if (names->empty())
        return nullptr;
    return names;
}

void PutList(CComboBox* control, const std::string& text, char delimiter) { FillList(control, text, delimiter); }

void PutList(CListBox* control, const std::string& text, char delimiter) { FillList(control, text, delimiter); }

const std::string& GetList(CComboBox* control, std::string& text, char delimiter)
{
    return JoinList(control, text, delimiter,
                    [](CComboBox& c, int i, std::string& item) { c.GetLBText(i, item); });
}

const std::string& GetList(CListBox* control, std::string& text, char delimiter)
{
    return JoinList(control, text, delimiter, [](CListBox& c, int i, std::string& item) { c.GetText(i, item); });
}

// Cells are counted from 0 and separated by tabs: in "a\tb\tc" index 1 skips one tab and yields
// "b", while index 3 runs out of tabs and yields an empty string. A missing cell and an empty one
// look the same to the caller.
std::string GetCell(const std::string& text, int index)
{
    if (index < 0)
        return {};
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t tab = text.find('\t', start);
        if (tab == std::string::npos)
            return {};
        start = tab + 1;
    }
    const std::size_t end = text.find('\t', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool operator==(const CStringArray& a, const CStringArray& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (a.GetAt(i) != b.GetAt(i))
            return false;
    return true;
}

bool operator!=(const CStringArray& a, const CStringArray& b) { return !(a == b); }

// For arrays that own their objects: each is deleted, so no other pointer to them may be used
// afterwards.
void ClearObArray(CObArray* array)
{
    if (!array) {
        _brassert_("a", __FILE__, __LINE__);
        return;
    }
    for (int i = array->GetSize() - 1; i >= 0; --i)
        delete array->GetAt(i);
    array->SetSize(0);
}

// Releases the elements from firstIndex on and keeps those before it: with five elements and
// firstIndex 2, elements 4, 3 and 2 go and the size becomes 2. The memory must come from malloc,
// and no destructor runs.
void ClearPtrArray(CPtrArray* array, int firstIndex)
{
    // Only a negative firstIndex fails this test; a null array with a valid index passes and
    // returns quietly below.
    if (!((firstIndex == 0 && array && array->GetSize() == 0) || firstIndex >= 0)) {
        _brassert_("idxStart == 0 && a && a->GetSize() == 0 || idxStart >= 0", __FILE__, __LINE__);
        return;
    }
    if (!array)
        return;
    for (int i = array->GetSize() - 1; i >= firstIndex; --i)
        std::free(array->GetAt(i));
    if (firstIndex < array->GetSize())
        array->SetSize(firstIndex);
}

// Works in both directions: when storing, the values come back unchanged; when loading, they are
// replaced by those read.
void SmartSerializeSize(CArchive& archive, LONG& first, LONG& second)
{
    LONG values[2] = {first, second};
    SerializeValues(archive, values, 2);
    first = values[0];
    second = values[1];
}

void SmartSerializePoint(CArchive& archive, POINT& point) { SmartSerializeSize(archive, point.x, point.y); }

// Four values share one header, so this is not the same format as two points in a row. The
// rectangle (0, 0, 300, 100) has codes 0, 0, 2 and 1 and takes four bytes: the header, two for 300
// and one for 100.
void SmartSerializeRect(CArchive& archive, RECT& rect)
{
    LONG values[4] = {rect.left, rect.top, rect.right, rect.bottom};
    SerializeValues(archive, values, 4);
    rect = RECT{values[0], values[1], values[2], values[3]};
}

bool Confirm(UINT stringId) { return Confirm(LoadStringA(stringId)); }

// Any result but OK counts as a refusal, including a box that could not be shown.
bool Confirm(const std::string& text) { return AfxMessageBox(text.c_str(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK; }

bool ConfirmYN(const std::string& text) { return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES; }

// Keeps the window's size; on a screen 1920 wide a window of 800 goes to 960 - 400 = 560.
// MoveWindow reads coordinates relative to the parent for a child window, so this suits top-level
// windows.
void uCenterWindowOnScreen(CWnd* window, bool repaint)
{
    if (!window)
        return;
    const CRect screen = ScreenRect(window);
    RECT rect;
    window->GetWindowRect(&rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    window->MoveWindow((screen.Width() >> 1) - (width >> 1), (screen.Height() >> 1) - (height >> 1), width, height,
                       repaint);
}

// Centres over the other window, or the main window when none is given, then shifts the result
// back onto the screen. An 800 wide window over one spanning 1500 to 1900 starts at 1300 and ends
// at 2100; on a 1920 wide screen dx is -180, so it moves to 1120.
void uCenterWindowInWindow(CWnd* window, CWnd* other)
{
    if (!window)
        return;
    if (!other)
        other = AfxGetMainWnd();
    if (!other) {
        uCenterWindowOnScreen(window, true);
        return;
    }
    RECT rect, around;
    window->GetWindowRect(&rect);
    other->GetWindowRect(&around);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    CRect centred;
    centred.left = around.left + ((around.right - around.left) - width) / 2;
    centred.top = around.top + ((around.bottom - around.top) - height) / 2;
    centred.right = centred.left + width;
    centred.bottom = centred.top + height;
    const CRect screen = ScreenRect(window);
    int dx = 0, dy = 0;
    if (centred.left < screen.left)
        dx = screen.left - centred.left;
    if (centred.top < screen.top)
        dy = screen.top - centred.top;
    // Tests the edge after the shift above, so the right and bottom edges win: a window wider than
    // the screen ends flush with the right edge.
    if (centred.right + dx > screen.right)
        dx -= centred.right + dx - screen.right;
    if (centred.bottom + dy > screen.bottom)
        dy -= centred.bottom + dy - screen.bottom;
    window->MoveWindow(centred.left + dx, centred.top + dy, width, height, TRUE);
}

bool UpdateSysTaskBar(DWORD operation, UINT iconId, UINT flags, HICON icon, const char* tip)
{
    NOTIFYICONDATAA data;
    data.cbSize = 504;
    CWnd* main = AfxGetMainWnd();
    data.hWnd = main ? main->m_hWnd : nullptr;
    data.uID = iconId;
    data.uFlags = flags;
    // Mouse events on the icon reach the main window as this message, provided flags asks for it.
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = icon;
    if (tip) {
        // 63 bytes at most, not inside a character.
        std::size_t length = strnlen(tip, 63);
        // Runs only for a tip that was cut. A first dropped byte of the form 10xxxxxx is the
        // middle of a UTF-8 character, so the cut moves back to that character's lead byte and
        // drops it whole.
        while (length > 0 && length < std::strlen(tip) && (static_cast<unsigned char>(tip[length]) & 0xC0) == 0x80)
            --length;
        std::memcpy(data.szTip, tip, length);
    }
    return Shell_NotifyIconA(operation, &data) != FALSE;
}

HICON GetFileIcon(const char* path, UINT defaultIconId)
{
    SHFILEINFOA info;
    // With SHGFI_USEFILEATTRIBUTES the shell goes by the name and the given attributes, so the
    // file need not exist. An icon obtained this way is the caller's to destroy.
    SHGetFileInfoA(path, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                   SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | SHGFI_LINKOVERLAY);
    if (info.hIcon)
        return info.hIcon;
    if (defaultIconId)
        return FindImageResourceIcon(MAKEINTRESOURCEA(defaultIconId));
    return nullptr;
}

// The handle stays owned by the cache, so callers must not destroy it. A null result is not
// remembered; the next call asks the shell again.
HICON GetShellLinkIcon()
{
    if (!g_hShellLinkIcon)
        g_hShellLinkIcon = ui::GetShell().GetShortcutArrowIcon();
    return g_hShellLinkIcon;
}

// Handles given out earlier become invalid here, so nothing may still draw with them. The next
// GetShellLinkIcon fetches a new one.
void ResetShellLinkIcon()
{
    if (g_hShellLinkIcon)
        DestroyIcon(g_hShellLinkIcon);
    g_hShellLinkIcon = nullptr;
}

void SetScrollInfoForWnd(CWnd* window, int bar, int minimum, int maximum, UINT page, int position)
{
    if (!window)
        return;
    SCROLLINFO info;
    info.cbSize = 28;
    // SIF_DISABLENOSCROLL greys the bar instead of hiding it when the page covers the range, which
    // keeps the client area from changing size. The page also limits the position: for 0 to 99
    // with a page of 10 the last one is 90.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = minimum;
    info.nMax = maximum;
    info.nPage = page;
    info.nPos = position;
    window->SetScrollInfo(bar, &info, TRUE);
}
