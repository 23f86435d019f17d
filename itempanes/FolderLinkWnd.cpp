/*
 * Shows a folder's entries in a list and turns keys and list notifications into moves between
 * items of the host. Going down takes two steps: a key or a folder change posts the path to this
 * window, and the handler of that message expands the item, looks up the child for the path and
 * selects it. Going up selects the parent item. s_bFocusList carries the wish for the focus over
 * to the window created next, and m_nLoading marks the time in which the window itself is filling
 * the list.
 */
#include "itempanes/FolderLinkWnd.h"

#include "corestore/events/QBEvent.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "foundation/QBXException.h"
#include "itempanes/ItemPaneMessages.h"
#include "plaintools/FileSystem.h"
#include "platform/fsutil/filetree.h"
#include "platform/ui/frame.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | 0x0001;   // a report list
constexpr char kSource[] = "FolderLinkWnd";

}  // namespace

// Shared by the class because the window that sets it is not the one that uses it: OnFolderDown
// and OnUp set it before selecting an item, and the next OnCreate that gets a list takes the focus
// and clears it.
bool CFolderLinkWnd::s_bFocusList = false;

CFolderLinkWnd::CFolderLinkWnd()
{
    MapCommand(ID_FOLDER_UP, [this] { OnUp(); });
    MapUpdate(ID_FOLDER_UP, [this](CCmdUI* ui) { ui->Enable(CanGoUp()); });
    MapCommand(ID_DELETE_TO_TRASH, [this] { OnDelete(false); });
    MapCommand(ID_DELETE_FOR_GOOD, [this] { OnDelete(true); });
    auto chosen = [this](CCmdUI* ui) { ui->Enable(!m_List.GetSelectedItems().empty()); };
    MapUpdate(ID_DELETE_TO_TRASH, chosen);
    MapUpdate(ID_DELETE_FOR_GOOD, chosen);
}

CFolderLinkNode* CFolderLinkWnd::GetFolderLink() const
{
    return dynamic_cast<CFolderLinkNode*>(GetNode());
}

CFolderLinkNode& CFolderLinkWnd::RequireFolderLink() const
{
    CFolderLinkNode* link = GetFolderLink();
    if (!link)
        CQBXException::RaiseError("pNode != NULL", kSource, __FILE__, __LINE__);
    return *link;
}

// --- Creation and layout -------------------------------------------------------------

int CFolderLinkWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CElementWnd::OnCreate(create) == -1)
        return -1;
    // Raised before the list exists, so that a folder change reported while it is made and filled
    // is dropped by OnChangeCurrentFolder. LoadContent counts once more inside; a counter, unlike
    // a flag, is still above zero when that inner call is done.
    ++m_nLoading;
    if (m_List.Create(kListStyle, RECT{0, 0, 0, 0}, this, IDC_FOLDER_LIST)) {
        m_List.SetFrame(GetQBXFrame());
        try {
            LoadContent();
        } catch (...) {
            --m_nLoading;
            throw;
        }
        if (s_bFocusList) {
            m_List.SetFocus();
            s_bFocusList = false;
        }
    }
    // The list was created with an empty rectangle; the posted message lays it out once creation
    // is over.
    PostMessage(WM_QB_POST_RESIZE);
    --m_nLoading;
    return 0;
}

void CFolderLinkWnd::LayoutList()
{
    if (!m_List.GetSafeHwnd())
        return;
    RECT client;
    GetClientRect(&client);
    const int top = IsMaximized() ? 0 : kCaptionHeight;
    // The bottom is kept from rising above the top: with a client height of 10 and a caption of,
    // say, 20 the list runs from 20 to 20, empty but not upside down.
    m_List.MoveWindow(RECT{0, top, client.right, std::max<LONG>(top, client.bottom)}, TRUE);
}

// The list is laid out below the caption whatever changed the size, so that
// its last rows are never under the window's edge.
void CFolderLinkWnd::OnSize(UINT type, int cx, int cy)
{
    CElementWnd::OnSize(type, cx, cy);
    LayoutList();
}

void CFolderLinkWnd::OnSetFocus(CWnd* oldFocus)
{
    CElementWnd::OnSetFocus(oldFocus);
    if (m_List.GetSafeHwnd())
        m_List.SetFocus();
}

// --- Edit mode and content --------------------------------------------------------------

bool CFolderLinkWnd::EnterEditMode(DWORD)
{
    // OnSetFocus hands the focus on, so this ends up in the list.
    SetFocus();
    return true;
}

bool CFolderLinkWnd::ExitEditMode()
{
    return true;
}

// Writes nothing: under the element's lock it checks that the item is a folder link and raises an
// exception if not. Without an element the lock stays empty.
void CFolderLinkWnd::SaveContent()
{
    CElement* element = GetElement();
    std::unique_lock<std::recursive_mutex> lock;
    if (element)
        lock = std::unique_lock<std::recursive_mutex>(element->GetMutex());
    RequireFolderLink();
}

void CFolderLinkWnd::LoadContent()
{
    ++m_nLoading;
    try {
        const std::string path = RequireFolderLink().GetFilePath();
        m_List.DisplayFolder(path);
    } catch (...) {
        // The count goes down on the error path too; left standing, it would make
        // OnChangeCurrentFolder ignore the user's moves from then on.
        --m_nLoading;
        throw;
    }
    --m_nLoading;
}

void CFolderLinkWnd::OnEventEnd(const CQBEvent* event)
{
    CElementWnd::OnEventEnd(event);
    if (!event || event->GetType() != CQBEvent::ET_FILE_MANAGER_REFRESHED || !GetNode() || !m_List.GetSafeHwnd())
        return;
    const CQBXID id = event->ExtractEventNodeID();
    // The event may name this item or one above it, so the walk goes up through the parents until
    // an id matches. Without a match the list stays as it is.
    for (const CNode* node = GetNode(); node; node = node->GetParent()) {
        if (node->GetID() == id) {
            m_List.Refresh();
            return;
        }
    }
}

// --- Messages ------------------------------------------------------------------------------

BOOL CFolderLinkWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // Only while the list has the focus: otherwise copy and paste stay the
    // Selector's and the item's.
    if (m_List.GetSafeHwnd() && GetFocus() == &m_List && m_List.OnCmdMsg(id, code, extra, info))
        return TRUE;
    return CElementWnd::OnCmdMsg(id, code, extra, info);
}

LRESULT CFolderLinkWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return TRUE;
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == IDC_FOLDER_LIST && header->code == LVN_KEYDOWN)
            return OnListKey(*reinterpret_cast<const NMLVKEYDOWN*>(lParam)) ? 1 : 0;
        return 0;
    }
    // An id of 0 is ruled out first, so that a message number that was not set cannot match
    // message 0.
    if (message != 0 && message == WM_QB_POST_RESIZE) {
        LayoutList();
        return 0;
    }
    if (message != 0 && message == BCGPM_CHANGE_CURRENT_FOLDER) {
        OnChangeCurrentFolder();
        return 0;
    }
    if (message != 0 && message == WM_QB_FOLDERLINK_DOWN) {
        OnFolderDown(reinterpret_cast<char*>(lParam));
        return 0;
    }
    return CElementWnd::WindowProc(message, wParam, lParam);
}

// The path travels as a heap copy, because the caller's string may be gone when the posted message
// arrives. Ownership goes with the message: OnFolderDown frees the copy, or this method does when
// posting fails.
void CFolderLinkWnd::PostFolderDown(const std::string& path)
{
    char* copy = ::strdup(path.c_str());
    if (copy && !PostMessage(WM_QB_FOLDERLINK_DOWN, 0, reinterpret_cast<LPARAM>(copy)))
        std::free(copy);
}

bool CFolderLinkWnd::OnListKey(const NMLVKEYDOWN& key)
{
    switch (key.wVKey) {
    case VK_BACK: PostMessage(WM_COMMAND, ID_FOLDER_UP); return true;
    case VK_DELETE:
        PostMessage(WM_COMMAND, (GetKeyState(VK_SHIFT) & 0x8000) ? ID_DELETE_FOR_GOOD : ID_DELETE_TO_TRASH);
        return true;
    // Enter on a file returns false and is left to the list. A folder is posted, so the selection
    // does not change in the middle of the list's own notification.
    case VK_RETURN: {
        const CQBXShellList::Entry* entry = m_List.GetEntry(m_List.GetFocusedItem());
        if (!entry || !(entry->attributes & FILE_ATTRIBUTE_DIRECTORY))
            return false;
        PostFolderDown(entry->path);
        return true;
    }
    case VK_ESCAPE: OnEscape(); return true;
    default: return false;
    }
}

void CFolderLinkWnd::OnChangeCurrentFolder()
{
    CFolderLinkNode* link = GetFolderLink();
    // A folder change during loading comes from the window's own DisplayFolder, not from the user.
    if (m_nLoading > 0 || !link)
        return;
    std::string folder;
    if (m_List.GetCurrentFolder(folder) && folder != link->GetFilePath())
        PostFolderDown(folder);
}

void CFolderLinkWnd::OnFolderDown(char* path)
{
    const std::string folder = path ? path : "";
    // The posted copy is freed before the checks, so the early returns below leak nothing.
    std::free(path);
    CFolderLinkNode* link = GetFolderLink();
    CQBXFrame* frame = GetQBXFrame();
    if (!link || !frame || folder.empty())
        return;
    if (!link->OnExpand(frame->GetCurrentContext(), nullptr))
        return;
    if (CElement* child = link->IsCached(folder)) {
        // Set before SelectNode, because the new window may be created inside that call. If the
        // selection fails it is cleared again, or some later folder window would take the focus
        // unasked.
        s_bFocusList = true;
        if (!frame->SelectNode(child->GetID()))
            s_bFocusList = false;
    }
}

bool CFolderLinkWnd::CanGoUp() const
{
    const CFolderLinkNode* link = GetFolderLink();
    return link && link->GetNodeType() != NT_FILE_MANAGER && link->GetParent() && GetQBXFrame();
}

void CFolderLinkWnd::OnUp()
{
    if (!CanGoUp())
        return;
    s_bFocusList = true;
    if (!GetQBXFrame()->SelectNode(GetNode()->GetParent()->GetID()))
        s_bFocusList = false;
}

void CFolderLinkWnd::OnDelete(bool forGood)
{
    struct Doomed {
        std::string name;
        std::string path;
    };
    // Names and paths are copied before the question: a message box lets other messages run, and a
    // refresh in that time may replace the list's entries.
    std::vector<Doomed> doomed;
    for (int index : m_List.GetSelectedItems())
        if (const CQBXShellList::Entry* entry = m_List.GetEntry(index))
            doomed.push_back({entry->name, entry->path});
    if (doomed.empty())
        return;
    // One question for all of them, as a file manager asks.
    const std::string what = doomed.size() == 1 ? "\"" + doomed.front().name + "\""
                                                : "these " + std::to_string(doomed.size()) + " entries";
    HWND owner = GetSafeHwnd();
    if (forGood) {
        const std::string question = "Delete " + what + " for good? " +
                                     (doomed.size() == 1 ? "It cannot" : "They cannot") + " be brought back.";
        if (MessageBox(owner, question.c_str(), "Delete", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return;
    } else {
        const std::string question = "Move " + what + " to the trash?";
        if (MessageBox(owner, question.c_str(), "Delete", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    std::vector<std::string> failed;
    // A failure does not stop the remaining entries; the names are gathered and shown in one
    // message after the list has been read again.
    for (const Doomed& entry : doomed) {
        bool done = false;
        if (forGood) {
            // A link goes itself; what it points at stays.
            done = fsutil::RemoveTree(entry.path) == 0;
        } else {
            done = FileSystem::MoveToTrash(entry.path.c_str()) != 0;
        }
        if (!done)
            failed.push_back(entry.name);
    }
    m_List.Refresh();
    if (failed.empty())
        return;
    std::string text;
    for (const std::string& name : failed)
        text += "\"" + name + "\" could not be " + (forGood ? "deleted.\n" : "moved to the trash.\n");
    text.pop_back();
    MessageBox(owner, text.c_str(), "Delete", MB_OK | MB_ICONSTOP);
}
