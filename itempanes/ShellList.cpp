#include "itempanes/ShellList.h"

#include "corestore/kinds/FileLinkNode.h"
#include "itempanes/PaneDrawing.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/shell.h"
#include "platform/wintypes/messages.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

UINT BCGPM_CHANGE_CURRENT_FOLDER = RegisterWindowMessageA("BCGPM_CHANGE_CURRENT_FOLDER");

namespace {

constexpr int kRowPadding = 4;
constexpr int kIndent = 4;
constexpr COLORREF kFolderMark = RGB(255, 220, 96);

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool IsFolder(const CQBXShellList::Entry& entry)
{
    return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

BOOL CQBXShellList::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, style, std::string(), rect, parent, id);
}

bool CQBXShellList::ReadEntries(const std::string& path, std::vector<Entry>& entries) const
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, error);
    if (error)
        return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return false;
        Entry entry;
        entry.name = it->path().filename().string();
        entry.path = it->path().string();
        std::error_code kindError;
        // A link counts as what it points at; one that leads nowhere as a file.
        entry.attributes = it->is_directory(kindError) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        entries.push_back(std::move(entry));
    }
    // Folders first, then by name ignoring case; each key lowered once.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        keys.emplace_back(Lower(entries[i].name), i);
    std::sort(keys.begin(), keys.end(), [&entries](const auto& a, const auto& b) {
        const Entry& ea = entries[a.second];
        const Entry& eb = entries[b.second];
        if (IsFolder(ea) != IsFolder(eb))
            return IsFolder(ea);
        return a.first != b.first ? a.first < b.first : ea.name < eb.name;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(entries[key.second]));
    entries = std::move(sorted);
    return true;
}

bool CQBXShellList::DisplayFolder(const std::string& path)
{
    std::vector<Entry> entries;
    const bool read = ReadEntries(path, entries);
    m_Entries = std::move(entries);
    m_bHasFolder = read;
    m_csFolder = read ? path : std::string();
    m_nTop = 0;
    m_nFocused = -1;
    SetFocusedItem(m_Entries.empty() ? -1 : 0);
    Invalidate();
    return read;
}

bool CQBXShellList::GetCurrentFolder(std::string& path) const
{
    if (!m_bHasFolder)
        return false;
    path = m_csFolder;
    return true;
}

bool CQBXShellList::Refresh()
{
    if (!m_bHasFolder)
        return false;
    const std::string focused = m_nFocused >= 0 ? m_Entries[static_cast<std::size_t>(m_nFocused)].name : std::string();
    const int top = m_nTop;
    const int index = m_nFocused;
    std::vector<Entry> entries;
    if (!ReadEntries(m_csFolder, entries)) {
        m_Entries.clear();
        m_nFocused = -1;
        m_nTop = 0;
        Invalidate();
        return false;
    }
    m_Entries = std::move(entries);
    m_nTop = std::min(top, std::max(0, GetItemCount() - 1));
    const int found = focused.empty() ? -1 : FindItem(focused);
    m_nFocused = -1;
    // An entry that went leaves the focus where it stood.
    SetFocusedItem(found >= 0 ? found : (m_Entries.empty() ? -1 : std::max(0, index)));
    Invalidate();
    return true;
}

const CQBXShellList::Entry* CQBXShellList::GetEntry(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return &m_Entries[static_cast<std::size_t>(index)];
}

int CQBXShellList::FindItem(const std::string& name) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_Entries[static_cast<std::size_t>(i)].name == name)
            return i;
    }
    return -1;
}

int CQBXShellList::GetRowHeight() const
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    return std::max<int>(1, metrics.tmHeight + kRowPadding);
}

int CQBXShellList::GetRowsInView() const
{
    RECT client;
    GetClientRect(&client);
    return std::max(1, (client.bottom - client.top) / GetRowHeight());
}

void CQBXShellList::EnsureVisible(int index)
{
    if (index < 0)
        return;
    const int rows = GetRowsInView();
    if (index < m_nTop)
        m_nTop = index;
    else if (index >= m_nTop + rows)
        m_nTop = index - rows + 1;
}

void CQBXShellList::SetFocusedItem(int index)
{
    if (index >= GetItemCount())
        index = GetItemCount() - 1;
    if (index < -1)
        index = -1;
    m_nFocused = index;
    EnsureVisible(index);
    if (GetSafeHwnd())
        Invalidate();
}

int CQBXShellList::HitTest(POINT point) const
{
    if (point.y < 0)
        return -1;
    const int index = m_nTop + point.y / GetRowHeight();
    return index < GetItemCount() ? index : -1;
}

void CQBXShellList::OpenItem(int index)
{
    const Entry* entry = GetEntry(index);
    if (!entry)
        return;
    if (!IsFolder(*entry)) {
        // As a file link opens it: nothing runs unless the user says so.
        CFileLinkNode link;
        link.SetStoredPath(entry->path);
        link.ExecuteShellOpen();
        return;
    }
    const std::string path = entry->path;
    if (DisplayFolder(path) && GetParent())
        GetParent()->SendMessage(BCGPM_CHANGE_CURRENT_FOLDER);
}

void CQBXShellList::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    NMLVKEYDOWN notify;
    notify.hdr.hwndFrom = GetSafeHwnd();
    notify.hdr.idFrom = GetDlgCtrlID();
    notify.hdr.code = LVN_KEYDOWN;
    notify.wVKey = static_cast<WORD>(key);
    notify.flags = flags;
    if (CWnd* parent = GetParent();
        parent && parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&notify)))
        return;
    const int rows = GetRowsInView();
    switch (key) {
    case VK_UP: SetFocusedItem(std::max(0, m_nFocused - 1)); break;
    case VK_DOWN: SetFocusedItem(m_nFocused + 1); break;
    case VK_PRIOR: SetFocusedItem(std::max(0, m_nFocused - rows)); break;
    case VK_NEXT: SetFocusedItem(m_nFocused + rows); break;
    case VK_HOME: SetFocusedItem(m_Entries.empty() ? -1 : 0); break;
    case VK_END: SetFocusedItem(GetItemCount() - 1); break;
    case VK_RETURN: OpenItem(m_nFocused); break;
    default: CWnd::OnKeyDown(key, repeat, flags); break;
    }
}

void CQBXShellList::OnLButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    if (const int index = HitTest(point); index >= 0)
        SetFocusedItem(index);
    CWnd::OnLButtonDown(flags, point);
}

void CQBXShellList::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (const int index = HitTest(point); index >= 0)
        OpenItem(index);
    CWnd::OnLButtonDblClk(flags, point);
}

BOOL CQBXShellList::OnMouseWheel(UINT, short delta, CPoint)
{
    const int steps = delta / 120 * 3;
    m_nTop = std::clamp(m_nTop - steps, 0, std::max(0, GetItemCount() - GetRowsInView()));
    Invalidate();
    return TRUE;
}

void CQBXShellList::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    EnsureVisible(m_nFocused);
}

void CQBXShellList::OnPaint()
{
    CPaintDC paint(this);
    HDC dc = paint.GetSafeHdc();
    if (!dc)
        return;
    RECT client;
    GetClientRect(&client);
    itempanes::FillSolid(dc, 0, 0, client.right, client.bottom, GetSysColor(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const int rowHeight = GetRowHeight();
    const bool focused = GetFocus() == this;
    for (int i = m_nTop, y = 0; i < GetItemCount() && y < client.bottom; ++i, y += rowHeight) {
        const Entry& entry = m_Entries[static_cast<std::size_t>(i)];
        COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
        if (i == m_nFocused) {
            itempanes::FillSolid(dc, 0, y, client.right, y + rowHeight,
                                 GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            if (focused)
                text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        const int mark = rowHeight - kRowPadding;
        const int markTop = y + kRowPadding / 2;
        if (IsFolder(entry))
            itempanes::FillSolid(dc, kIndent, markTop, kIndent + mark, markTop + mark, kFolderMark);
        SetTextColor(dc, text);
        TextOutA(dc, 2 * kIndent + mark, y + kRowPadding / 2, entry.name.c_str(), static_cast<int>(entry.name.size()));
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}
