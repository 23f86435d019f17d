// The context menu put together from the host's menus and pruned for the
// row's item, and the small commands on the current row with their states.
#include "selector/SelectorWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/Message.h"
#include "corestore/managers/ViewDataManager.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "plaintools/FileSystem.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "selector/SelectorColors.h"
#include "selector/SelectorItem.h"
#include "selector/SelectorMenuMerge_p.h"
#include "widgetkit/ColorMenuButton.h"

#include <algorithm>
#include <initializer_list>

namespace {

// A null menu is accepted because LoadHostMenu yields one for ID 0, so the pruning below needs no
// test of its own. DeleteMenu with MF_BYCOMMAND looks into submenus as well and simply fails for a
// command that is not there, so a list may name commands the menu lacks.
void Remove(HMENU menu, std::initializer_list<UINT> commands)
{
    if (!menu)
        return;
    for (UINT command : commands)
        DeleteMenu(menu, command, MF_BYCOMMAND);
}

bool Has(HMENU menu, UINT command)
{
    // GetMenuState answers -1 for an unknown command, and since its result is unsigned, the
    // comparison needs the cast.
    return menu && GetMenuState(menu, command, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

void Rename(HMENU menu, UINT command, const std::string& text)
{
    // The command is passed twice: first to find the entry, then as its new ID, so that it still
    // sends the same command under the changed text.
    if (Has(menu, command))
        ModifyMenuA(menu, command, MF_BYCOMMAND | MF_STRING, command, text.c_str());
}

bool NoteEmbedsFile(CElement& elem)
{
    auto* pNote = dynamic_cast<CNoteNode*>(&elem);
    if (!pNote)
        return false;
    // One attachment of the file class is enough; notes whose attachments are all of other classes
    // count as having none.
    for (CTXAttachments::Itr it(&pNote->GetAttachments()); it.IsValid(); it.Next())
        if (dynamic_cast<CTXFileAttachment*>(*it))
            return true;
    return false;
}

// The row's item or one above it is the source of its read-only state.
bool ParentHasReadOnlySource(const CSelectorItem& row)
{
    const auto* pElem = dynamic_cast<const CElement*>(row.GetNode());
    return pElem && pElem->GetReadOnly() != nullptr;
}

std::string RevertText(const std::string& path)
{
    // The ampersand marks the access key, and only the file name is shown: for C:\Data\Plan.qbx
    // the entry reads Revert "Plan.qbx"...
    return "Re&vert \"" + FileSystem::ExtractFile(path) + "\"...";
}

}  // namespace

// A copy of the host's menu, which the caller destroys.
HMENU CSelectorWnd::LoadHostMenu(UINT id) const
{
    if (!m_pFrame || id == 0)
        return nullptr;
    HMENU kept = m_pFrame->GetMenuForResource(id);
    QBX_ASSERT(kept != nullptr);
    if (!kept)
        return nullptr;
    CMenu source, copy;
    // The source handle still belongs to the frame, and CreatePopupMenu deletes entries for one
    // particular row. Working on a copy keeps those deletions out of the next menu. Detach at the
    // end releases the frame's handle, which the wrapper would otherwise destroy with itself, and
    // hands the copy to the caller.
    source.Attach(kept);
    copy.CreatePopupMenu();
    selectormenus::Merge(copy, source, true);
    source.Detach();
    return copy.Detach();
}

// Builds the menu for m_nMenuRow and m_nMenuColumn, which must be set beforehand. Up to two kind
// menus, a and b, and the base menu are loaded, each is pruned on its own, and the kind menus are
// then merged into the base. On success the passed menu owns the result and the caller destroys
// it. The early FALSE returns all come before the first load, so they leave no handle behind and
// the passed menu as it was.
BOOL CSelectorWnd::CreatePopupMenu(CMenu& menu)
{
    QBX_ASSERT(m_pFrame != nullptr);
    if (!m_pFrame)
        return FALSE;
    QBX_ASSERT(IsValidIndex(m_nMenuRow));
    CSelectorItem* pRow = GetItem(m_nMenuRow);
    if (!pRow)
        return FALSE;
    auto* pElem = dynamic_cast<CElement*>(pRow->GetNode());
    if (!pElem)
        return FALSE;
    const NODETYPE type = pRow->GetNodeType();
    const CFileNode* pFileItem = pElem->IsFile();
    // Zero means the kind has no such menu. A note gets 627 as a and 628 as b, a database 634 and
    // 635, an image only 42964 as a. The file test sits in the default branch, so a file item gets
    // 605 only when its type is not listed by a case.
    UINT first = 0, second = 0;
    switch (static_cast<int>(type)) {
    case NT_NOTE: first = 627; second = 628; break;
    case NT_GROUP_DELIVERY: second = 629; break;
    case NT_EMAIL: case NT_EMAIL_10: case NT_EMAIL_11: first = 624; second = 625; break;
    case NT_CALENDAR: second = 42952; break;
    case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 24: first = 686; break;
    case NT_DB_RECORD: first = 634; break;
    case NT_DATABASE: first = 634; second = 635; break;
    case NT_FORM: first = 626; break;
    case NT_WEB_PAGE: first = 621; break;
    case NT_IMAGE: case NT_ATTACHMENT: first = 42964; break;
    case NT_FILE_LINK: first = 630; break;
    default:
        if (pFileItem)
            second = 605;
        break;
    }
    HMENU a = LoadHostMenu(first);
    HMENU b = LoadHostMenu(second);
    HMENU base = LoadHostMenu(620);
    // An empty popup stands in for a missing base menu, so the kind menus still have something to
    // be merged into.
    if (!base)
        base = ::CreatePopupMenu();
    if (menu.m_hMenu)
        menu.DestroyMenu();
    // From here the caller's object owns the handle, while base remains a plain alias that the
    // pruning below works through. Any menu the object held before was destroyed first, as
    // attaching over it would lose its handle.
    menu.Attach(base);

    const bool bInsideFileManager = pElem->IsInsideFileManager();
    const bool bInBin = pElem->IsInRecycleBin();
    const bool bReadOnlyRow = pRow->IsReadOnly();
    const bool bDivider = type == NT_DIVIDER;
    const CSelectorItem* pParentRow = pRow->GetParent();

    // The kind menus.
    if (type == NT_NOTE) {
        if (!NoteEmbedsFile(*pElem))
            Remove(a, {40356});
        // These two commands of the second menu need a parent row that is not mail: a note at the
        // top level or directly under a message loses them.
        if (!pParentRow || SelectorIsEMailKind(pParentRow->GetNodeType()))
            Remove(b, {40137, 40084});
    } else if (SelectorIsEMailKind(type)) {
        const auto* pMessage = dynamic_cast<const CMessage*>(pElem);
        // A message being sent loses the long list but is the only one that keeps 40354. In the
        // other branch a failed cast leaves pMessage null, which is treated as neither sent nor
        // incoming, so 40131 and 43068 go while 40130 stays.
        if (pMessage && pMessage->IsSending()) {
            Remove(a, {40131, 43068, 40133, 40130, 40132, 40128, 40129, 40123, 41731, 40121, 42782, 40122, 40004});
            Remove(b, {40137, 40084});
        } else {
            Remove(a, {40354});
            if (!pMessage || !pMessage->IsWasSent())
                Remove(a, {40131, 43068});
            if (GetBoolOption("Email", "MoveToSentItems"))
                Remove(a, {40133});
            if (pMessage && pMessage->IsIncoming())
                Remove(a, {40130});
            if (pElem->IsWasRead())
                Rename(a, 40127, "Mar&k as Unread");
        }
        Remove(a, {40325, 40356});
        // The command stays only for incoming mail whose EML file is still on disk; a stored path
        // alone is not enough, because the file may have been deleted since.
        const bool bEml = pMessage && pMessage->IsIncoming() && !pMessage->GetEMLFilePath().empty() &&
                          FileSystem::FileExists(pMessage->GetEMLFilePath().c_str());
        if (!bEml)
            Remove(b, {43207});
    } else if (type == NT_DATABASE) {
        Remove(b, {40474});
        const auto* pForm = dynamic_cast<const CFormBase*>(pElem);
        // Grid mode decides which side remains: with it on, 40475 and 40371 stay and 40081 goes;
        // with it off, or when the item is no form, it is the other way round.
        if (pForm && pForm->GetGridMode())
            Remove(b, {40081});
        else
            Remove(b, {40475, 40371});
    } else if (type == NT_WEB_PAGE) {
        Remove(a, {40046});
    } else if (type == NT_ATTACHMENT) {
        const auto* pAttachment = dynamic_cast<const CAttachmentNode*>(pElem);
        if (pAttachment && pAttachment->CanViewAsImage()) {
            // Three outcomes: an attachment now viewed as an image keeps both 40460 and 40461, one
            // that merely could be keeps 40460 alone, and one that cannot be shown as an image
            // loses both.
            if (!m_pQBX->GetViewDataManager().GetAttachmentViewDataManager().IsViewAsImage(pElem->GetID()))
                Remove(a, {40461});
        } else {
            Remove(a, {40460, 40461});
        }
        Remove(a, {40462, 40463, 40464});
    } else if (type == NT_FILE_LINK) {
        if (!FileSystem::FileExists(pElem->GetFilePath().c_str()))
            Remove(a, {40459});
    } else if (pFileItem) {
        if (bInsideFileManager) {
            Remove(b, {57602, 40167, 40166, 57604, 40168, 40145, 40151, 40150});
        } else {
            // An open file keeps its revert entry, now naming the file; a closed one has nothing
            // to revert and loses it along with 57602 and 57604. The open root file without a
            // parent loses 57602 too.
            if (pFileItem->IsOpen()) {
                Rename(b, 40167, RevertText(pFileItem->GetFilePath()));
                if (pFileItem->IsRootNode() && pFileItem->GetParent() == nullptr)
                    Remove(b, {57602});
            } else {
                Remove(b, {57602, 40167, 57604});
            }
            // The four commands here depend on the parent, not on whether the file is open. A file
            // without a parent loses all of them, local mail under a parent only 40145.
            if (pFileItem->GetParent() == nullptr) {
                Remove(b, {40168, 40151, 40150, 40145});
            } else if (pFileItem->IsLocalMail()) {
                Remove(b, {40145});
            }
        }
    }

    // The base menu.
    if (!pElem->IsSelfOrDescendantOfRecycleBin())
        Remove(base, {40106});
    bool bKeepGrid = false;
    // Grid commands apply when the parent row is a grid that may be changed and a column is known.
    // If any condition fails, bKeepGrid stays false and the whole group, 40058 to 40065, is
    // removed further down.
    if (pParentRow && pParentRow->IsSelectorGrid(false) && !ParentHasReadOnlySource(*pParentRow) && !bInsideFileManager &&
        m_nMenuColumn >= 0) {
        bKeepGrid = true;
        const auto* pParentElem = dynamic_cast<const CElement*>(pParentRow->GetNode());
        const int nColumns = pParentRow->GetNumberOfColumns();
        // With a grid header only 40065 of the group survives. Otherwise the column count and
        // position decide: in a grid of 3 columns, column 0 loses 40063, column 2 loses 40064
        // because 2 + 1 >= 3, and column 1 keeps both. A grid with fewer than 2 columns loses
        // 40062, 40063 and 40064, and from 100 columns on 40061 and 40058 go.
        if (pParentElem && pParentElem->HasGridHeader()) {
            Remove(base, {40058, 40059, 40060, 40061, 40062, 40063, 40064});
        } else {
            if (nColumns >= 100)
                Remove(base, {40061, 40058});
            if (nColumns < 2) {
                Remove(base, {40062, 40064, 40063});
            } else {
                if (m_nMenuColumn + 1 >= nColumns)
                    Remove(base, {40064});
                if (m_nMenuColumn <= 0)
                    Remove(base, {40063});
            }
        }
    }
    if (!bKeepGrid)
        Remove(base, {40058, 40059, 40060, 40061, 40062, 40063, 40064, 40065});
    const bool bTodoExcluded = bInsideFileManager || bReadOnlyRow || bInBin || bDivider;
    CMenu baseMenu;
    baseMenu.Attach(base);
    if (!bTodoExcluded && pElem->CanBeTodo()) {
        selectormenus::TodoLevels(baseMenu, 40411, 40405);
        if (!pElem->CanBeHotSpot())
            Remove(base, {40212});
    } else if (!bTodoExcluded) {
        Remove(base, {40411});
        if (!pElem->CanBeHotSpot())
            Remove(base, {40212});
    } else {
        Remove(base, {40411, 40054, 40002, 40212});
    }
    baseMenu.Detach();
    if (bInBin || bDivider)
        Remove(base, {42960});
    if (bDivider)
        Remove(base, {42959});
    if (bInsideFileManager)
        Remove(base, {57635, 40047});
    Remove(base, {40056, 40440, 40088, 40087, 40089, 40090, 40091, 40086, 42935});
    // For an external item that is not a file item the open state picks the entries: open keeps
    // 57602 and the renamed 40167, closed keeps 40166. Every other item loses all three here; a
    // file item gets its own set from the second kind menu instead.
    if (!bInsideFileManager && pElem->Extern_IsExternal() && !pFileItem) {
        if (pElem->Extern_IsOpen()) {
            const char* pPath = pElem->Extern_GetPath();
            // A null path is turned into empty text first, because a std::string must not be built
            // from a null pointer.
            Rename(base, 40167, RevertText(pPath ? pPath : ""));
            Remove(base, {40166});
        } else {
            Remove(base, {57602, 40167});
        }
    } else {
        Remove(base, {57602, 40167, 40166});
    }
    const bool bContainerKind =
        type == NT_TOPIC || type == NT_DELIVERY || type == NT_GROUP_DELIVERY || type == NT_EMAIL_FILTER;
    // Two ways to keep 40365: an expandable row of one of the four container kinds, or an open
    // file item, whether or not its row can be expanded.
    if (!((pRow->IsExpandable() && bContainerKind) || (pFileItem && pFileItem->IsOpen())))
        Remove(base, {40365});
    if (!(pRow->IsExpandable() && pElem->FindTodoLevel(0, true)))
        Remove(base, {40355});
    std::string target;
    int nTarget = 0;
    // Only the success of the call matters here; the target text and number are not used. The
    // assertion accepts a menu that lacks the command and fails just when an existing entry could
    // not be deleted.
    if (!m_pFrame->GetCommandTarget(target, nTarget)) {
        const bool bRemoved = !Has(base, 40489) || DeleteMenu(base, 40489, MF_BYCOMMAND);
        QBX_ASSERT(bRemoved);
    }

    // Merging has to wait until the pruning is done, because some IDs occur in more than one menu.
    // For an open file item 40167 is renamed in b but removed from base; after a merge, a removal
    // by command could no longer tell the two apart. The kind menus are copies made by
    // LoadHostMenu, so they are destroyed here once merged.
    CMenu first_, second_;
    if (a) {
        first_.Attach(a);
        selectormenus::Merge(menu, first_, false);
        first_.DestroyMenu();
    }
    if (b) {
        second_.Attach(b);
        selectormenus::Merge(menu, second_, true);
        second_.DestroyMenu();
    }
    return TRUE;
}

// Shows the menu at a point in the window's own coordinates, or for the current row when both are
// -1. False means that no menu was shown: there was no row, no frame, no menu, or the point lay
// too far right of the current column.
bool CSelectorWnd::OnContextMenu(int x, int y)
{
    ResetDelayedEdit();
    int nRow = -1;
    if (x == -1 && y == -1) {
        nRow = GetCurrentIndex();
        if (!IsValidIndex(nRow))
            return false;
        int left = 0, right = 0;
        GetItem(nRow)->GetColumnBoundaries(m_nCurrentColumn, left, right);
        // Column boundaries are counted from the start of the content, so the scroll position is
        // taken off to get a window position. The menu key thus opens the menu at the middle of
        // the current cell.
        x = (left + right) / 2 - GetHScrollPos();
        y = GetRowTop(nRow) + m_metrics.nRowHeight / 2;
    } else {
        nRow = RowFromPoint(y);
    }
    // CreatePopupMenu reads both members, so they are set before it is called. The column is the
    // current one, not one worked out from x.
    m_nMenuRow = nRow;
    m_nMenuColumn = m_nCurrentColumn;
    CSelectorItem* pRow = GetItem(nRow);
    if (!pRow || !m_pFrame)
        return false;
    int left = 0, right = 0;
    pRow->GetColumnBoundaries(m_nCurrentColumn, left, right);
    // A narrow column still offers at least 100 pixels to click on. With boundaries 200 and 240
    // the limit becomes 300, so a click at 290 in content coordinates opens the menu and one at
    // 301 does not.
    right = std::max(right, left + 100);
    if (x + GetHScrollPos() > right)
        return false;
    CMenu menu;
    if (!CreatePopupMenu(menu))
        return false;
    OnShowPopupMenu(menu);
    m_pView->ShowPopupMenu(menu, x, y);
    menu.DestroyMenu();
    return true;
}

BOOL CSelectorWnd::OnShowPopupMenu(HMENU menu)
{
    return CreateColorMenuButton(menu, kCmdCaptionColorPicker);
}

int CSelectorWnd::GetMenuRibbonFloatyCmds(std::vector<UINT>&)
{
    // Adds nothing to the list and reports a count of zero.
    return 0;
}

void CSelectorWnd::OnTextColor()
{
    const int i = GetCurrentIndex();
    if (!IsValidIndex(i))
        CQBXException::RaiseError("IsValidIndex(idxCurrent)", nullptr, "SelectorWnd", __LINE__);
    if (!dynamic_cast<CElement*>(GetItem(i)->GetNode()))
        CQBXException::RaiseError("pElement != NULL", nullptr, "SelectorWnd", __LINE__);
    COLORREF color = 0;
    // The checks above come first, so a missing current row raises an error even when no colour
    // can be had. Without a frame or a colour from the button the command ends quietly.
    if (!m_pFrame || !m_pFrame->GetColorButtonColor(kCmdTextColor, color))
        return;
    ApplyCaptionColor(color);
}

void CSelectorWnd::ApplyCaptionColor(COLORREF color)
{
    const int i = GetCurrentIndex();
    if (!IsValidIndex(i))
        CQBXException::RaiseError("IsValidIndex(idxCurrent)", nullptr, "SelectorWnd", __LINE__);
    auto* pElem = dynamic_cast<CElement*>(GetItem(i)->GetNode());
    if (!pElem)
        CQBXException::RaiseError("pElement != NULL", nullptr, "SelectorWnd", __LINE__);
    // The item stores an index, not the RGB value. 0xFFFFFFFF bypasses the matching and gives 16,
    // and so does a negative answer from the matcher; any other colour becomes its nearest
    // standard one. The row is updated only if the item reports that the colour was set.
    const int index = color == 0xFFFFFFFF ? 16 : selectorcolors::NearestStandardColor(color);
    if (pElem->SetCaptionColor(static_cast<OURCOLOR>(index < 0 ? 16 : index)))
        UpdateItem(i, true);
}

bool CSelectorWnd::CanTextColor() const
{
    // Tested before the row, so that asking for the command's state while events are locked gives
    // false instead of raising an error over a missing current row.
    if (m_lockExternalEvents != 0)
        return false;
    const int i = GetCurrentIndex();
    if (!IsValidIndex(i))
        CQBXException::RaiseError("IsValidIndex(idxCurrent)", nullptr, "SelectorWnd", __LINE__);
    const auto* pElem = dynamic_cast<const CElement*>(GetItem(i)->GetNode());
    if (!pElem)
        CQBXException::RaiseError("pElement != NULL", nullptr, "SelectorWnd", __LINE__);
    return !pElem->GetReadOnly() && pElem->CanChangeProperty(EP_CAPTION_COLOR);
}

void CSelectorWnd::OnExpandCollapseAll()
{
    const int i = GetCurrentIndex();
    const CSelectorItem* pRow = GetItem(i);
    if (!pRow)
        return;
    if (!pRow->IsExpandable()) {
        Beep();
        return;
    }
    // The row's own state decides for everything below it: an expanded row collapses all, a
    // collapsed one expands all, however its descendants stand now.
    SetAllExpanded(i, !pRow->IsExpanded());
}

bool CSelectorWnd::CanExpandCollapseAll() const
{
    const CSelectorItem* pRow = GetCurrentItem();
    return pRow && pRow->IsExpandable();
}

// Checks the caption in the row's editor and then, for topics and the document kinds, moves on to
// the element view. True means the command ended with the caption; false means there was no
// element or that the check is to go on in the item's window.
bool CSelectorWnd::OnSpellcheck()
{
    QBX_ASSERT(!InEditMode());
    const auto* pElem = dynamic_cast<const CElement*>(GetCurrentNode());
    if (!pElem)
        return false;
    QBX_ASSERT(m_pQBX);
    QBX_ASSERT(m_pQBX && m_pQBX->GetOptions());
    const NODETYPE type = pElem->GetNodeType();
    const bool bDocument = type == NT_NOTE || type == NT_EMAIL || type == NT_EMAIL_11;
    // Kinds other than topics and documents have no option, so their caption is checked in any
    // case. A note with its caption option off skips the editor and goes straight to the element
    // view.
    bool bCheck = true;
    if (type == NT_TOPIC)
        bCheck = GetBoolOption("Spelling", "SpellingCheckTopicCaptions");
    else if (bDocument)
        bCheck = GetBoolOption("Spelling", "SpellingCheckDocCaptions");
    if (bCheck) {
        const bool bOpened = EnterEditMode();
        QBX_ASSERT(bOpened && m_pEdit);
        if (bOpened && m_pEdit)
            m_pEdit->SpellCheck(false);
    }
    if (type != NT_TOPIC && !bDocument)
        return true;
    // The item's own window checks its text next.
    if (InEditMode())
        ExitEditMode(false);
    if (m_pDoc)
        m_pDoc->GoToElementView();
    return false;
}

bool CSelectorWnd::CanSpellcheck() const
{
    QBX_ASSERT(m_pQBX);
    return m_lockExternalEvents == 0 && m_pQBX && !m_pQBX->IsReadOnlyMode();
}

void CSelectorWnd::OnSwitchSelectorWorkspace()
{
    if (m_pDoc)
        m_pDoc->GoToElementView();
}
