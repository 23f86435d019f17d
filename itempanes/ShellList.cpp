/*
 * Shows one folder as a list of rows and lets the user walk, open, copy, cut and paste its files.
 * ReadEntries reads and sorts the folder; DisplayFolder and Refresh put the result into m_Entries,
 * and the focus, anchor and first row are indexes into it. The selection is a set of names
 * instead, so it can outlive a new reading. Most changes of the focus go through SetFocusedItem,
 * which also resets selection and anchor, so callers that want to keep those save them first. The
 * helpers at the top do the file work for Paste, which ends with a Refresh.
 */
#include "itempanes/ShellList.h"

#include "corestore/kinds/FileLinkNode.h"
#include "itempanes/PaneDrawing.h"
#include "plaintools/FileSystem.h"
#include "platform/fsutil/filesystem.h"
#include "platform/fsutil/fsutil.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/frame.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/mimeformats.h"
#include "platform/ui/prompt.h"
#include "platform/ui/shell.h"
#include "platform/wintypes/messages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

// A registered message has the same number wherever the same text is registered, so a parent can
// compare against it. The list sends the first after opening a folder by OpenItem, the second
// after a command of the folder menu.
UINT BCGPM_CHANGE_CURRENT_FOLDER = RegisterWindowMessageA("BCGPM_CHANGE_CURRENT_FOLDER");
UINT BCGPM_ON_AFTER_SHELL_COMMAND = RegisterWindowMessageA("BCGPM_ON_AFTER_SHELL_COMMAND");

namespace {

constexpr int kRowPadding = 4;
constexpr int kIndent = 4;
// Used for a folder's mark when there is no icon for it.
constexpr COLORREF kFolderMark = RGB(255, 220, 96);

// Changes A to Z only and does not depend on the locale; bytes of non-ASCII letters stay as they
// are.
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

// ---- Pasting files ----------------------------------------------------------------

std::string Join(const std::string& folder, const std::string& name)
{
    // The root folder already ends in a slash, so "/" and "a" give "/a", not "//a".
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string NameOf(const std::string& path)
{
    std::string trimmed = path;
    // Slashes at the end are dropped first, or "/home/docs/" would give an empty name. The size
    // test keeps the root from being emptied.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "/home/a.txt" gives "/home". For "/a.txt" the slash is at 0, and the root is returned rather
    // than an empty text.
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool Exists(const std::string& path)
{
    fsutil::FileStatus status;
    // The link itself is asked about, not its target, so a link that leads nowhere still occupies
    // its name. An error of any kind counts as not there.
    return fsutil::GetFileSystem().GetStatus(path, false, &status) == 0;
}

// The name itself when free in the folder, else "name (2).ext", "name
// (3).ext" and on (a folder, or a name that only begins with a dot, keeps
// the whole name before the number).
std::string FreeName(const std::string& folder, const std::string& name, bool isFolder)
{
    if (!Exists(Join(folder, name)))
        return name;
    std::string stem = name, extension;
    const std::size_t dot = name.rfind('.');
    // The last dot splits the name: "a.tar.gz" becomes "a.tar (2).gz". For ".profile" the dot is
    // at 0, so the result is ".profile (2)".
    if (!isFolder && dot != std::string::npos && dot > 0) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    for (int n = 2;; ++n) {
        std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
        if (!Exists(Join(folder, candidate)))
            return candidate;
    }
}

// The file, or the folder with everything below it, copied to a name that
// is free; a link is copied as the file it names, a link to a folder not
// at all (ELOOP), so that no loop is followed. 0 or the errno.
int CopyTree(const std::string& from, const std::string& to)
{
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    fsutil::FileStatus own, status;
    // Two readings are needed: the first describes the entry itself and can tell a link, the
    // second describes what the link leads to.
    if (int error = fs.GetStatus(from, false, &own))
        return error;
    if (int error = fs.GetStatus(from, true, &status))
        return error;
    if (status.type == fsutil::FileType::Regular)
        return fsutil::CopyFile(from, to);
    // Devices, pipes and the like are refused rather than opened.
    if (status.type != fsutil::FileType::Folder)
        return EINVAL;
    // Links to regular files have been copied by now, so what is caught here is a link to a
    // folder.
    if (own.type == fsutil::FileType::Link)
        return ELOOP;
    // The copy keeps the permission bits, but the owner gets full access in addition, since the
    // entries still have to be written into it. A folder with 0555 becomes 0755.
    if (int error = fs.MakeFolder(to, (status.mode & 07777) | 0700))
        return error;
    std::vector<std::string> names;
    if (int error = fs.ListFolder(from, &names))
        return error;
    for (const std::string& name : names) {
        // The first error ends the whole copy and leaves what was made so far; Paste clears that
        // away.
        if (int error = CopyTree(Join(from, name), Join(to, name)))
            return error;
    }
    return 0;
}

bool SameBytes(const std::string& a, const std::string& b)
{
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    std::unique_ptr<fsutil::IFile> fa, fb;
    // A file that cannot be opened counts as different. Paste then keeps the original, so doubt
    // costs no data.
    if (fs.Open(a, fsutil::OpenMode::Read, &fa) || fs.Open(b, fsutil::OpenMode::Read, &fb))
        return false;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    for (std::uint64_t at = 0;;) {
        std::size_t na = 0, nb = 0;
        if (fa->ReadAt(at, ba.data(), ba.size(), &na) || fb->ReadAt(at, bb.data(), bb.size(), &nb) || na != nb ||
            std::memcmp(ba.data(), bb.data(), na) != 0)
            return false;
        // Both files are read in blocks of 65536 bytes, and a block that is not full marks the
        // end. A file of exactly that size needs a second round, which reads 0 bytes and then
        // returns true.
        if (na < ba.size())
            return true;
        at += na;
    }
}

// Whether the copy holds what the source holds: the same names, the same bytes.
bool SameTree(const std::string& from, const std::string& to)
{
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    fsutil::FileStatus a, b;
    // Links are followed on both sides, because CopyTree turns a link to a file into a plain file.
    if (fs.GetStatus(from, true, &a) || fs.GetStatus(to, true, &b) || a.type != b.type)
        return false;
    // The sizes are compared first, which spares reading files that differ in length.
    if (a.type == fsutil::FileType::Regular)
        return a.size == b.size && SameBytes(from, to);
    std::vector<std::string> names, copied;
    if (fs.ListFolder(from, &names) || fs.ListFolder(to, &copied))
        return false;
    // The two folders may list their names in different orders, so both lists are sorted before
    // the comparison.
    std::sort(names.begin(), names.end());
    std::sort(copied.begin(), copied.end());
    if (names != copied)
        return false;
    for (const std::string& name : names) {
        if (!SameTree(Join(from, name), Join(to, name)))
            return false;
    }
    return true;
}

// The clipboard's files: the file managers' form, else a plain file list
// (a copy).
bool ReadClipboardFiles(HWND owner, std::vector<std::string>& paths, bool& cut)
{
    if (!OpenClipboard(owner))
        return false;
    bool read = false;
    const UINT copied = RegisterClipboardFormatA(ui::kCopiedFilesMime);
    if (HANDLE block = IsClipboardFormatAvailable(copied) ? GetClipboardData(copied) : nullptr) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(block))) {
            std::string form(bytes, GlobalSize(block));
            GlobalUnlock(block);
            // GlobalSize may be larger than the text that was stored, so everything from the first
            // zero byte on is cut off.
            form.erase(std::find(form.begin(), form.end(), '\0'), form.end());
            read = ui::PathsOfCopiedFiles(form, paths, cut);
        }
    }
    // Reached also when the first form was there but could not be read. A plain file list does not
    // say whether the files were cut, so they are treated as copied.
    if (!read && IsClipboardFormatAvailable(CF_HDROP)) {
        paths = DragQueryFileNames(static_cast<HDROP>(GetClipboardData(CF_HDROP)));
        cut = false;
        read = !paths.empty();
    }
    CloseClipboard();
    return read;
}

HGLOBAL BlockOf(const std::string& bytes)
{
    // The clipboard wants movable memory. The caller owns the block until SetClipboardData accepts
    // it, and has to free it if that does not happen.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    void* at = block ? GlobalLock(block) : nullptr;
    if (!at) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    std::memcpy(at, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

}  // namespace

CQBXShellList::CQBXShellList()
{
    MapCommand(ID_EDIT_COPY, [this] { CopyFocused(false); });
    MapCommand(ID_EDIT_CUT, [this] { CopyFocused(true); });
    MapCommand(ID_EDIT_PASTE, [this] { Paste(); });
    MapCommand(ID_PASTE_OTHER, [this] { Paste(); });
    // Copy and cut need a focused entry and a selection, the same condition that CopyFocused
    // checks. A click with Control can leave the focus on an entry while nothing is selected.
    auto focused = [this](CCmdUI* ui) { ui->Enable(m_nFocused >= 0 && !m_Selected.empty()); };
    MapUpdate(ID_EDIT_COPY, focused);
    MapUpdate(ID_EDIT_CUT, focused);
    // Paste stays enabled whatever the clipboard holds; Paste itself returns 0 when there is
    // nothing to do.
    MapUpdate(ID_EDIT_PASTE, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapUpdate(ID_PASTE_OTHER, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

BOOL CQBXShellList::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, style, std::string(), rect, parent, id);
}

bool CQBXShellList::ReadEntries(const std::string& path, std::vector<Entry>& entries) const
{
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    std::vector<std::string> names;
    // A folder this user may not read shows empty.
    if (const int error = fs.ListFolder(path, &names); error != 0 && error != EACCES)
        return false;
    // Expects an empty vector from the caller; the names read are appended to it and then sorted.
    for (std::string& name : names) {
        Entry entry;
        entry.path = (std::filesystem::path(path) / name).string();
        entry.name = std::move(name);
        // A link counts as what it points at; one that leads nowhere as a file.
        fsutil::FileStatus status;
        const bool bFolder = fs.GetStatus(entry.path, true, &status) == 0 && status.type == fsutil::FileType::Folder;
        entry.attributes = bFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        entries.push_back(std::move(entry));
    }
    // Folders first, then by name ignoring case; each key lowered once.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        keys.emplace_back(Lower(entries[i].name), i);
    // Sorts small pairs of key and index instead of the entries. The comparison looks into entries
    // through the index, so that vector must stay unchanged until the sort is done.
    std::sort(keys.begin(), keys.end(), [&entries](const auto& a, const auto& b) {
        const Entry& ea = entries[a.second];
        const Entry& eb = entries[b.second];
        if (IsFolder(ea) != IsFolder(eb))
            return IsFolder(ea);
        // Names that differ only in case have equal keys; the exact bytes then decide, so "README"
        // comes before "Readme" on each reading.
        return a.first != b.first ? a.first < b.first : ea.name < eb.name;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    // Each index occurs once among the keys, so no entry is moved from twice.
    for (const auto& key : keys)
        sorted.push_back(std::move(entries[key.second]));
    entries = std::move(sorted);
    return true;
}

bool CQBXShellList::DisplayFolder(const std::string& path)
{
    std::vector<Entry> entries;
    // Read into a local vector first, then swapped in. On failure the list ends up empty and
    // without a folder, so GetCurrentFolder and Refresh return false from then on.
    const bool read = ReadEntries(path, entries);
    m_Entries = std::move(entries);
    m_bHasFolder = read;
    m_csFolder = read ? path : std::string();
    m_nTop = 0;
    m_nFocused = -1;
    // Has to follow the change of m_Entries, as it checks the index against the new count and
    // selects by the new names.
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
    // The name is remembered, since the index may belong to another entry after the new reading.
    const std::string focused = m_nFocused >= 0 ? m_Entries[static_cast<std::size_t>(m_nFocused)].name : std::string();
    const int top = m_nTop;
    const int index = m_nFocused;
    std::vector<Entry> entries;
    if (!ReadEntries(m_csFolder, entries)) {
        // The folder's path is kept here, unlike in DisplayFolder, so a later Refresh tries the
        // same folder again.
        m_Entries.clear();
        m_nFocused = -1;
        m_nTop = 0;
        Invalidate();
        return false;
    }
    m_Entries = std::move(entries);
    // A shorter list may no longer reach the old first row: with 5 entries left, a first row of 12
    // becomes 4.
    m_nTop = std::min(top, std::max(0, GetItemCount() - 1));
    const int found = focused.empty() ? -1 : FindItem(focused);
    m_nFocused = -1;
    // Collected before SetFocusedItem, which clears m_Selected. Names that are gone from the
    // folder drop out.
    std::set<std::string> kept;
    for (const std::string& name : m_Selected)
        if (FindItem(name) >= 0)
            kept.insert(name);
    // An entry that went leaves the focus where it stood.
    SetFocusedItem(found >= 0 ? found : (m_Entries.empty() ? -1 : std::max(0, index)));
    // The wider selection comes back only if the focused entry is still there. Otherwise just the
    // entry that took its place is selected.
    if (found >= 0)
        m_Selected.insert(kept.begin(), kept.end());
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
        // Compares exactly, case included, since the folder may hold names that differ in nothing
        // else.
        if (m_Entries[static_cast<std::size_t>(i)].name == name)
            return i;
    }
    return -1;
}

CQBXShellList::~CQBXShellList()
{
    // The map owns the icons that GetTypeIcon put in it.
    for (auto& [type, icon] : m_TypeIcons)
        if (icon)
            DestroyIcon(icon);
}

HICON CQBXShellList::GetTypeIcon(const Entry& entry)
{
    // The key for folders is a slash, which cannot clash with a file's key: that one is empty or
    // starts with a dot. "Photo.JPG" gets ".jpg"; ".profile" has its dot at 0 and counts as having
    // no extension.
    std::string type = "/";
    if (!IsFolder(entry)) {
        const std::size_t dot = entry.name.find_last_of('.');
        type = dot == std::string::npos || dot == 0 ? std::string() : entry.name.substr(dot);
        for (char& c : type)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    auto found = m_TypeIcons.find(type);
    if (found != m_TypeIcons.end())
        return found->second;
    SHFILEINFOA info;
    // With SHGFI_USEFILEATTRIBUTES the name need not exist, so an invented one such as "file.jpg"
    // stands for the type and no file is touched.
    SHGetFileInfoA(type == "/" ? "folder" : ("file" + type).c_str(), entry.attributes, &info, sizeof info,
                   SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    // A null result is stored as well, so a type without an icon is not asked for again at each
    // paint.
    return m_TypeIcons[type] = info.hIcon;
}

int CQBXShellList::GetRowHeight() const
{
    // A memory device context is enough to measure the font and needs no window. The old font goes
    // back in before the context is deleted.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The taller of text and small icon plus the padding: 13 and 16 give 20. The result is at
    // least 1 because other methods divide by it.
    return std::max<int>(1, std::max<int>(metrics.tmHeight, GetSystemMetrics(SM_CYSMICON)) + kRowPadding);
}

int CQBXShellList::GetRowsInView() const
{
    RECT client;
    GetClientRect(&client);
    // Counts whole rows, so a height of 205 with rows of 20 gives 10. At least 1 is returned even
    // for a window without height.
    return std::max(1, (client.bottom - client.top) / GetRowHeight());
}

void CQBXShellList::EnsureVisible(int index)
{
    if (index < 0)
        return;
    // Scrolls no further than needed. With 10 rows in view from row 0, entry 12 makes row 3 the
    // first, and 3 to 12 are seen.
    const int rows = GetRowsInView();
    if (index < m_nTop)
        m_nTop = index;
    else if (index >= m_nTop + rows)
        m_nTop = index - rows + 1;
}

void CQBXShellList::SetFocusedItem(int index)
{
    // An index past the end is allowed and means the last entry, which the key handling makes use
    // of. In an empty list it becomes -1, no focus.
    if (index >= GetItemCount())
        index = GetItemCount() - 1;
    if (index < -1)
        index = -1;
    m_nFocused = index;
    // Anchor and selection collapse onto the new entry; the mouse handling puts back what it wants
    // to keep.
    m_nAnchor = index;
    m_Selected.clear();
    if (const Entry* entry = GetEntry(index))
        m_Selected.insert(entry->name);
    EnsureVisible(index);
    if (GetSafeHwnd())
        Invalidate();
}

std::vector<int> CQBXShellList::GetSelectedItems() const
{
    std::vector<int> chosen;
    for (int i = 0; i < GetItemCount(); ++i)
        if (IsSelected(i))
            chosen.push_back(i);
    return chosen;
}

bool CQBXShellList::IsSelected(int index) const
{
    const Entry* entry = GetEntry(index);
    return entry && m_Selected.count(entry->name) != 0;
}

int CQBXShellList::HitTest(POINT point) const
{
    // Division rounds towards zero, so without this test a point slightly above the client area
    // would hit the first row shown.
    if (point.y < 0)
        return -1;
    // With row 3 on top and rows of 20, y = 45 gives 3 + 2 = entry 5. The whole width of a row
    // counts, and the space below the last entry gives -1.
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
    // A copy is needed: entry points into m_Entries, which DisplayFolder replaces.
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
    // The parent sees the key first and can keep it from the list with a nonzero answer.
    // SendMessage returns only after the parent is done, so the notice may live on the stack.
    if (CWnd* parent = GetParent();
        parent && parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&notify)))
        return;
    const int rows = GetRowsInView();
    switch (key) {
    case VK_UP: SetFocusedItem(std::max(0, m_nFocused - 1)); break;
    // No bound is needed at the lower end, as SetFocusedItem stops at the last entry. Going up
    // needs max, since -1 would mean no focus.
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
    const int index = HitTest(point);
    if (index >= 0 && (flags & MK_SHIFT) && m_nAnchor >= 0 && m_nAnchor < GetItemCount()) {
        // The run from the anchor to the entry clicked.
        const int anchor = m_nAnchor;
        // SetFocusedItem moves the anchor, so it is saved before and put back after. With the
        // anchor at 2, Shift and a click on 5 select 2 to 5; the next one on 1 selects 1 and 2.
        SetFocusedItem(index);
        m_nAnchor = anchor;
        for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
            m_Selected.insert(m_Entries[static_cast<std::size_t>(i)].name);
    } else if (index >= 0 && (flags & MK_CONTROL)) {
        // The entry goes in or out of the choice; it takes the focus.
        std::set<std::string> chosen = m_Selected;
        const std::string& name = m_Entries[static_cast<std::size_t>(index)].name;
        // erase returns 0 when the name was not selected, and then it is added.
        if (!chosen.erase(name))
            chosen.insert(name);
        SetFocusedItem(index);
        // Put back after SetFocusedItem, which has reduced the selection to the one entry. The
        // anchor stays on the entry clicked, so a following Shift click extends from there.
        m_Selected = std::move(chosen);
    } else if (index >= 0) {
        SetFocusedItem(index);
    }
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
    // One notch of 120 moves three rows; a turn towards the user is negative and scrolls down.
    const int steps = delta / 120 * 3;
    // The upper limit keeps the last page full: with 25 entries and 10 rows in view the first row
    // goes no further than 15. The focus does not move along.
    m_nTop = std::clamp(m_nTop - steps, 0, std::max(0, GetItemCount() - GetRowsInView()));
    Invalidate();
    return TRUE;
}

void CQBXShellList::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A window made smaller could leave the focused entry below its lower edge.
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
    // The loop runs as long as a row starts inside the window, so a last row that fits in part is
    // drawn too.
    for (int i = m_nTop, y = 0; i < GetItemCount() && y < client.bottom; ++i, y += rowHeight) {
        const Entry& entry = m_Entries[static_cast<std::size_t>(i)];
        COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
        if (IsSelected(i)) {
            // Without the keyboard focus the selection stays visible, in a paler colour and with
            // normal text.
            itempanes::FillSolid(dc, 0, y, client.right, y + rowHeight,
                                 GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            if (focused)
                text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        // A square for the icon: rows of 20 leave 16, smaller or larger icons are centred in it,
        // and the text starts at 8 + 16 = 24.
        const int mark = rowHeight - kRowPadding;
        const int markTop = y + kRowPadding / 2;
        if (HICON icon = GetTypeIcon(entry))
            DrawIcon(dc, kIndent + (mark - icon->width) / 2, markTop + (mark - icon->height) / 2, icon);
        else if (IsFolder(entry))
            itempanes::FillSolid(dc, kIndent, markTop, kIndent + mark, markTop + mark, kFolderMark);
        SetTextColor(dc, text);
        TextOutA(dc, 2 * kIndent + mark, y + kRowPadding / 2, entry.name.c_str(), static_cast<int>(entry.name.size()));
    }
    // Mode and font are put back while the paint context still exists; it ends with the method.
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

// ---- Clipboard ---------------------------------------------------------------------

bool CQBXShellList::CopyFocused(bool cut)
{
    std::vector<std::string> paths;
    for (int index : GetSelectedItems())
        paths.push_back(m_Entries[static_cast<std::size_t>(index)].path);
    // Checked before anything is allocated, so an empty choice leaves the clipboard as it was.
    if (!GetEntry(m_nFocused) || paths.empty())
        return false;
    HGLOBAL drop = CreateDropFilesBlock(paths);
    // The files go out in two forms. The plain file list serves other programs, and this one also
    // carries whether they were cut.
    HGLOBAL form = BlockOf(ui::CopiedFilesOfPaths(paths, cut));
    bool put = false;
    if (drop && form && OpenClipboard(GetSafeHwnd())) {
        EmptyClipboard();
        // Once SetClipboardData succeeds, the block belongs to the clipboard and must not be freed
        // here. A pointer set to null records that; whatever is left at the end is freed.
        if (SetClipboardData(CF_HDROP, drop))
            drop = nullptr;
        if (SetClipboardData(RegisterClipboardFormatA(ui::kCopiedFilesMime), form))
            form = nullptr;
        put = !drop && !form;
        CloseClipboard();
    }
    if (drop)
        GlobalFree(drop);
    if (form)
        GlobalFree(form);
    return put;
}

int CQBXShellList::Paste()
{
    std::vector<std::string> paths;
    bool cut = false;
    std::string folder;
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    // The target folder is resolved to its real path, so that the comparisons below are not misled
    // by a link on the way to it.
    if (!m_bHasFolder || fs.ResolvePath(m_csFolder, &folder) || !ReadClipboardFiles(GetSafeHwnd(), paths, cut))
        return 0;
    std::string problems, last;
    int pasted = 0;
    auto problem = [&problems](const std::string& name, const std::string& why) {
        problems += "\"" + name + "\" " + why + "\n";
    };
    // A large folder takes a while: the wait cursor, and a step of the
    // progress for each entry pasted, until the list shows the result.
    struct SProgress {
        CQBXFrame* frame;
        SProgress(CQBXFrame* shown, std::size_t count) : frame(shown)
        {
            if (!frame)
                return;
            frame->BeginWaitCursor();
            frame->StartProgress(static_cast<UINT>(count), 0);
        }
        ~SProgress() { End(); }
        // Runs once by the call before the message box and again by the destructor. The null frame
        // makes the second run do nothing, so cursor and progress are each ended once.
        void End()
        {
            if (!frame)
                return;
            frame->EndProgress(0);
            frame->EndWaitCursor();
            frame = nullptr;
        }
    } progress(m_pFrame, paths.size());
    struct SStep {
        CQBXFrame* frame;
        // Stepping in the destructor counts every source, also those left early by continue.
        ~SStep()
        {
            if (frame)
                frame->StepProgress(0);
        }
    };
    for (const std::string& source : paths) {
        const SStep step{progress.frame};
        const std::string name = NameOf(source);
        std::string resolved;
        fsutil::FileStatus own;
        // Resolving follows links, so a link whose target is gone is reported as well. The status
        // is that of the source itself, which is why a link to a folder does not count as a folder
        // below.
        if (fs.ResolvePath(source, &resolved) || fs.GetStatus(source, false, &own)) {
            problem(name, "is no longer there.");
            continue;
        }
        const bool isFolder = own.type == fsutil::FileType::Folder;
        // The added slash limits the test to real subfolders: "/home/a" cannot go into
        // "/home/a/b", but it can go into "/home/ab".
        if (isFolder && (folder == resolved || folder.rfind(resolved + "/", 0) == 0)) {
            problem(name, "cannot go into itself.");
            continue;
        }
        // Moving a file to where it is would only rename it to "name (2)". A copy into its own
        // folder goes on and does get such a name.
        if (cut && FolderOf(source) == folder) {
            last = name;   // already here
            continue;
        }
        const std::string free = FreeName(folder, name, isFolder);
        const std::string target = Join(folder, free);
        // A rename cannot cross file systems and then reports EXDEV. A copy starts with that
        // value, so both cases take the same branch.
        int error = cut ? fs.RenameNew(source, target) : EXDEV;
        if (error == EXDEV) {
            error = CopyTree(source, target);
            // The target name was free before, so what stands there now is the unfinished copy.
            if (error && Exists(target))
                FileSystem::MoveToTrash(target.c_str());
            // The cut source goes only when its copy reads back the same, and
            // then to the trash rather than for good.
            if (!error && cut) {
                if (!SameTree(source, target)) {
                    problem(name, "was copied, but the copy differs; the original is kept.");
                    // Neither counted nor given the focus. The problem noted also keeps the
                    // clipboard from being emptied below.
                    continue;
                }
                if (!FileSystem::MoveToTrash(source.c_str()))
                    problem(name, "was copied, but the original could not be moved to the trash.");
            }
        }
        if (error) {
            problem(name, std::string("could not be pasted: ") + std::strerror(error) + ".");
            continue;
        }
        ++pasted;
        last = free;
    }
    // Emptied only if everything went well. After a problem the cut files stay on the clipboard,
    // so that the paste can be tried again.
    if (cut && pasted > 0 && problems.empty() && OpenClipboard(GetSafeHwnd())) {
        // The files are moved: a second paste finds nothing to move.
        EmptyClipboard();
        CloseClipboard();
    }
    // The new entries have to be read before FindItem can give the focus to the last one pasted.
    Refresh();
    if (const int index = last.empty() ? -1 : FindItem(last); index >= 0)
        SetFocusedItem(index);
    // Ended before the message box, which would otherwise wait for the user under a wait cursor.
    progress.End();
    if (!problems.empty())
        ::MessageBox(GetSafeHwnd(), problems.c_str(), "Paste", MB_OK | MB_ICONSTOP);
    return pasted;
}

// ---- Context menus -----------------------------------------------------------------

HMENU CQBXShellList::MakeItemMenu()
{
    HMENU menu = ::CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, kMenuOpen, "&Open");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kMenuCut, "Cu&t");
    AppendMenuA(menu, MF_STRING, kMenuCopy, "&Copy");
    return menu;
}

HMENU CQBXShellList::MakeFolderMenu()
{
    // The caller owns the menu; OnContextMenu destroys it after use.
    HMENU menu = ::CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, kMenuPaste, "&Paste");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kMenuRefresh, "Re&fresh");
    return menu;
}

void CQBXShellList::RunItemCommand(UINT command)
{
    switch (command) {
    case kMenuOpen: OpenItem(m_nFocused); break;
    case kMenuCut: CopyFocused(true); break;
    case kMenuCopy: CopyFocused(false); break;
    // A menu closed without a choice gives 0 and ends here.
    default: break;
    }
}

bool CQBXShellList::RunFolderCommand(UINT command)
{
    switch (command) {
    // True even if no file was pasted; the result decides whether OnContextMenu tells the parent.
    case kMenuPaste: Paste(); return true;
    case kMenuRefresh: return Refresh();
    default: return false;
    }
}

void CQBXShellList::OnContextMenu(CWnd*, CPoint screenPoint)
{
    // TrackPopupMenu handles messages while the menu is open, so a second request could arrive in
    // the meantime.
    if (m_bMenuShown)
        return;
    // The point (-1, -1) is how Windows reports a menu asked for by the keyboard; it then belongs
    // to the focused entry.
    const bool keyboard = screenPoint.x == -1 && screenPoint.y == -1;
    int index = -1;
    if (!keyboard) {
        POINT client = screenPoint;
        ScreenToClient(&client);
        index = HitTest(client);
    }
    const bool forItem = keyboard || index >= 0;
    if (forItem) {
        // A right click makes the entry the only one selected, so cut and copy from the menu act
        // on that entry alone.
        if (index >= 0)
            SetFocusedItem(index);
        if (m_nFocused < 0)
            return;
        if (keyboard) {
            // The middle of the focused row: focus 5, first row 3 and rows of 20 give y = 40 + 10
            // = 50.
            POINT at{2 * kIndent, (m_nFocused - m_nTop) * GetRowHeight() + GetRowHeight() / 2};
            ClientToScreen(&at);
            screenPoint = at;
        }
    } else if (!m_bHasFolder) {
        return;
    }
    HMENU menu = forItem ? MakeItemMenu() : MakeFolderMenu();
    m_bMenuShown = true;
    // TPM_RETURNCMD makes the call return the chosen command instead of posting it, so the menu
    // can be destroyed before the command runs.
    const UINT command = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screenPoint.x,
                                                            screenPoint.y, 0, GetSafeHwnd(), nullptr));
    m_bMenuShown = false;
    DestroyMenu(menu);
    // Commands on an entry are not reported here; opening a folder sends its own message from
    // OpenItem.
    if (forItem)
        RunItemCommand(command);
    else if (RunFolderCommand(command) && GetParent())
        GetParent()->SendMessage(BCGPM_ON_AFTER_SHELL_COMMAND, command);
}
