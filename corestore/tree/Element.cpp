/*
 * Implements what the items of the tree share: caption, flags, to-do level, grid header, view data
 * and a summary of the subtree. Parts report their changes to OnContentChanged, which marks the
 * item dirty, stamps its times and raises a property event; the flag setters open such an event
 * themselves. Changes of locks, mail state and to-do level then climb the parents, whose counts
 * and levels are adjusted. A drop enters at AcceptNode, which picks the place, and AcceptNodeFrom
 * carries it out. An item that goes to another file is loaded with its subtree before it leaves.
 */
#include "corestore/tree/Element.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/events/EventScope_p.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/tree/GridHeader.h"
#include "corestore/tree/ModelCounters_p.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/Raise_p.h"
#include "platform/fsutil/filesystem.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/date.h"
#include "plaintools/EMailUtils.h"
#include "plaintools/NumberUtils.h"
#include "platform/wintypes/timestamps.h"
#include "plaintools/WinDateTime.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <utility>

namespace {
// The data file an item leaving its parent leaves: the parent's.
std::shared_ptr<CSaveLoad> FileLeft(const CNode* pSrc)
{
    // Call it while the item still hangs in its old parent, for the way to the document and the
    // file leads through that parent. The shared pointer keeps the old file object alive until its
    // streams can be deleted after the move.
    const CNode* pParent = pSrc ? pSrc->GetParent() : nullptr;
    CQBX* pQBX = pParent ? pParent->GetQBX() : nullptr;
    return pQBX ? pQBX->GetSaveLoadManager().GetSaveLoad(pParent, false) : nullptr;
}

constexpr char kSource[] = "Element";

// Folds byte by byte. The cast is needed because std::tolower is undefined for negative values,
// which a plain char above 127 may be.
std::string ToLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The ten user-visible flags in the order their properties are listed.
struct FlagProperty {
    unsigned long flag;
    ELEM_PROPERTY property;
};
// EF_NOT_READ is paired with EP_READ, so flag and property have opposite senses. AddElementFlags
// and SetElementFlags walk this table to name what changed; a flag missing here, EF_NEW_MAIL for
// one, is left out of their property lists.
constexpr FlagProperty kListedFlags[] = {
    {CElement::EF_HOT_SPOT, EP_HOT_SPOT},
    {CElement::EF_CHECK_MARK, EP_CHECK_MARK},
    {CElement::EF_CHECKED, EP_CHECKED},
    {CElement::EF_SEARCH_BARRIER, EP_SEARCH_BARRIER},
    {CElement::EF_READ_ONLY, EP_READ_ONLY},
    {CElement::EF_RETAIN_EDIT_STATE, EP_RETAIN_EDIT_STATE},
    {CElement::EF_LOCKED_FOR_DELETE, EP_LOCKED_FOR_DELETE},
    {CElement::EF_NOT_READ, EP_READ},
    {CElement::EF_ENCRYPTED, EP_ENCRYPTED},
    {CElement::EF_HAS_ATTACHMENTS, EP_HAS_ATTACHMENTS},
};

std::unique_ptr<CQBEvNode> PropertyPayload(CNode* pNode, ELEM_PROPERTY property)
{
    auto pObj = std::make_unique<CQBEvNode>(pNode);
    pObj->GetPropertyList().push_back(property);
    return pObj;
}

}  // namespace

// --- Construction --------------------------------------------------------------

CElement::CElement()
{
    Initialize();
}

CElement::CElement(const CQBXID& id) : CNode(id)
{
    Initialize();
}

// Initialize must run before Copy: it drops the grid header and would throw away a copied one.
// Copy takes over no times, so the new item carries the moment of its making.
CElement::CElement(const CElement& other) : CNode(other)
{
    Initialize();
    Copy(other);
}

CElement::~CElement() = default;

// Items share 64 locks picked by address, which saves a mutex per item. Two items may get the same
// lock, so it is recursive: a thread that holds one can take the other. The division drops address
// bits that are always zero; with an alignment of 8, address % 64 alone would reach only 8 of the
// 64 locks.
std::recursive_mutex& CElement::GetMutex() const
{
    static std::recursive_mutex s_Locks[64];
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    return s_Locks[(address / alignof(CElement)) % std::size(s_Locks)];
}

// Made at the first call, with this item as owner so that its changes arrive at OnContentChanged.
// For reading, the const overload does without the allocation.
CGeneralViewData& CElement::GetViewData()
{
    if (!m_pViewData) {
        m_pViewData = std::make_unique<CGeneralViewData>();
        m_pViewData->SetOwner(this);
    }
    return *m_pViewData;
}

// An item without view data answers with one default object that all such items share, so the
// result cannot be told from view data that was set to the defaults.
const CGeneralViewData& CElement::GetViewData() const
{
    static const CGeneralViewData s_Default;
    return m_pViewData ? *m_pViewData : s_Default;
}

namespace {
thread_local const COleDateTime* t_pStamp = nullptr;

// The scope's moment while one stands: the clock read in local time was 4%
// of a search of 10,000 notes, their read marking each changed twice.
COleDateTime StampNow()
{
    return t_pStamp ? *t_pStamp : COleDateTime::GetCurrentTime();
}
}  // namespace

// Reads the clock once and lends that moment to StampNow on this thread. A nested scope reads the
// clock anew and remembers the outer one. The thread holds a bare pointer into the scope, so
// scopes must end on their own thread, in reverse order of their start.
CElement::CStampScope::CStampScope() : m_Now(COleDateTime::GetCurrentTime()), m_pOuter(t_pStamp)
{
    t_pStamp = &m_Now;
}

CElement::CStampScope::~CStampScope()
{
    t_pStamp = m_pOuter;
}

void CElement::Initialize()
{
    m_CaptionInfo.SetOwner(this);
    m_ElementFlags.SetOwner(this);
    m_nTodoLevel = 0;
    m_nSubtreeTodoLevel = 0;
    m_nChildrenDelLock = m_nChildrenOutboundMail = m_nChildrenNewMail = m_nChildrenUnreadMail = 0;
    // A new item has nothing stored to fetch, so it counts as loaded, and it is dirty because it
    // has yet to be saved.
    m_bFullyLoaded = true;
    m_bDirty = true;
    m_bCorruptedOnLoad = false;
    m_nBackgroundIndex = OC_DEFAULT;
    m_nPrintEnvironment = 0;
    m_pGridHeader.reset();
    // One reading serves all three times, so they are equal on a new item.
    const COleDateTime now = StampNow();
    SetCreationTime(now);
    SetModificationTime(now);
    SetAccessTime(now);
}

// The subtree level and the counts of descendants are not taken over, since they describe the
// source's children. The assignments leave the owners of this item's parts as they are.
void CElement::Copy(const CElement& other)
{
    m_nBackgroundIndex = other.m_nBackgroundIndex;
    m_ElementFlags = other.m_ElementFlags;
    m_nTodoLevel = other.m_nTodoLevel;
    m_nPrintEnvironment = other.m_nPrintEnvironment;
    m_CaptionInfo = other.m_CaptionInfo;
    if (other.m_pGridHeader) {
        // CContent's copy constructor takes the owner along, so SetOwner has to follow, or changes
        // of this header would be reported to the source item.
        m_pGridHeader = std::make_unique<CGridHeader>(*other.m_pGridHeader);
        m_pGridHeader->SetOwner(this);
    } else {
        m_pGridHeader.reset();
    }
    if (other.m_pViewData)
        GetViewData() = *other.m_pViewData;
    else if (m_pViewData)
        m_pViewData->SetDefault();
}

bool CElement::CanCopyNodeData(const CNode& source)
{
    return CNode::CanCopyNodeData(source) && dynamic_cast<const CElement*>(&source) != nullptr;
}

// Unlike Copy it loads the source first, since an unloaded source may lack its grid header, and it
// leaves the view data alone.
bool CElement::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    auto* pSource = dynamic_cast<const CElement*>(&source);
    if (!CanCopyNodeData(source) || !pSource)
        return false;
    bool bOk = CNode::CopyNodeData(source, pOptions);
    corestore::RaiseUnless(bOk, "bOk", kSource);
    pSource->MakeSureLoaded_Const();
    // The values that follow replace whatever was stored, so the item counts as loaded before
    // SetGridHeader asks for loading.
    m_bFullyLoaded = true;
    m_bDirty = true;
    m_nBackgroundIndex = pSource->m_nBackgroundIndex;
    m_nPrintEnvironment = pSource->m_nPrintEnvironment;
    m_CaptionInfo = pSource->m_CaptionInfo;
    m_ElementFlags = pSource->m_ElementFlags;
    SetGridHeader(pSource->m_pGridHeader.get());
    m_nTodoLevel = pSource->m_nTodoLevel;
    return true;
}

void CElement::FinalConstract()
{
    if (GetNodeType() != NT_NOTE)
        return;
    CQBX* pQBX = GetQBX();
    if (!pQBX) {
        _brassert_("pQBX", kSource, __LINE__);
        return;
    }
    CQBXOptions* pOptions = pQBX->GetOptions();
    if (!pOptions) {
        _brassert_("pOptions", kSource, __LINE__);
        return;
    }
    const bool bRuler = pOptions->GetFlag("EditorGroup", "ShowRuler");
    // Compared through the const overload, which falls back on the shared defaults, so a note gets
    // view data of its own only when the option differs from them.
    if (bRuler != std::as_const(*this).GetViewData().IsRulerVisible())
        GetViewData().SetRulerVisible(bRuler);
}

// --- Changes and dirty state -----------------------------------------------------

CQBX* CElement::RequireDocument() const
{
    // Raises instead of returning null, so callers use the result untested and stop before they
    // have changed anything.
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "pQBX!=NULL", kSource);
    return pQBX;
}

void CElement::NotifyPropertyChanged(ELEM_PROPERTY property)
{
    if (CQBX* pQBX = GetQBX(); pQBX && !pQBX->IsUnplacedNode(this))
        CQBEvent event(pQBX, CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, property), false, true);
}

// The dirty mark comes before the test for a document, so an item that is not yet in one is marked
// and stamped too; only the events need the document.
void CElement::OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf)
{
    CNode::OnContentChanged(notification, pNtf);
    if (notification != QN_VIEW_QUIET)
        SetDirty(true, true, true);
    if (!GetQBX())
        return;
    switch (notification) {
    case QN_CAPTION_TEXT: NotifyPropertyChanged(EP_CAPTION); break;
    case QN_CAPTION_COLOR: NotifyPropertyChanged(EP_CAPTION_COLOR); break;
    case QN_CAPTION_BOLD:
    case QN_CAPTION_ITALIC:
    case QN_CAPTION_UNDERLINE:
    case QN_CAPTION_STRIKEOUT:
    case QN_CAPTION_SUBSCRIPT:
    case QN_CAPTION_SUPERSCRIPT:
        // Holds only while both enumerations list the six styles in the same order:
        // QN_CAPTION_UNDERLINE is 12, less QN_CAPTION_BOLD, 10, leaves 2, hence EP_CAPTION_BOLD +
        // 2.
        NotifyPropertyChanged(static_cast<ELEM_PROPERTY>(EP_CAPTION_BOLD + (notification - QN_CAPTION_BOLD)));
        break;
    case QN_GRID_HEADER:
        // The header's row in the tree is brought up to date before listeners hear of the change
        // and read it.
        if (CGridHeaderNode* pHeaderNode = GetGridHeaderNode())
            pHeaderNode->UpdateCaption();
        NotifyPropertyChanged(EP_GRID_HEADER_CAPTION);
        break;
    case QN_DELIVERY_FLAGS:
    case QN_EMAIL_FILTER_FLAGS:
    case QN_ITEM_SETTINGS: NotifyPropertyChanged(EP_EMAIL_CONTAINER_SETTINGS); break;
    case QN_BODY_DATA:
        // The flag was set for the former body, so it goes off before the new data is announced.
        m_ElementFlags.SetFlagOff(EF_PLAIN_TEXT_CHECKED);
        NotifyPropertyChanged(EP_ITEM_DATA);
        break;
    case QN_FILE_FLAGS: NotifyPropertyChanged(EP_RELEASE_IDLE_METHOD); break;
    default: break;
    }
}

// Only the step from not dirty to dirty, with times updated, tells the file node, so a run of
// edits tells it once until the flag is cleared. Clearing leaves times and file alone.
void CElement::SetDirty(bool bDirty, bool bUpdateTimes, bool)
{
    bool bBecameDirty = bDirty && !m_bDirty;
    m_bDirty = bDirty;
    if (!bDirty)
        return;
    if (bUpdateTimes) {
        const COleDateTime now = StampNow();
        SetModificationTime(now);
        SetAccessTime(now);
        if (bBecameDirty) {
            if (CNode* pFile = GetClosestFileNode(true))
                pFile->SetFileChanged();
        }
    }
    // Done for each dirty mark, also on an item already dirty or with its times kept, unlike the
    // notice to the file node above.
    SetFileNotIdle();
}

// Marks the subtree for saving but keeps the modification times, since a move to another file is
// no edit. With times off, SetDirty does not tell the file node either.
void CElement::SetTreeDirty()
{
    SetDirty(true, false, true);
    const CNodeCollection& children = GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        if (auto* pElement = dynamic_cast<CElement*>(children.GetNode(i)))
            pElement->SetTreeDirty();
    }
}

bool CElement::HasDirtyChildren() const
{
    return GetDirtyChildrenCount() > 0;
}

// Counts dirty descendants at all depths, without this item. HasDirtyChildren pays for the same
// complete walk, because it asks for the total.
int CElement::GetDirtyChildrenCount() const
{
    int n = 0;
    const CNodeCollection& children = GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        if (auto* pElement = dynamic_cast<const CElement*>(children.GetNode(i)))
            n += (pElement->IsDirty() ? 1 : 0) + pElement->GetDirtyChildrenCount();
    }
    return n;
}

bool CElement::MakeSureLoaded_Const() const
{
    return const_cast<CElement*>(this)->MakeSureLoaded();
}

bool CElement::MakeSureLoadedDeep(bool bTrace, long nLevel)
{
    if (bTrace)
        _brtrace_("Loading item start %s\n", GetCaption().c_str());
    bool bOk = MakeSureLoaded();
    if (bTrace)
        _brtrace_("Loading item end %s\n", GetCaption().c_str());
    long next = nLevel < 0x7FFFFFFF ? nLevel + 1 : nLevel;
    // The count is read again at each turn, so children that appear during the loading are visited
    // too.
    for (int i = 0; i < GetChildrenAllCount(); ++i) {
        CElement* pElem = AsElement(GetNodeAll(i));
        if (!pElem) {
            _brassert_("pElem != NULL", kSource, __LINE__);
            continue;
        }
        // The recursive call stands left of && so that it runs even after a failure: one child
        // that cannot be loaded does not keep its later siblings from loading, yet the result is
        // false.
        bOk = pElem->MakeSureLoadedDeep(bTrace, next) && bOk;
    }
    return bOk;
}

void CElement::MakeSureFree()
{
    if (!m_bFullyLoaded)
        return;
    if (!HasContent())
        m_bFullyLoaded = false;
    FreeContent();
}

void CElement::MakeSureFreeDeep()
{
    MakeSureFree();
    const CNodeCollection& children = GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        auto* pElem = dynamic_cast<CElement*>(children.GetNode(i));
        if (!pElem) {
            _brassert_("pElem != NULL", kSource, __LINE__);
            continue;
        }
        pElem->MakeSureFreeDeep();
    }
}

void CElement::FreeContent()
{
    // A file item stays marked as loaded; other kinds are loaded again when next asked for.
    if (!IsFile())
        m_bFullyLoaded = false;
}

// --- Caption -------------------------------------------------------------------------

void CElement::SetCaption(const std::string& caption)
{
    // Raises without a document, before the caption changes. The caption part then reports to
    // OnContentChanged, which sees to the dirty mark and the event.
    RequireDocument();
    m_CaptionInfo.SetCaption(caption);
}

std::string CElement::GetNotEmptyCaption() const
{
    const std::string& caption = GetCaption();
    return caption.empty() ? "[" + NodeTypeName() + "]" : caption;
}

// Lines up the rows and the header of a grid. With 2 visible header columns, a row "A" becomes two
// tabs and "A". The header row gets one "< >" cell for each column of the widest other row
// instead: rows of 1 and 3 columns give three cells.
std::string CElement::GetDisplayCaption(bool bTabsToSpaces) const
{
    std::string text = GetTextForDisplayCaption(true);
    auto* pParent = dynamic_cast<const CElement*>(GetParent());
    if (pParent && pParent->GetGridHeaderNode() && pParent->GetGridHeaderPtr()) {
        int n = pParent->GetGridHeaderPtr()->GetVisibleSize();
        if (n > 0) {
            if (GetNodeType() != NT_GRID_HEADER) {
                text = std::string(static_cast<std::size_t>(n), '\t') + text;
            } else {
                int m = 0;
                const CNodeCollection& siblings = pParent->GetChildren(0);
                for (long i = 0; i < siblings.GetCount(); ++i) {
                    auto* pElem = dynamic_cast<const CElement*>(siblings.GetNode(i));
                    corestore::RaiseUnless(pElem != nullptr, "pElem != NULL", kSource);
                    if (pElem != this)
                        m = std::max(m, pElem->GetActualElementColumns());
                }
                for (int i = 0; i < m; ++i)
                    text += "\t< >";
            }
        }
    }
    // Done last, so that the tabs added above turn into spaces along with the caption's own.
    if (bTabsToSpaces)
        std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// The text handed out begins with the mark itself: "id=" in "x id=7" gives "id=7". The first hit
// counts, letter case matters, and out stays untouched when the result is false.
bool CElement::FindDataAfterMark(const char* pMark, std::string& out) const
{
    std::size_t nMarkLen = pMark ? std::char_traits<char>::length(pMark) : 0;
    if (nMarkLen == 0) {
        _brassert_("0 < nMarkLen", kSource, __LINE__);
        return false;
    }
    const std::string& caption = GetCaption();
    std::size_t pos = caption.find(pMark);
    if (pos == std::string::npos)
        return false;
    out = caption.substr(pos);
    return true;
}

// Replaces the whole caption information under one event that lists each property that differs. An
// item without a document keeps what it had.
void CElement::SetCaptionInfoWithNotify(const CCaptionInfo& info)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX)
        return;
    auto pObj = std::make_unique<CQBEvNode>(this);
    auto& list = pObj->GetPropertyList();
    if (info.GetCaption() != GetCaption())
        list.push_back(EP_CAPTION);
    if (info.GetCaptionColor() != GetCaptionColor())
        list.push_back(EP_CAPTION_COLOR);
    // The order must match the numbers from EP_CAPTION_BOLD and from QN_CAPTION_BOLD on, since the
    // two loops below add the index to them.
    const unsigned long styles[] = {CCaptionInfo::kBold,      CCaptionInfo::kItalic,    CCaptionInfo::kUnderline,
                                    CCaptionInfo::kStrikeout, CCaptionInfo::kSubscript, CCaptionInfo::kSuperscript};
    for (int i = 0; i < 6; ++i) {
        if (info.GetFlags().IsFlagOn(styles[i]) != GetCaptionFlags().IsFlagOn(styles[i]))
            list.push_back(static_cast<ELEM_PROPERTY>(EP_CAPTION_BOLD + i));
    }
    // The payload moves into the event here, so the list must be complete by now, and neither pObj
    // nor list may be used afterwards.
    CQBEvent event(pQBX, CQBEvent::ET_PROPERTY_CHANGED, std::move(pObj), false, true);
    // Kept for the comparisons below, which run after the new value is in place so that whoever
    // hears of a change reads the new caption.
    CCaptionInfo old = m_CaptionInfo;
    m_CaptionInfo = info;
    // The assignment itself is silent; the item hears each part that changed
    // as the caption's setters would have told it.
    if (old.GetCaption() != info.GetCaption())
        OnContentChanged(QN_CAPTION_TEXT, nullptr);
    if (old.GetCaptionColor() != info.GetCaptionColor())
        OnContentChanged(QN_CAPTION_COLOR, nullptr);
    for (int i = 0; i < 6; ++i) {
        if (info.GetFlags().IsFlagOn(styles[i]) != old.GetFlags().IsFlagOn(styles[i]))
            OnContentChanged(static_cast<QBX_NOTIFICATION>(QN_CAPTION_BOLD + i), nullptr);
    }
}

// True with an unchanged path means there was nothing to rename; false means the name was refused,
// the user declined or the disk failed. The path changes only after the disk has been renamed.
bool CElement::Rename(const std::string& newName, std::string& path)
{
    if (!IsInsideFileManager() || path.empty())
        return true;
    // std::filesystem splits at slashes, so backslashes are turned first: "docs\a.txt" with the
    // new name "b.txt" gives "docs/b.txt".
    std::string posixPath = path;
    std::replace(posixPath.begin(), posixPath.end(), '\\', '/');
    std::string folder = std::filesystem::path(posixPath).parent_path().string();
    std::string newPath = folder.empty() ? newName : folder + "/" + newName;
    // Names that differ only in letter case count as equal: the call succeeds without a question
    // and without touching the disk.
    if (GetCaption().empty() || ToLower(GetCaption()) == ToLower(newName))
        return true;
    // A name that would leave the folder is no rename.
    if (newName.empty() || newName.find('/') != std::string::npos || newName.find('\\') != std::string::npos ||
        newName == "." || newName == "..")
        return false;
    std::string text = "Your disk %s will be renamed from " + GetCaption() + " to " + newName + "\n" +
                       "Are you sure?";
    std::string kind = GetNodeType() == NT_FOLDER_LINK ? "folder" : "file";
    // The first "%s" is the one in the fixed opening words, so a "%s" inside the caption or the
    // new name stays as it is.
    text.replace(text.find("%s"), 2, kind);
    if (ui::GetPrompt().MessageBox(nullptr, text, "", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    // Another file of that name is never replaced.
    fsutil::FileStatus status;
    if (fs.GetStatus(newPath, false, &status) == 0 || fs.Rename(posixPath, newPath) != 0)
        return false;
    path = newPath;
    return true;
}

// --- Grids ---------------------------------------------------------------------------

std::string CElement::GetCell(int index) const
{
    // Cells are taken from the display caption, so the tabs put before a grid's rows count in the
    // index.
    CCaptionInfo display;
    display.SetCaption(GetDisplayCaption(false));
    return display.GetCell(index);
}

// Creates a header where there is none, so it does not suit a mere question whether one exists.
// Loading comes first, so that a stored header is found before a new one is made.
CGridHeader& CElement::GetGridHeader()
{
    MakeSureLoaded();
    if (!m_pGridHeader) {
        m_pGridHeader = std::make_unique<CGridHeader>();
        m_pGridHeader->SetOwner(this);
    }
    return *m_pGridHeader;
}

bool CElement::SetGridHeader(const CGridHeader& header)
{
    MakeSureLoaded();
    if (m_pGridHeader && m_pGridHeader->IsEqual(header))
        return false;
    SetGridHeader(&header);
    return true;
}

// Null removes the header. Otherwise the values are copied into a header this item owns, so the
// caller keeps the one it passed.
void CElement::SetGridHeader(const CGridHeader* pHeader)
{
    MakeSureLoaded();
    if (!pHeader) {
        m_pGridHeader.reset();
        return;
    }
    if (!m_pGridHeader) {
        m_pGridHeader = std::make_unique<CGridHeader>();
        m_pGridHeader->SetOwner(this);
    }
    if (m_pGridHeader->IsEqual(*pHeader))
        OnContentChanged(QN_GRID_HEADER, nullptr);
    else
        m_pGridHeader->Copy(*pHeader);
}

// A header row is found only as the first child of collection 0. The static cast is unchecked and
// rests on the type number alone.
CGridHeaderNode* CElement::GetGridHeaderNode() const
{
    const CNodeCollection& children = GetChildren(0);
    if (children.GetCount() == 0)
        return nullptr;
    CNode* pFirst = children.GetNode(0);
    return pFirst && pFirst->GetNodeType() == NT_GRID_HEADER ? static_cast<CGridHeaderNode*>(pFirst) : nullptr;
}

// Without a header row, a single direct child with a tab in its caption is enough, so a plain list
// costs a walk over all its children.
bool CElement::IsSelectorGrid() const
{
    if (GetGridHeaderNode())
        return true;
    const CNodeCollection& children = GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        auto* pElem = dynamic_cast<const CElement*>(children.GetNode(i));
        corestore::RaiseUnless(pElem != nullptr, "pElem != NULL", kSource);
        if (pElem->GetCaption().find('\t') != std::string::npos)
            return true;
    }
    return false;
}

// Tabs separate columns, so two tabs make 3. An item without a parent counts as 1 whatever its
// caption holds.
int CElement::GetActualElementColumns() const
{
    if (!GetParent())
        return 1;
    const std::string& caption = GetCaption();
    return 1 + static_cast<int>(std::count(caption.begin(), caption.end(), '\t'));
}

// --- Flags and properties --------------------------------------------------------

bool CElement::SetNotifying(unsigned long flag, bool on, ELEM_PROPERTY property)
{
    // An unchanged flag returns before the document is asked for, so that case does not raise on
    // an item without one.
    if (IsElementFlag(flag) == on)
        return false;
    CQBX* pQBX = RequireDocument();
    // The event is made before the flag changes and lives until return, so the change falls within
    // its lifetime. SetCheckMark, SetLockedForDelete, SetNewMail and SetWasRead keep the same
    // order.
    CQBEvent event(pQBX, CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, property), false, true);
    if (on)
        m_ElementFlags.SetFlagOn(flag);
    else
        m_ElementFlags.SetFlagOff(flag);
    return true;
}

void CElement::SetSilent(unsigned long flag, bool on)
{
    if (on)
        m_ElementFlags.SetFlagOn(flag);
    else
        m_ElementFlags.SetFlagOff(flag);
}

// Runs one summary hook on each element from the parent to the top. The flag setters pass a null
// child, which the hooks count as one item; the child itself would bring in the count of its whole
// subtree, which the ancestors already hold.
void CElement::UpdateAncestors(void (CElement::*update)(const CElement*, bool), const CElement* pChild, bool bRemoved)
{
    for (CNode* p = GetParent(); p; p = p->GetParent()) {
        if (auto* pElement = dynamic_cast<CElement*>(p))
            (pElement->*update)(pChild, bRemoved);
    }
}

bool CElement::SetHotSpot(bool on)
{
    return SetNotifying(EF_HOT_SPOT, on, EP_HOT_SPOT);
}

bool CElement::SetCheckMark(bool on)
{
    if (IsCheckMark() == on)
        return false;
    CQBX* pQBX = RequireDocument();
    CQBEvent event(pQBX, CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, EP_CHECK_MARK), false, true);
    if (on) {
        m_ElementFlags.SetFlagOn(EF_CHECK_MARK);
    } else {
        // Without a check mark there is no checked state to keep, so an item that gets its mark
        // back starts unchecked. The event names only EP_CHECK_MARK.
        m_ElementFlags.SetFlagOff(EF_CHECK_MARK);
        m_ElementFlags.SetFlagOff(EF_CHECKED);
    }
    return true;
}

bool CElement::SetChecked(bool on)
{
    return SetNotifying(EF_CHECKED, on, EP_CHECKED);
}

bool CElement::SetSearchBarrier(bool on)
{
    return SetNotifying(EF_SEARCH_BARRIER, on, EP_SEARCH_BARRIER);
}

bool CElement::SetReadOnly(bool on)
{
    if (IsReadOnly() == on)
        return false;
    return SetNotifying(EF_READ_ONLY, on, EP_READ_ONLY);
}

bool CElement::SetRetainEditState(bool on)
{
    return SetNotifying(EF_RETAIN_EDIT_STATE, on, EP_RETAIN_EDIT_STATE);
}

bool CElement::SetLockedForDelete(bool on)
{
    if (IsLockedForDelete() == on)
        return false;
    CQBX* pQBX = RequireDocument();
    CQBEvent event(pQBX, CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, EP_LOCKED_FOR_DELETE), false, true);
    if (on)
        m_ElementFlags.SetFlagOn(EF_LOCKED_FOR_DELETE);
    else
        m_ElementFlags.SetFlagOff(EF_LOCKED_FOR_DELETE);
    // The last argument is bRemoved: locking passes false and adds 1 to each ancestor's count,
    // unlocking passes true and takes 1 away.
    UpdateAncestors(&CElement::OnSetChildrenDelLock, nullptr, !on);
    return true;
}

void CElement::SetNewMail(bool on)
{
    if (IsNewMail() == on)
        return;
    CQBX* pQBX = RequireDocument();
    CQBEvent event(pQBX, CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, EP_NEW_MAIL), false, true);
    if (on)
        m_ElementFlags.SetFlagOn(EF_NEW_MAIL);
    else
        m_ElementFlags.SetFlagOff(EF_NEW_MAIL);
    UpdateAncestors(&CElement::OnSetChildrenNewMail, nullptr, !on);
}

void CElement::SetWasRead(bool bRead)
{
    if (IsWasRead() == bRead)
        return;
    CQBX* pQBX = RequireDocument();
    CQBEvent event(pQBX, CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, EP_READ), false, true);
    // The flag means the reverse of the argument: reading turns EF_NOT_READ off and takes 1 from
    // the unread count of each ancestor.
    if (bRead)
        m_ElementFlags.SetFlagOff(EF_NOT_READ);
    else
        m_ElementFlags.SetFlagOn(EF_NOT_READ);
    UpdateAncestors(&CElement::OnSetChildrenUnreadMail, nullptr, bRead);
}

void CElement::SetIsEncrypted(bool on)
{
    SetNotifying(EF_ENCRYPTED, on, EP_ENCRYPTED);
}

void CElement::SetHasAttachments(bool on)
{
    if (HasAttachments() == on)
        return;
    SetNotifying(EF_HAS_ATTACHMENTS, on, EP_HAS_ATTACHMENTS);
}

// The level is clamped to 0..3 before the comparison, so 7 on an item already at 3 is no change
// and returns false.
bool CElement::SetTodoLevel(TodoLevel level)
{
    if (level < 0)
        level = 0;
    if (level > 3)
        level = 3;
    if (level == m_nTodoLevel)
        return false;
    CQBX* pQBX = RequireDocument();
    {
        // The block ends this event before the ancestors raise theirs. The level is a plain number
        // and reports nothing, so the dirty mark is set by hand.
        CQBEvent event(pQBX, CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, EP_TODO_LEVEL), false, true);
        m_nTodoLevel = level;
        SetDirty(true, true, true);
    }
    UpdateAncestorsTodoLevel();
    return true;
}

bool CElement::AddElementFlags(const CElementFlags& flags)
{
    if (flags == m_ElementFlags)
        return false;
    unsigned long diff = m_ElementFlags.GetFlags() ^ flags.GetFlags();
    auto pObj = std::make_unique<CQBEvNode>(this);
    std::uint32_t add = 0;
    for (const FlagProperty& fp : kListedFlags) {
        unsigned long bit = fp.flag & 0xFFFFFFul;
        if (diff & bit) {
            pObj->GetPropertyList().push_back(fp.property);
            add |= static_cast<std::uint32_t>(bit);
        }
    }
    m_ElementFlags.SetFlagOn(0x1000000ul | add);
    CQBEvent event(GetQBX(), CQBEvent::ET_PROPERTY_CHANGED, std::move(pObj), false, true);
    return true;
}

bool CElement::SetElementFlags(const CElementFlags& flags)
{
    if (flags == m_ElementFlags)
        return false;
    // XOR leaves the bits in which the two words differ: 0101 against 0110 gives 0011. Only the
    // low 24 bits of the table's constants are compared with them.
    unsigned long diff = m_ElementFlags.GetFlags() ^ flags.GetFlags();
    auto pObj = std::make_unique<CQBEvNode>(this);
    for (const FlagProperty& fp : kListedFlags) {
        if (diff & (fp.flag & 0xFFFFFFul))
            pObj->GetPropertyList().push_back(fp.property);
    }
    CQBEvent event(GetQBX(), CQBEvent::ET_PROPERTY_CHANGED, std::move(pObj), false, true);
    m_ElementFlags = flags.GetFlags();
    return true;
}

// A document in read-only mode bars everything. After that, bWritable says that neither this item
// nor an ancestor is read-only, and the kind's own permission comes on top. Numbers not listed
// cannot be changed.
bool CElement::CanChangeProperty(ELEM_PROPERTY p) const
{
    CQBX* pQBX = GetQBX();
    if (pQBX && pQBX->IsReadOnlyMode())
        return false;
    bool bWritable = GetIsReadOnly() == nullptr;
    switch (static_cast<int>(p)) {
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 21:
    case 57:
    case 58: return bWritable;
    case 10: return CanBeTodo() && bWritable;
    case 12: return CanBeCheckmark() && bWritable;
    // The kind's permission is not enough here: the item must have its check mark set as well.
    case 13: return CanBeCheckmark() && IsCheckMark() && bWritable;
    case 14: {
        // Looks at the parent instead of bWritable, because an item that is itself read-only could
        // otherwise not be made writable again. A read-only ancestor still bars the change.
        if (IsRootNode() || !CanBeReadOnly())
            return false;
        auto* pParent = dynamic_cast<const CElement*>(GetParent());
        return !GetParent() || !pParent || pParent->GetIsReadOnly() == nullptr;
    }
    case 15: return CanBeSearchBarrier() && bWritable;
    case 16: return CanRetainEditState() && bWritable;
    case 17: return CanBeLockedFromDelete() && bWritable;
    case 20: return CanBeHotSpot() && bWritable;
    case 27: return CanSendDeliveryReport() && bWritable;
    case 42: return GetNodeType() != NT_DIVIDER;
    case 43:
    case 44: return IsFile() == nullptr;
    case 59: return GetNodeType() == NT_NOTE;
    default: return false;
    }
}

bool CElement::GetBoolProperty(ELEM_PROPERTY p) const
{
    switch (static_cast<int>(p)) {
    case 12: return IsCheckMark();
    case 14: return IsReadOnly();
    case 15: return IsSearchBarrier();
    case 16: return IsRetainEditState();
    case 17: return IsLockedForDelete();
    case 20: return IsHotSpot();
    // This property is the unread state, the reverse of IsWasRead. SetBoolProperty negates as
    // well; with only one of the two, a value read and set back would flip.
    case 21: return !IsWasRead();
    case 38: return IsNewMail();
    case 57: return IsEncrypted();
    case 58: return HasAttachments();
    default: return false;
    }
}

void CElement::SetBoolProperty(ELEM_PROPERTY p, bool value)
{
    // A change that is not allowed is dropped without a sign; only an allowed property that has no
    // case below raises.
    if (!CanChangeProperty(p))
        return;
    switch (static_cast<int>(p)) {
    case 12: SetCheckMark(value); break;
    case 14: SetReadOnly(value); break;
    case 15: SetSearchBarrier(value); break;
    case 16: SetRetainEditState(value); break;
    case 17: SetLockedForDelete(value); break;
    case 20: SetHotSpot(value); break;
    case 21: SetWasRead(!value); break;
    case 38: SetNewMail(value); break;
    case 57: SetIsEncrypted(value); break;
    case 58: SetHasAttachments(value); break;
    default: corestore::Raise("false", nullptr, kSource, __LINE__);
    }
}

// Gives the nearest read-only item, this one included, going by the flag alone. GetReadOnly also
// heeds the recycle bin and the document's mode.
const CElement* CElement::GetIsReadOnly() const
{
    for (const CNode* p = this; p; p = p->GetParent()) {
        auto* pElement = dynamic_cast<const CElement*>(p);
        if (pElement && pElement->IsReadOnly())
            return pElement;
    }
    return nullptr;
}

// Climbs by recursion. When no item is read-only but the document is, the answer is the topmost
// element reached, not the item that was asked, so callers can rely on it only as a yes or a no.
const CElement* CElement::GetReadOnly() const
{
    if (IsReadOnly() || IsInRecycleBin())
        return this;
    if (auto* pParent = dynamic_cast<const CElement*>(GetParent()))
        return pParent->GetReadOnly();
    // A document shown read-only takes no change anywhere.
    const CQBX* pQBX = GetQBX();
    return pQBX && pQBX->IsReadOnlyMode() ? this : nullptr;
}

// --- Summaries -----------------------------------------------------------------

void CElement::OnSetChildrenDelLock(const CElement* pChild, bool bRemoved)
{
    // A given child brings itself and what its own count holds: a locked child with 2 locked items
    // below it makes 3. Null stands for one item whose flag has changed. With 0 no event is
    // raised.
    int n = pChild ? pChild->m_nChildrenDelLock + (pChild->IsLockedForDelete() ? 1 : 0) : 1;
    if (n == 0)
        return;
    CQBEvent event(GetQBX(), CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, EP_LOCKED_FOR_DELETE), false, true);
    m_nChildrenDelLock += bRemoved ? -n : n;
    // The count lives by matched additions and removals, so a value below zero shows that a pair
    // was broken.
    if (m_nChildrenDelLock < 0)
        _brassert_("m_nChildrenDelLock >= 0", kSource, __LINE__);
}

void CElement::OnSetChildrenNewMail(const CElement* pChild, bool bRemoved)
{
    int n = pChild ? pChild->m_nChildrenNewMail + (pChild->IsNewMail() ? 1 : 0) : 1;
    if (n == 0)
        return;
    CQBEvent event(GetQBX(), CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, EP_NEW_MAIL), false, true);
    m_nChildrenNewMail += bRemoved ? -n : n;
    if (m_nChildrenNewMail < 0) {
        _brassert_("m_nChildrenNewMail >= 0", kSource, __LINE__);
        _brtrace_("CElement::OnSetChildrenNewMail - N:%i;Removed:%i\n", m_nChildrenNewMail, bRemoved ? 1 : 0);
    }
}

void CElement::OnSetChildrenUnreadMail(const CElement* pChild, bool bRemoved)
{
    // The test is turned round here: an unread child adds 1, a read one 0.
    int n = pChild ? pChild->m_nChildrenUnreadMail + (pChild->IsWasRead() ? 0 : 1) : 1;
    if (n == 0)
        return;
    CQBEvent event(GetQBX(), CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, EP_READ), false, true);
    m_nChildrenUnreadMail += bRemoved ? -n : n;
    if (m_nChildrenUnreadMail < 0) {
        _brassert_("m_nChildrenUnreadMail >= 0", kSource, __LINE__);
        _brtrace_("CElement::OnSetChildrenUnreadMail - N:%i;Removed:%i\n", m_nChildrenUnreadMail, bRemoved ? 1 : 0);
    }
}

void CElement::OnSetChildrenHasOutboundMail(const CElement* pChild, bool bRemoved)
{
    int n = pChild ? pChild->m_nChildrenOutboundMail + (pChild->IsOutboundMail() ? 1 : 0) : 1;
    if (n == 0)
        return;
    CQBEvent event(GetQBX(), CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, EP_SENDING), false, true);
    m_nChildrenOutboundMail += bRemoved ? -n : n;
}

void CElement::OnSetChildrenTodoLevel(const CElement* pChild, bool bRemoved)
{
    // Null is no shorthand for one item here, as it is in the counting hooks: a level has to be
    // compared with the child's, not added.
    if (!pChild) {
        _brassert_("pChild", kSource, __LINE__);
        return;
    }
    TodoLevelFromChild(pChild, bRemoved, pChild->IsInRecycleBin());
}

void CElement::UpdateAncestorsTodoLevel()
{
    // Asked once, because each answer is a climb of its own. The loop goes bottom up, so an
    // ancestor that rescans its children finds their subtree levels already corrected.
    const bool bInBin = IsInRecycleBin();
    for (CNode* p = GetParent(); p; p = p->GetParent()) {
        if (auto* pElement = dynamic_cast<CElement*>(p))
            pElement->TodoLevelFromChild(this, false, bInBin);
    }
}

// Keeps the highest level found below. A higher child settles it at once; a lower one starts a
// rescan, since it may have been the child that held the maximum. If a child falls from 3 to 1
// beside a sibling at 2, the level goes from 3 to 2.
void CElement::TodoLevelFromChild(const CElement* pChild, bool bRemoved, bool bChildInRecycleBin)
{
    if (bChildInRecycleBin)
        return;
    TodoLevel c = bRemoved ? 0 : std::max(pChild->m_nTodoLevel, pChild->m_nSubtreeTodoLevel);
    TodoLevel level;
    if (c > m_nSubtreeTodoLevel) {
        level = c;
    } else if (c == m_nSubtreeTodoLevel) {
        return;
    } else {
        level = 0;
        for (int i = 0; i < GetChildrenAllCount(); ++i) {
            auto* pElem = dynamic_cast<const CElement*>(GetNodeAll(i));
            // A child about to be removed is still in the list, so it has to be passed over, or
            // its old level would live on.
            if (!pElem || (bRemoved && pElem == pChild))
                continue;
            level = std::max({level, pElem->m_nTodoLevel, pElem->m_nSubtreeTodoLevel});
        }
    }
    // The rescan may find another child at the same level; then nothing has changed and no event
    // goes out.
    if (level == m_nSubtreeTodoLevel)
        return;
    CQBEvent event(GetQBX(), CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, EP_TODO_LEVEL), false, true);
    m_nSubtreeTodoLevel = level;
}

// Counts add up, but the level is a maximum: 2 and 3 give 3, not 5.
void CSubtreeSummary::Add(const CSubtreeSummary& other)
{
    m_nDelLock += other.m_nDelLock;
    m_nNewMail += other.m_nNewMail;
    m_nUnreadMail += other.m_nUnreadMail;
    m_nOutboundMail += other.m_nOutboundMail;
    m_nTodoLevel = std::max(m_nTodoLevel, other.m_nTodoLevel);
}

// Gives what the parent has to take over: the sum from below plus this item. In the recycle bin
// only the to-do level is dropped to 0; locks and mail still count.
CSubtreeSummary CElement::AddedAbove(const CSubtreeSummary& below, bool bInRecycleBin) const
{
    CSubtreeSummary added = below;
    added.m_nDelLock += IsLockedForDelete() ? 1 : 0;
    added.m_nNewMail += IsNewMail() ? 1 : 0;
    added.m_nUnreadMail += IsWasRead() ? 0 : 1;
    added.m_nOutboundMail += IsOutboundMail() ? 1 : 0;
    added.m_nTodoLevel = bInRecycleBin ? 0 : std::max(m_nTodoLevel, below.m_nTodoLevel);
    return added;
}

// Adds a ready sum to this item and, when announcing, to each element above it, with one event per
// changed count. Without announcing, the loop ends after this item. Counts may be negative to take
// away, but the level can only rise here.
void CElement::AddToSummaries(const CSubtreeSummary& added, bool bAnnounce)
{
    if (added.IsEmpty())
        return;
    for (CNode* p = this; p; p = bAnnounce ? p->GetParent() : nullptr) {
        auto* pElement = dynamic_cast<CElement*>(p);
        if (!pElement)
            continue;
        auto take = [&](std::int32_t& count, std::int32_t n, ELEM_PROPERTY property) {
            if (n == 0)
                return;
            // Declared outside the if, so that an opened event lasts until the count has changed.
            corestore::CEventScope event;
            if (bAnnounce)
                event.Open(GetQBX(), CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(pElement, property));
            count += n;
        };
        take(pElement->m_nChildrenDelLock, added.m_nDelLock, EP_LOCKED_FOR_DELETE);
        take(pElement->m_nChildrenNewMail, added.m_nNewMail, EP_NEW_MAIL);
        take(pElement->m_nChildrenUnreadMail, added.m_nUnreadMail, EP_READ);
        take(pElement->m_nChildrenOutboundMail, added.m_nOutboundMail, EP_SENDING);
        if (added.m_nTodoLevel > pElement->m_nSubtreeTodoLevel) {
            corestore::CEventScope event;
            if (bAnnounce)
                event.Open(GetQBX(), CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(pElement, EP_TODO_LEVEL));
            pElement->m_nSubtreeTodoLevel = added.m_nTodoLevel;
        }
    }
}

// Takes the descendants out of all sums without visiting them. This item's counts fall to 0
// silently, then the parent and those above lose the same amounts with events: 2 locked items
// below turn an ancestor's 5 into 3.
void CElement::ForgetDescendants()
{
    CSubtreeSummary lost;
    lost.m_nDelLock = -m_nChildrenDelLock;
    lost.m_nNewMail = -m_nChildrenNewMail;
    lost.m_nUnreadMail = -m_nChildrenUnreadMail;
    lost.m_nOutboundMail = -m_nChildrenOutboundMail;
    AddToSummaries(lost, false);
    const bool bHadTodo = m_nSubtreeTodoLevel != 0;
    // Must be 0 before UpdateAncestorsTodoLevel runs, because that offers the ancestors the higher
    // of this item's own level and its subtree level.
    m_nSubtreeTodoLevel = 0;
    // Starts at the parent, since this item's counts are already done and would otherwise be
    // reduced twice.
    if (auto* pParent = dynamic_cast<CElement*>(GetParent()))
        pParent->AddToSummaries(lost, true);
    if (bHadTodo)
        UpdateAncestorsTodoLevel();
    ResetSizes(false, true);
}

void CElement::ChildHooks(CNode* pChild, bool bRemoved, InRecycleBin inBin)
{
    // Stands before the early returns, so the sizes are reset in those cases too.
    ResetSizes(false, false);
    auto* pElement = dynamic_cast<CElement*>(pChild);
    if (!pElement) {
        _brassert_("FALSE", kSource, __LINE__);
        return;
    }
    // While the document is being released its summaries go with it, so neither the sums nor the
    // events are worth the work.
    if (GetQBX() && GetQBX()->IsProcessing(CQBEvent::ET_RELEASE_DOCUMENT))
        return;
    // Unknown costs a climb up the parents, so a caller with many children to add or remove can
    // find out once and pass the answer.
    const bool bInBin = inBin == InRecycleBin::Unknown ? pElement->IsInRecycleBin() : inBin == InRecycleBin::Yes;
    // A child added can only raise the level: the scan of every sibling
    // that a lower one would start finds the level as it is, and made
    // filing into a folder cost in the number of its children.
    if (bRemoved || std::max(pElement->m_nTodoLevel, pElement->m_nSubtreeTodoLevel) > m_nSubtreeTodoLevel)
        TodoLevelFromChild(pElement, bRemoved, bInBin);
    OnSetChildrenDelLock(pElement, bRemoved);
    OnSetChildrenNewMail(pElement, bRemoved);
    OnSetChildrenUnreadMail(pElement, bRemoved);
    OnSetChildrenHasOutboundMail(pElement, bRemoved);
}

void CElement::OnAfterChildAdded(CNode* pChild, InRecycleBin inBin)
{
    ChildHooks(pChild, false, inBin);
}

// Has to run while the child still has its parent, because the climb that looks for the recycle
// bin starts there.
void CElement::OnBeforeChildRemoved(CNode* pChild, InRecycleBin inBin)
{
    ChildHooks(pChild, true, inBin);
}

// --- Colours and times ---------------------------------------------------------

COLORREF CElement::GetBackgroundColor() const
{
    if (m_nBackgroundIndex < 0) {
        _brassert_("Invalid color", kSource, __LINE__);
        return 0;
    }
    // Indices from 0 to OC_LAST_PALETTE name palette entries; a higher one means the default
    // colour of the item's kind.
    if (m_nBackgroundIndex <= OC_LAST_PALETTE)
        return GetPaletteColor(m_nBackgroundIndex);
    return GetDefaultWindowColor();
}

COLORREF CElement::GetDefaultWindowColor() const
{
    return (IsExpandable() || GetNodeType() == NT_SHORTCUT) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
}

// 0xFFFFFFFF asks for the default. Another colour is replaced by the nearest palette entry, so
// GetBackgroundColor may give back a slightly different one.
bool CElement::SetBackgroundColor(COLORREF color)
{
    OURCOLOR index = color == 0xFFFFFFFF ? OC_DEFAULT : GetNearestPaletteIndex(color);
    return SetBackgroundIndex(index);
}

bool CElement::SetBackgroundIndex(OURCOLOR index)
{
    if (index > OC_DEFAULT)
        index = OC_DEFAULT;
    if (index == m_nBackgroundIndex)
        return false;
    m_nBackgroundIndex = index;
    SetDirty(true, true, true);
    return true;
}

// Reads the clock itself and so ignores a stamp scope that stands; the two updates after it do the
// same.
void CElement::UpdateCreationTime()
{
    SetCreationTime(COleDateTime::GetCurrentTime());
}

void CElement::UpdateModificationTime()
{
    SetModificationTime(COleDateTime::GetCurrentTime());
}

void CElement::UpdateAccessTime()
{
    SetAccessTime(COleDateTime::GetCurrentTime());
}

// --- Location and external data --------------------------------------------------

bool CElement::IsInRecycleBin() const
{
    // The climb starts at the parent, so the recycle bin does not count as inside itself. Its cost
    // grows with the depth, and the steps are added to the model's counters.
    std::uint64_t steps = 0;
    bool bInBin = false;
    for (const CNode* p = GetParent(); p && !bInBin; p = p->GetParent()) {
        ++steps;
        bInBin = p->GetNodeType() == NT_RECYCLE;
    }
    corestore::Count(corestore::GetModelCounters().m_nRecycleBinSteps, steps);
    return bInBin;
}

bool CElement::IsSelfOrDescendantOfRecycleBin() const
{
    return GetNodeType() == NT_RECYCLE || IsInRecycleBin();
}

bool CElement::IsInsideFileManager() const
{
    for (const CNode* p = GetParent(); p; p = p->GetParent()) {
        if (p->GetNodeType() == NT_FOLDER_LINK || p->GetNodeType() == NT_FILE_MANAGER)
            return true;
    }
    return false;
}

bool CElement::CanBeSentToRecycleBin() const
{
    if (IsSelfOrDescendantOfRecycleBin() || IsInsideFileManager())
        return false;
    return true;
}

const char* CElement::Extern_GetPath() const
{
    return nullptr;
}

bool CElement::Extern_IsExternal() const
{
    return false;
}

bool CElement::Extern_IsOpen() const
{
    return false;
}

// Empty unless both Extern_IsExternal and Extern_GetPath answer for the item; the defaults above
// say no.
std::string CElement::GetFilePath() const
{
    if (Extern_IsExternal() && Extern_GetPath())
        return Extern_GetPath();
    return {};
}

// --- Text ------------------------------------------------------------------------

std::string CElement::GetAsText(int level) const
{
    return GetAsText_Body(level) + GetAsText_Children(level);
}

std::string CElement::GetAsText_Body(int level) const
{
    return GetAsText_Text(GetNotEmptyCaption() + "\r\n", level);
}

std::string CElement::GetAsText_Children(int level) const
{
    std::string text;
    const CNodeCollection& children = GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        if (auto* pElement = dynamic_cast<const CElement*>(children.GetNode(i)))
            text += pElement->GetAsText(level + 1);
    }
    return text;
}

// Puts one tab per level before each line and ends lines with "\r\n". The tabs wait for the line's
// first character, so text that ends in a break gets no stray indent after it. At level 1, "a\rb"
// becomes a tab, "a", "\r\n", a tab and "b". A "\n" without "\r" is copied and starts no new line.
std::string CElement::GetAsText_Text(const std::string& text, int level)
{
    std::string out;
    if (text.empty())
        return out;
    const std::string indent(static_cast<std::size_t>(level > 0 ? level : 0), '\t');
    bool bLineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (bLineStart) {
            out += indent;
            bLineStart = false;
        }
        if (c == '\r') {
            out += "\r\n";
            // The pair has already been written whole, so its "\n" is stepped over.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            bLineStart = true;
        } else {
            out += c;
        }
    }
    return out;
}

void CElement::TraceContents(const std::string& path)
{
    // The trace is a separate file, so text from an encrypted data file would stand there in the
    // open; such items are left out.
    const CNode* pFile = GetClosestFileNode(true);
    if (pFile && pFile->IsFileEncrypted())
        return;
    std::string text;
    if (!GetTextContents(text))
        return;
    std::string entry = "\t" + NodeTypeName() + ": " + GetCaption() + "\n\n";
    // Stops at a zero byte and doubles each percent sign of the text: "50%" is written as "50%%".
    for (char c : text) {
        if (c == '\0')
            break;
        entry += c;
        if (c == '%')
            entry += '%';
    }
    entry += "\n\n";
    fsutil::AppendToFile(path, entry, 0666);
}

// --- Accepting and moving items ------------------------------------------------------

bool CElement::IsChildCompatibleForLoad(NODETYPE type) const
{
    // A header row is let through whatever IsChildCompatible says of it. The numbered kinds below
    // are refused even when it agrees.
    if (type != NT_GRID_HEADER && !IsChildCompatible(type))
        return false;
    if ((type >= 13 && type <= 21) || type == 24 || type == 25)
        return false;
    return true;
}

const char* CElement::CanAccept(NODETYPE type) const
{
    // A type outside the range raises. After that, null means that the type is accepted, and a
    // string gives the reason why not.
    corestore::RaiseUnless(NT_UNKNOWN < type && NT_LASTTYPE >= type,
                           "(NT_UNKNOWN < type ) && (NT_LASTTYPE >= type)", kSource);
    if (GetReadOnly())
        return "Read-Only";
    return CNode::CanAccept(type);
}

const char* CElement::CanAcceptNode(const CNode* pNode) const
{
    if (const char* pReason = CNode::CanAcceptNode(pNode))
        return pReason;
    const CElement* pReadOnly = GetReadOnly();
    // When the item that GetReadOnly names is a file, this test does not refuse.
    // CanAcceptDataObject makes the same exception, CanAccept does not.
    if (pReadOnly && !pReadOnly->IsFile())
        return "Read-Only";
    return nullptr;
}

const char* CElement::CanAcceptDataObject(COleDataObject* pDataObject) const
{
    if (const char* pReason = CNode::CanAcceptDataObject(pDataObject))
        return pReason;
    const CElement* pReadOnly = GetReadOnly();
    if (pReadOnly && !pReadOnly->IsFile())
        return "Read-Only";
    if (!pDataObject)
        _brassert_("pDataObject", kSource, __LINE__);
    return nullptr;
}

// Hands the position to the parent with one level fewer, or puts src right
// after this item in its parent.
CNode* CElement::AcceptAfter(CNode* pSrc, InsertPos pos, unsigned long effect, COleDragInfo* pInfo, unsigned collection)
{
    // The low 24 bits of a position hold a count, the bits above it are flags. Here the count is
    // the levels left to climb: 3 reaches the parent as 2, with the flags kept. The climb ends at
    // an item whose parent has no parent, whatever is left of the count.
    InsertPos n = pos & 0xFFFFFF;
    CNode* pParent = GetParent();
    if (n > 1 && pParent && pParent->GetParent())
        return pParent->AcceptNode(pSrc, (pos & ~InsertPos(0xFFFFFF)) | (n - 1), effect, pInfo);
    if (!pParent)
        return nullptr;
    if (pSrc == this)
        _brassert_("pSrc != this", kSource, __LINE__);
    // The position is looked up in the parent's list, so the marker stands for the parent's active
    // collection, not for this item's.
    if (collection == kActiveCollection)
        collection = pParent->GetActiveChildrenCollection();
    return pParent->AcceptNodeFrom(pParent->FindIndex(this, 0, collection) + 1, pSrc, effect, pInfo);
}

// Picks the place for a dropped item and leaves the insertion to AcceptNodeFrom. The tests go in
// order: levels up, an item that takes no children, a hot spot, after, at the end, and last a
// plain position. The order matters, since several flags may be set at once.
CNode* CElement::AcceptNode(CNode* pSrc, InsertPos pos, unsigned long effect, COleDragInfo* pInfo)
{
    _brtrace_("CElement::AcceptNode\n");
    const InsertPos n = pos & 0xFFFFFF;
    CNode* pParent = GetParent();
    if ((pos & IP_LEVELS_UP) && n > 1) {
        if (!pParent)
            _brassert_("NULL != m_pParent", kSource, __LINE__);
        else if (pParent->GetParent())
            return pParent->AcceptNode(pSrc, (pos & ~InsertPos(0xFFFFFF)) | (n - 1), effect, pInfo);
    }
    if (!IsExpandable() && GetNodeType() != NT_LOCAL_MAIL) {
        _brtrace_("CElement::AcceptNode2\n");
        if (pos & IP_AFTER) {
            if (n == 0)
                _brassert_("count > 0", kSource, __LINE__);
            if (!pParent)
                _brassert_("NULL != m_pParent", kSource, __LINE__);
        }
        // Without IP_AFTER the count does not mean levels, so it is cleared before AcceptAfter
        // could climb by it.
        if (!(pos & IP_AFTER))
            pos &= ~InsertPos(0xFFFFFF);
        _brtrace_("CElement::AcceptNode::End\n");
        return AcceptAfter(pSrc, pos, effect, pInfo, kActiveCollection);
    }
    // The count starts at 1 and GetChildrenHotSpot at 0, so 2 picks the second hot spot. That
    // child gets the flag with a count of 0, which skips this branch there and, if the child is
    // expandable, makes the source its first child.
    if ((pos & IP_HOT_SPOT) && n > 0) {
        CNode* pHotSpot = GetChildrenHotSpot(static_cast<int>(n) - 1);
        return pHotSpot ? pHotSpot->AcceptNode(pSrc, IP_HOT_SPOT, effect, pInfo) : nullptr;
    }
    if (pos & IP_AFTER)
        return AcceptAfter(pSrc, pos, effect, pInfo, 0);
    if (pos & IP_AT_END) {
        // An empty list passes -1, which AcceptNodeFrom turns into 0.
        int nCount = GetChildrenCount(0);
        return AcceptNodeFrom(nCount > 0 ? nCount : -1, pSrc, effect, pInfo);
    }
    // By the view: a plain position onto an item shown expanded in the
    // default context makes the first child. A document without contexts
    // shows nothing expanded.
    if (pos == 0 && GetQBX()->GetContextManager().IsExpandedInDefaultContext(GetID()))
        return AcceptNodeFrom(0, pSrc, effect, pInfo);
    // A plain drop on an item that is not shown expanded lands right after it. What is left, a hot
    // spot or an item without a parent, takes the source as its first child.
    if (pParent && !(pos & IP_HOT_SPOT))
        return AcceptAfter(pSrc, pos & ~InsertPos(0xFFFFFF), effect, pInfo, kActiveCollection);
    return AcceptNodeFrom(0, pSrc, effect, pInfo);
}

// A move takes the item itself. Any other effect inserts a duplicate, or the item itself when it
// has no parent and so no place to stay in. A read-only source file refuses a move; a read-only
// source parent turns it into a copy.
CNode* CElement::AcceptNodeFrom(int index, CNode* pSrc, unsigned long effect, COleDragInfo*)
{
    if (!IsExpandable())
        _brassert_("IsExpandable()", kSource, __LINE__);
    if (IsReadOnly()) {
        _brassert_("!IsReadOnly()", kSource, __LINE__);
        return nullptr;
    }
    if (!pSrc)
        return nullptr;
    CQBX* pQBX = RequireDocument();
    CNode* pSrcParent = pSrc->GetParent();
    const CNode* pSrcFile = pSrc->GetClosestFileNode(true);
    const CNode* pDstFile = GetClosestFileNode(true);
    auto* pSrcFileElement = dynamic_cast<const CElement*>(pSrcFile);
    if (effect == DROPEFFECT_MOVE && pSrcFileElement && pSrcFileElement->GetReadOnly())
        return nullptr;
    auto* pSrcParentElement = dynamic_cast<CElement*>(pSrcParent);
    if (effect == DROPEFFECT_MOVE && pSrcParentElement && pSrcParentElement->GetReadOnly())
        effect = DROPEFFECT_COPY;
    if (index < 0)
        index = 0;
    CNode* pInserted = pSrc;
    CQBXID thisID = GetID();
    std::shared_ptr<CSaveLoad> pFileLeft;
    if (effect == DROPEFFECT_MOVE) {
        // Both calls need the item in its old place: FileLeft finds the old file through the
        // parent that the move is about to replace.
        if (pSrcFile != pDstFile) {
            pSrc->PrepareMoveToAnotherFile();
            pFileLeft = FileLeft(pSrc);
        }
        CQBXID srcID = pSrc->GetID();
        CQBEvent undo(pQBX, CQBEvent::ET_UNDOABLE_OPERATION,
                      std::make_unique<CQBEvUndo>(static_cast<Undo::UndoAction>(12), &srcID, &thisID), false, true);
        unsigned active = GetActiveChildrenCollection();
        // Taking the item out shifts those behind it: from position 2 to 5 within this item, the
        // insertion has to go to 4. From 5 to 2 nothing shifts.
        if (pSrcParent == this && FindIndex(pSrc, 0, active) < index)
            --index;
        if (pSrcParent) {
            bool bOk = MoveTreeFromParent(*pSrc, index);
            if (!bOk)
                _brassert_("bOk", kSource, __LINE__);
        } else {
            GetChildren(active).Insert(index, pSrc);
        }
    } else {
        if (pSrcParent)
            pInserted = pQBX->CreateTreeDuplicate(*pSrc, nullptr, nullptr);
        if (!pInserted)
            return nullptr;
        CQBXID insertedID = pInserted->GetID();
        CQBEvent undo(pQBX, CQBEvent::ET_UNDOABLE_OPERATION,
                      std::make_unique<CQBEvUndo>(static_cast<Undo::UndoAction>(7), &insertedID, &thisID), false,
                      true);
        GetChildren(GetActiveChildrenCollection()).Insert(index, pInserted);
    }
    // Commit and deletion wait until the item hangs in its new place, so an exception before this
    // point leaves its streams in the old file.
    if (effect == DROPEFFECT_MOVE && pSrcFile != pDstFile) {
        pSrc->CommitMoveToAnotherFile();
        if (pFileLeft)
            pFileLeft->DeleteStreams(*pSrc);
    }
    return pInserted;
}

bool CElement::MoveTreeFromParent(CNode& src, int index)
{
    auto* pSrcParent = dynamic_cast<CElement*>(src.GetParent());
    if (!pSrcParent) {
        _brassert_("pSrcParent", kSource, __LINE__);
        return false;
    }
    CNodeCollection& destination = GetChildren(GetActiveChildrenCollection());
    if (src.GetClosestFile(false) == GetClosestFile(true)) {
        bool bRes = pSrcParent->MoveItemInsideSameFile(src, destination, index);
        if (!bRes)
            _brassert_("bRes", kSource, __LINE__);
        return bRes;
    }
    auto* pSrcElem = dynamic_cast<CElement*>(&src);
    if (!pSrcElem) {
        _brassert_("pSrcElem", kSource, __LINE__);
        return false;
    }
    // The stored data stays behind in the old file, so the whole subtree must be in memory before
    // it leaves, and be dirty so that the new file gets it written.
    pSrcElem->MakeSureLoaded();
    for (int i = 0; i < pSrcElem->GetChildrenAllCount(); ++i) {
        if (auto* pChild = dynamic_cast<CElement*>(pSrcElem->GetNodeAll(i)))
            pChild->MakeSureLoadedDeep(false, -1);
    }
    pSrcElem->SetTreeDirty();
    // When the removal is refused nothing is inserted, or the item would hang in two lists.
    bool bRes = pSrcParent->RemoveChild(&src);
    if (!bRes) {
        _brassert_("bRes", kSource, __LINE__);
        return false;
    }
    return destination.Insert(index, &src);
}

// Much like AcceptNodeFrom with a move, but into collection 0, with no undo event of its own, and
// only for an item that already has a parent.
CNode* CElement::MoveNode(int index, CNode* pSrc)
{
    if (IsReadOnly()) {
        _brassert_("!IsReadOnly()", kSource, __LINE__);
        return nullptr;
    }
    if (!pSrc || !pSrc->GetParent()) {
        _brassert_("NULL != pSrc->GetParent()", kSource, __LINE__);
        return nullptr;
    }
    if (index < 0)
        index = 0;
    CNode* pParent = pSrc->GetParent();
    if (pParent == this && FindIndex(pSrc, 0, 0) < index)
        --index;
    bool bOtherFile = pSrc->GetClosestFile(false) != GetClosestFile(true);
    std::shared_ptr<CSaveLoad> pFileLeft = bOtherFile ? FileLeft(pSrc) : nullptr;
    if (bOtherFile) {
        if (auto* pSrcElem = dynamic_cast<CElement*>(pSrc)) {
            pSrcElem->MakeSureLoaded();
            for (int i = 0; i < pSrcElem->GetChildrenAllCount(); ++i) {
                if (auto* pChild = dynamic_cast<CElement*>(pSrcElem->GetNodeAll(i)))
                    pChild->MakeSureLoadedDeep(false, -1);
            }
            pSrcElem->SetTreeDirty();
        }
        pParent->RemoveChild(pSrc);
    } else {
        CSaveLoadManager* pManager = GetQBX() ? &GetQBX()->GetSaveLoadManager() : nullptr;
        // Only the move within one file takes this lock. Between files the old streams have to go,
        // which DeleteStreams sees to below.
        if (pManager)
            pManager->LockRemoving();
        try {
            pParent->RemoveChild(pSrc);
        } catch (...) {
            // The lock must be given back when RemoveChild throws too, or the manager would stay
            // locked after the exception has passed on.
            if (pManager)
                pManager->UnlockRemoving();
            throw;
        }
        if (pManager)
            pManager->UnlockRemoving();
    }
    GetChildren(0).Insert(index, pSrc);
    if (pSrc->GetClosestFile(true) != GetClosestFile(true))
        pSrc->CommitMoveToAnotherFile();
    if (pFileLeft)
        pFileLeft->DeleteStreams(*pSrc);
    return pSrc;
}

// Counts the hot spots from 0 among the active children. Too high a number asserts and gives null,
// on which AcceptNode accepts nothing.
CNode* CElement::GetChildrenHotSpot(int n)
{
    const CNodeCollection& children = GetChildren(GetActiveChildrenCollection());
    int iHotSpotChildren = -1;
    for (long i = 0; i < children.GetCount(); ++i) {
        auto* pElem = dynamic_cast<CElement*>(children.GetNode(i));
        if (pElem && pElem->IsHotSpot()) {
            if (++iHotSpotChildren == n)
                return pElem;
        }
    }
    _brassert_("iHotSpotChildren >= 0", kSource, __LINE__);
    return nullptr;
}

// Appends to out without emptying it, each item before its children. The kinds listed here give
// none of their children, but their parent still collects them, so a deep walk ends at them.
void CElement::CollectChildren(std::vector<CNode*>& out, bool bDeep) const
{
    switch (GetNodeType()) {
    case NT_FOLDER_LINK:
    case NT_FILE_LINK:
    case NT_FILE_MANAGER:
    case NT_DATABASE:
    case NT_FORM: return;
    default: break;
    }
    const CNodeCollection& children = GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        auto* pElem = dynamic_cast<CElement*>(children.GetNode(i));
        if (!pElem)
            continue;
        out.push_back(pElem);
        if (bDeep)
            pElem->CollectChildren(out, true);
    }
}

bool CElement::CanDescendantNodeBeMovedOut(const CNode* pDescendant) const
{
    if (GetReadOnly())
        return false;
    return CNode::CanDescendantNodeBeMovedOut(pDescendant);
}

// This class only passes the call down, so that a descendant whose kind has work to do is reached.
// Commit and rollback walk the same collection.
void CElement::PrepareMoveToAnotherFile()
{
    const CNodeCollection& children = GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i)
        children.GetNode(i)->PrepareMoveToAnotherFile();
}

void CElement::CommitMoveToAnotherFile()
{
    const CNodeCollection& children = GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i)
        children.GetNode(i)->CommitMoveToAnotherFile();
}

void CElement::RollbackMoveToAnotherFile()
{
    const CNodeCollection& children = GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i)
        children.GetNode(i)->RollbackMoveToAnotherFile();
}

// --- Node overrides --------------------------------------------------------------------

bool CElement::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    corestore::RaiseUnless(pOther != nullptr, "NULL != pNode", kSource);
    if (pOther == this)
        return true;
    if (!CNode::IsDataEqual(pOther, bDeep))
        return false;
    auto* pElement = dynamic_cast<const CElement*>(pOther);
    if (!pElement)
        return false;
    // Both sides are loaded before their fields are compared, so that an item not yet read in is
    // not taken for a different one.
    MakeSureLoaded_Const();
    pElement->MakeSureLoaded_Const();
    return m_nBackgroundIndex == pElement->m_nBackgroundIndex &&
           m_nPrintEnvironment == pElement->m_nPrintEnvironment && m_CaptionInfo == pElement->m_CaptionInfo &&
           m_ElementFlags == pElement->m_ElementFlags && m_nTodoLevel == pElement->m_nTodoLevel;
}

// Without bStrict, equal captions and plain texts are enough here once the base class agrees;
// bStrict also asks for equal colour, print environment, caption styles, flags and level.
bool CElement::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    corestore::RaiseUnless(pOther != nullptr, "NULL != pNode", kSource);
    if (pOther == this)
        return true;
    if (!CNode::IsSimilarTo(pOther, bDeep, bStrict))
        return false;
    auto* pElement = dynamic_cast<const CElement*>(pOther);
    if (!pElement || GetCaption() != pElement->GetCaption() || GetPlainText() != pElement->GetPlainText())
        return false;
    if (!bStrict)
        return true;
    return m_nBackgroundIndex == pElement->m_nBackgroundIndex &&
           m_nPrintEnvironment == pElement->m_nPrintEnvironment && m_CaptionInfo == pElement->m_CaptionInfo &&
           m_ElementFlags == pElement->m_ElementFlags && m_nTodoLevel == pElement->m_nTodoLevel;
}

std::string CElement::GetWebAddressToGo()
{
    std::string caption = GetCaption();
    std::string lower = ToLower(caption);
    // A caption with neither a dot nor "://" gets both ends added. The lower-case copy serves only
    // for searching, so the result keeps the caption's letter case.
    if (!caption.empty() && caption.find('.') == std::string::npos && lower.find("://") == std::string::npos)
        return "www." + caption + ".com";
    // The length test must come first. "a.b" has size 3, and 3 - 4 wraps to the value of npos,
    // which is also what the failed search for ".com" returns, so without the test "a.b" would
    // match.
    if (caption.size() >= 5 && lower.find(".com") == caption.size() - 4 && lower.find("www.") == std::string::npos)
        return "www." + caption;
    return caption;
}

void CElement::CollectEMails(CStringSet& out) const
{
    ::CollectEMails(GetCaption(), out);
}

unsigned CElement::GetMemSizeEstimateV() const
{
    return (m_pGridHeader ? m_pGridHeader->GetMemSizeEstimate() : 0) + m_CaptionInfo.GetMemSizeEstimate(false) +
           CNode::GetMemSizeEstimateV();
}

unsigned CElement::GetDiskSizeEstimateV() const
{
    return CNode::GetDiskSizeEstimateV() + m_CaptionInfo.GetDiskSizeEstimate() + GetContentDiskSize() + 61;
}

unsigned CElement::GetContentDiskSize() const
{
    if (!HasContent())
        return 0;
    // An unloaded item counts 0 here; it is not loaded for the sake of an estimate.
    if (m_bFullyLoaded)
        return m_pGridHeader ? m_pGridHeader->GetDiskSizeEstimate() : 0;
    return 0;
}

// Visits an element and then its children in order. When fn returns false, what lies below that
// element is skipped but its siblings are still visited. A child that is no element arrives as
// null and ends its branch.
void CElement::TraverseElements(CElement* pElement, const std::function<bool(CElement*)>& fn)
{
    if (!pElement || !fn(pElement))
        return;
    for (int i = 0; i < pElement->GetChildrenAllCount(); ++i)
        TraverseElements(AsElement(pElement->GetNodeAll(i)), fn);
}

void CElement::TraverseElements(const CElement* pElement, const std::function<bool(const CElement*)>& fn)
{
    if (!pElement || !fn(pElement))
        return;
    for (int i = 0; i < pElement->GetChildrenAllCount(); ++i)
        TraverseElements(AsElement(pElement->GetNodeAll(i)), fn);
}

// --- Item information --------------------------------------------------------------

std::string CElement::GetItemInfo() const
{
    std::string info = "Caption: " + GetCaption() + "\r\n\r\n";
    info += "Type: " + NodeTypeName() + "\r\n";
    std::string location;
    if (!GetParent()) {
        location = "Overview";
    } else if (auto* pParent = dynamic_cast<const CElement*>(GetParent())) {
        location = pParent->GetCaption();
    }
    std::string path = GetFilePath();
    if (!path.empty())
        location += " (" + path + ")";
    info += "Location: " + location + "\r\n";
    std::string size;
    unsigned own = GetMemSizeEstimate(true);
    if (own != 0) {
        GetSizeText(size, own);
        info += "Size: " + size + "\r\n";
    }
    // A figure equal to the item's own size would only repeat the line above, so it is left out.
    unsigned tree = GetTreeMemSizeEstimate(true, false);
    if (tree != 0 && tree != own) {
        GetSizeText(size, tree);
        info += "Size with children: " + size + "\r\n";
    }
    if (!path.empty()) {
        std::string posixPath = path;
        std::replace(posixPath.begin(), posixPath.end(), '\\', '/');
        // With an error code, file_size does not throw for a missing file; both lines about the
        // disk are then left out.
        std::error_code error;
        auto fileSize = std::filesystem::file_size(posixPath, error);
        if (!error) {
            GetSizeText(size, static_cast<double>(fileSize));
            info += "File Size on disk: " + size + "\r\n";
            GetSizeText(size, GetTreeDiskSizeEstimate(true));
            info += "Size on disk with child Files " + size + "\r\n";
        }
    }
    auto dateLine = [&info](const char* label, const COleDateTime& when) {
        // Dates count in days, so 0.5 / 86400 is half a second. A time that close to date 0 is
        // taken as not set and gets no line; an exact comparison could fail on rounding.
        bool bZero = when.GetStatus() == COleDateTime::valid && std::fabs(when.m_dt) < 0.5 / 86400.0;
        if (bZero)
            return;
        std::string date = WinDateTime::GetDate(CDate(when), 1);
        std::string time = WinDateTime::GetTime(OleDateTime2Time(when));
        info += std::string(label) + date + " " + time + "\r\n";
    };
    dateLine("Created: ", GetCreationTime());
    dateLine("Modified: ", GetModificationTime());
    // The item itself is taken off the count: 1 leaves 0 and no line, 2 gives "1 item", 3 gives "2
    // items".
    long n = CalcTreeSize(true) - 1;
    if (n != 0) {
        std::string count;
        numstr_formatted(n, count);
        info += "\r\nContains: " + count + " item" + (n == 1 ? "" : "s") + "\r\n";
    }
    return info;
}
