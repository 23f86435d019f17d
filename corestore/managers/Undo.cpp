/*
 * Keeps what items were like before a change and puts that back on request. CUndo::Create picks a
 * record class by action number, Init fills the record while the old state still stands, and
 * Execute restores it and hands back an opposite record that can reverse the restoring. CUndoBatch
 * holds the records of one step, runs them from the front and takes the opposites in their place,
 * so the same batch serves undo and redo in turn. Records name items by identifier, never by
 * pointer, and are told through OnNodeDeleted when an item goes. Several of them own an item or a
 * copy that stands outside the tree and delete it in their destructor.
 */
#include "corestore/managers/Undo.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/DefaultTemplates.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/NumberManager.h"
#include "corestore/managers/Templates.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/GridHeader.h"
#include "corestore/tree/NodeMap.h"
#include "corestore/tree/SelectionInfo.h"
#include "corestore/Raise_p.h"
#include "foundation/QBXException.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace {
constexpr char kSource[] = "Undo";
constexpr std::size_t kRecordBlock = 64;

// The default context knows which items are shown expanded; without one no
// item counts as expanded.
bool IsExpandedInDefaultContext(CQBX* pQBX, const CQBXID& id)
{
    return pQBX && pQBX->GetContextManager().IsExpandedInDefaultContext(id);
}
}  // namespace

QBX_IMPLEMENT_FIXED_ALLOC(CUndoRemove, kRecordBlock)
QBX_IMPLEMENT_FIXED_ALLOC(CUndoInsert, kRecordBlock)
QBX_IMPLEMENT_FIXED_ALLOC(CUndoMove, kRecordBlock)
QBX_IMPLEMENT_FIXED_ALLOC(CUndoElement, kRecordBlock)
QBX_IMPLEMENT_FIXED_ALLOC(CUndoFile, kRecordBlock)
QBX_IMPLEMENT_FIXED_ALLOC(CUndoExternal, kRecordBlock)
QBX_IMPLEMENT_FIXED_ALLOC(CUndoEdit, kRecordBlock)
QBX_IMPLEMENT_FIXED_ALLOC(CUndoChildrenOrder, kRecordBlock)
QBX_IMPLEMENT_FIXED_ALLOC(CUndoComplete, kRecordBlock)
QBX_IMPLEMENT_FIXED_ALLOC(CUndoFilter, kRecordBlock)
QBX_IMPLEMENT_FIXED_ALLOC(CUndoBatch, kRecordBlock)

const char* Undo::GetDescription(UndoAction action)
{
    // Indexed by the action's number, so the order is fixed and must agree with the ranges in
    // CUndo::Create. Texts may repeat: 9 and 13 both read "Drag", but the first is made as a
    // CUndoInsert and the second as a CUndoMove.
    static const char* const kDescriptions[] = {
        "",
        "Delete",
        "Cut",
        "Send To File",
        "Remove Drag",
        "Insert",
        "Import",
        "Copy",
        "Transporter",
        "Drag",
        "Run Report",
        "Paste",
        "Move",
        "Drag",
        "Delete",
        "Caption",
        "Bold",
        "Italic",
        "Underline",
        "Strikeout",
        "Subscript",
        "Superscript",
        "Caption Color",
        "Insert Column",
        "Add Column",
        "Paste Column",
        "Delete Column",
        "Clear Column",
        "Move Column Left",
        "Move Column Right",
        "Join Columns",
        "Background Color",
        "Grid Header",
        "Todo",
        "Mark as read",
        "Checkmark",
        "Checkmark State",
        "Hotspot",
        "Read-Only",
        "Retain Edit State",
        "Search Barrier",
        "Locked for Delete",
        "Form Reply",
        "New Mail",
        "File Attributes",
        "Bookmark",
        "Template",
        "Link",
        "Tickler",
        "Numbering",
        "Edit",
        "Sort",
        "Sort Column",
        "Split",
        "Insert",
        "Join",
        "Change",
        "Add to Filter",
        "Remove from Filter",
        "Add to Folder",
        "Remove from Folder",
    };
    // Stops the build when a text is added or dropped without a look at the bound 60 below, which
    // has to stay one less than this count.
    static_assert(std::size(kDescriptions) == 61);
    if (action < 0 || action > 60)
        return "";
    return kDescriptions[action];
}

// --- CUndo ---------------------------------------------------------------------

CUndo* CUndo::Create(Undo::UndoAction action, CQBX* pQBX)
{
    // The caller owns the new record, which is empty until its Init succeeds. Action 0, action 56
    // and numbers outside 1 to 60 have no record class and give null, so the result must be
    // checked. For example 12 gives a CUndoMove and 15 a CUndoElement.
    if (action >= 1 && action <= 4)
        return new CUndoRemove(action, pQBX);
    if (action >= 5 && action <= 11)
        return new CUndoInsert(action, pQBX);
    if (action >= 12 && action <= 14)
        return new CUndoMove(action, pQBX);
    if (action >= 15 && action <= 43)
        return new CUndoElement(action, pQBX);
    if (action == 44)
        return new CUndoFile(action, pQBX);
    if (action >= 45 && action <= 49)
        return new CUndoExternal(action, pQBX);
    if (action == 50)
        return new CUndoEdit(action, pQBX);
    if (action == 51 || action == 52)
        return new CUndoChildrenOrder(action, pQBX);
    if (action >= 53 && action <= 55)
        return new CUndoComplete(action, pQBX);
    if (action >= 57 && action <= 60)
        return new CUndoFilter(action, pQBX);
    return nullptr;
}

// Finds items that stand outside the tree as well, which the records need for removed items and
// private copies. A null identifier or a record without a document finds nothing, so callers can
// pass a cleared identifier without a test of their own.
CNode* CUndo::Lookup(const CQBXID& id) const
{
    if (!m_pQBX || id.IsNull())
        return nullptr;
    return m_pQBX->GetNodeByID(id, false, true);
}

// True for an item the document still knows but does not have in its tree. Lookup comes first
// because it also covers the missing document and the null identifier, before m_pQBX is used
// directly.
bool CUndo::IsOutsideTree(const CQBXID& id) const
{
    return Lookup(id) != nullptr && m_pQBX->GetNodeByID(id, true, true) == nullptr;
}

// This is how a record gives up an item it owns. Ownership is not stored but read from the tree at
// that moment: an item that an undo has put back in the tree is left alone, one still outside goes
// with its record.
void CUndo::DeleteIfOutside(const CQBXID& id)
{
    if (!IsOutsideTree(id))
        return;
    try {
        m_pQBX->DeleteNode(id, true, true, Undo::UA_NONE);
    } catch (const CQBXException& e) {
        // A destructor must not throw; the item stays with the document,
        // which frees it at its end.
        e.ReportError(nullptr, "Forgetting an undo step", false);
    }
}

// Null means that the record is of no use and its creator has to delete it; m_Item is then left as
// it was. The identifier is taken from the node found, not from the argument.
CNode* CUndo::Init(const CQBXID* pID1, const CQBXID*)
{
    CNode* pNode = pID1 ? Lookup(*pID1) : nullptr;
    if (pNode)
        m_Item = pNode->GetID();
    return pNode;
}

// The overrides call this first to get the node they work on: the one passed in, or else the
// recorded item, or null when that is gone.
CNode* CUndo::Apply(CNode* pItem)
{
    return pItem ? pItem : Lookup(m_Item);
}

// The caller owns what is put in the vector. False comes back, with the vector empty, when the
// action has no opposite or the item no longer exists.
bool CUndo::Execute(std::vector<CUndo*>& opposite)
{
    opposite.clear();
    CUndo* pOpposite = CreateOpposite();
    if (!pOpposite)
        return false;
    // The opposite has to take its state before Apply changes the item, or it would record the
    // restored state. With caption "B" now and "A" in this record, the opposite takes "B", then
    // Apply writes "A", and running the opposite later brings "B" back.
    if (CNode* pItem = pOpposite->Init(&m_Item, nullptr)) {
        pOpposite->CopySelectStatus(*this);
        Apply(pItem);
        opposite.push_back(pOpposite);
    } else {
        delete pOpposite;
    }
    return !opposite.empty();
}

// True tells CUndoBatch::OnNodeDeleted to delete this record. The identifier is cleared before
// that, so that a destructor which frees m_Item does not look up the item that is just being
// deleted.
bool CUndo::OnNodeDeleted(const CQBXID& id)
{
    if (id != m_Item)
        return false;
    m_Item.SetNull();
    return true;
}

// Without its main item a record is finished, hence true. Losing the second one, such as a parent
// or a copy, only clears that reference; the record stays and its Execute or Apply copes with the
// null identifier.
bool CUndo::ForgetItemOr(const CQBXID& id, CQBXID& other)
{
    if (id == m_Item) {
        m_Item.SetNull();
        return true;
    }
    if (id == other)
        other.SetNull();
    return false;
}

// A missing item or copy counts as different, so a record is not taken for unchanged when there is
// nothing left to compare.
bool CUndo::DataEqual(const CQBXID& copy, bool bDeep) const
{
    CNode* pItem = Lookup(m_Item);
    CNode* pCopy = Lookup(copy);
    return pItem && pCopy && pItem->IsDataEqual(pCopy, bDeep);
}

void CUndo::CopySelectStatus(const CUndo& other)
{
    m_bCurrent = other.m_bCurrent;
    m_bSelected = other.m_bSelected;
    m_nPosition = other.m_nPosition;
    m_bExpanded = other.m_bExpanded;
}

// --- CUndoBaseMove ---------------------------------------------------------------

namespace {
// Empty for a node that is not a CElement; the callers then keep the time they already hold.
std::optional<COleDateTime> TimeOf(const CNode* pNode)
{
    const CElement* pElement = AsElement(pNode);
    return pElement ? std::optional<COleDateTime>(pElement->GetModificationTime()) : std::nullopt;
}
}  // namespace

// Records a place in one of two ways. An item in the tree gives its own parent, index and previous
// sibling, and pID2 only adds the time of the other parent. An item outside the tree has no place
// of its own, so pID2 names the place it is about to get. Null when the item, or a second item
// that was named, cannot be found.
CNode* CUndoBaseMove::Init(const CQBXID* pID1, const CQBXID* pID2)
{
    CNode* pItem = pID1 ? Lookup(*pID1) : nullptr;
    if (!pItem)
        return nullptr;
    m_Item = pItem->GetID();
    CNode* pParent = pItem->GetParent();
    if (pParent) {
        // GetIndexesOf also sets m_nCollection, so it has to run before the children are read. For
        // the third child the index is 2 and m_After names the child at 1; for the first child the
        // index is 0 and m_After stays null.
        m_nIndex = pParent->GetIndexesOf(*pItem, m_nCollection);
        if (m_nIndex > 0)
            m_After = pParent->GetChildren(m_nCollection).GetNode(m_nIndex - 1)->GetID();
        m_Parent = pParent->GetID();
        if (const std::optional<COleDateTime> time = TimeOf(pParent))
            m_ParentTime = *time;
    }
    if (pID2 && !pID2->IsNull()) {
        CNode* pSecond = Lookup(*pID2);
        if (!pSecond)
            return nullptr;
        // In a move the second item is the target. Its time before the move is kept because
        // CUndoMove::Execute takes the item out of it again and then gives that time back.
        if (pParent) {
            if (const std::optional<COleDateTime> time = TimeOf(pSecond))
                m_SecondTime = *time;
        } else {
            // Index -1 without a previous sibling stands for the end of the collection in
            // InsertAtRecordedPlace.
            m_nCollection = pSecond->GetActiveChildrenCollection();
            m_nIndex = -1;
            m_After = CQBXID();
            m_Parent = pSecond->GetID();
            if (const std::optional<COleDateTime> time = TimeOf(pSecond))
                m_ParentTime = *time;
        }
    }
    return pItem;
}

// A record survives the loss of the parent: CUndoRemove then puts the item under the root, while
// CUndoMove does nothing and reports false.
bool CUndoBaseMove::OnNodeDeleted(const CQBXID& id)
{
    return ForgetItemOr(id, m_Parent);
}

// Tries the recorded previous sibling first and the index second. With three children an index of
// 1 is used as it is, while 5 and -1 both become 3, the end. A collection that the target does not
// have is replaced by collection 0.
bool CUndoBaseMove::InsertAtRecordedPlace(CNode& target, CNode& item) const
{
    unsigned collection = target.IsValidChildrenCollection(m_nCollection) ? m_nCollection : 0;
    long count = target.GetChildren(collection).GetCount();
    // Children may have gone since; the place is held inside the collection.
    long index = m_nIndex < 0 || m_nIndex > count ? count : m_nIndex;
    if (const long after = AfterRecordedSibling(target, collection); after >= 0)
        index = after;
    return target.InsertNode(static_cast<int>(index), &item, collection) != nullptr;
}

// The sibling is a better mark than the index once other children have come or gone in front of
// it. If it now stands at 4 the answer is 5, whatever index was recorded. The answer is -1, and
// the index decides, when there was no previous sibling, when it has gone or stands under another
// parent, or when another collection is used.
long CUndoBaseMove::AfterRecordedSibling(const CNode& target, unsigned collection) const
{
    if (m_After.IsNull() || collection != m_nCollection || !target.IsValidChildrenCollection(collection))
        return -1;
    const CNode* pAfter = Lookup(m_After);
    if (!pAfter || pAfter->GetParent() != &target)
        return -1;
    const long position = target.GetChildren(collection).FindIndex(pAfter);
    return position < 0 ? -1 : position + 1;
}

// Called after the insert or the move, so that the recorded time is the last one written. An
// identifier that is null or unknown, or that names something other than a CElement, is passed
// over.
void CUndoBaseMove::SetTime(const CQBXID& id, const COleDateTime& time) const
{
    if (auto* pElement = dynamic_cast<CElement*>(Lookup(id)))
        pElement->SetModificationTime(time);
}

// --- CUndoRemove -------------------------------------------------------------------

CUndoRemove::~CUndoRemove()
{
    // The removed item lives on outside the tree for as long as it can be put back. Dropping the
    // record without an undo deletes it for good; after an undo it is in the tree again and stays.
    DeleteIfOutside(m_Item);
}

CNode* CUndoRemove::Init(const CQBXID* pID1, const CQBXID* pID2)
{
    CNode* pItem = CUndoBaseMove::Init(pID1, pID2);
    if (!pItem)
        return nullptr;
    // Asked before the conversion below, because m_Item may afterwards name another node than the
    // one that was the default template.
    m_bDefaultTemplate = m_pQBX->GetDefaultTemplates().IsDefaultTemplate(pItem->GetID());
    CNode* pParent = pItem->GetParent();
    // Children of such a parent are turned into a node of their own, and the record then names
    // that node in place of the child. The parent, index and sibling recorded by the base still
    // describe where the child stood.
    if (pParent && pParent->IsConvertOnCopyChild()) {
        CNodeVector one;
        one.push_back(pItem);
        CNode* pAsOneNode = pParent->ConvertOnCopyChild(one, true);
        if (!pAsOneNode)
            _brassert_("pAsOneNode", kSource, __LINE__);
        m_Item = pAsOneNode ? pAsOneNode->GetID() : CQBXID();
        return pAsOneNode;
    }
    return pItem;
}

bool CUndoRemove::Execute(std::vector<CUndo*>& opposite)
{
    opposite.clear();
    CNode* pItem = Lookup(m_Item);
    if (!pItem)
        return false;
    // The parent has to be in the tree, not merely known: if it has itself been removed since, the
    // item goes under the root element, where the user can still reach it.
    CNode* pTarget = m_Parent.IsNull() ? nullptr : m_pQBX->GetNodeByID(m_Parent, true, true);
    bool bFallback = false;
    if (!pTarget) {
        pTarget = m_pQBX->GetRootElement();
        bFallback = true;
    }
    if (!pTarget)
        return false;
    CQBXID targetID = pTarget->GetID();
    auto* pOpposite = new CUndoInsert(Undo::UA_INSERT, m_pQBX);
    // The target's present time goes into the opposite as its parent time, and
    // CUndoInsert::Execute gives it back when the item leaves the tree again.
    if (!pItem->IsConvertOnCopyChild()) {
        // Recorded first: the item is not in the tree, so the target becomes
        // its recorded place.
        if (!pOpposite->Init(&m_Item, &targetID)) {
            delete pOpposite;
            return false;
        }
        pOpposite->CopySelectStatus(*this);
    }
    if (auto* pElement = dynamic_cast<CElement*>(pItem))
        pElement->SetTreeDirty();
    if (!InsertAtRecordedPlace(*pTarget, *pItem)) {
        delete pOpposite;
        return false;
    }
    // Such an item is recorded only after the insert, from the place it then has. If it can no
    // longer be found under its identifier the undo still counts as done, but without an opposite
    // there is nothing to redo.
    if (pItem->IsConvertOnCopyChild()) {
        if (!pOpposite->Init(&m_Item, &targetID)) {
            delete pOpposite;
            return true;
        }
        pOpposite->CopySelectStatus(*this);
    } else if (!bFallback) {
        // Left out under the root, since m_ParentTime belongs to the parent that is gone and says
        // nothing about the root element.
        SetTime(targetID, m_ParentTime);
    }
    if (m_bDefaultTemplate)
        m_pQBX->GetDefaultTemplates().SetDefaultTemplate(pItem, true);
    opposite.push_back(pOpposite);
    return true;
}

// --- CUndoInsert -------------------------------------------------------------------

bool CUndoInsert::Execute(std::vector<CUndo*>& opposite)
{
    opposite.clear();
    // The redo of a record or field may keep a copy made of it (a form of a
    // record's values); what leaves the tree is the item itself.
    CNode* pItem = Lookup(m_Item);
    // The opposite is filled while the item still stands in the tree, because its Init reads the
    // parent, the index and the previous sibling from there. After RemoveNode that place could not
    // be found out any more.
    auto* pOpposite = new CUndoRemove(Undo::UA_DELETE, m_pQBX);
    if (!pItem || !pOpposite->Init(&m_Item, nullptr)) {
        delete pOpposite;
        return false;
    }
    // Fetched before the removal, after which the item no longer leads to its parent. It may be
    // null when the parent is not a CElement, so the time is set only after a test.
    auto* pParent = dynamic_cast<CElement*>(pItem->GetParent());
    if (!pParent)
        _brassert_("pParent", kSource, __LINE__);
    pOpposite->CopySelectStatus(*this);
    // A data file is closed while its node is still in the tree; CUndoComplete::Execute keeps the
    // same order.
    if (const CFileNode* pFile = pItem->IsFile())
        m_pQBX->GetSaveLoadManager().CloseFile(const_cast<CFileNode*>(pFile), true, false, true);
    if (!m_pQBX->RemoveNode(pItem->GetID(), false)) {
        delete pOpposite;
        return false;
    }
    m_pQBX->FireAllSwapNodeID();
    if (pParent)
        pParent->SetModificationTime(m_ParentTime);
    opposite.push_back(pOpposite);
    return true;
}

// --- CUndoMove -----------------------------------------------------------------------

bool CUndoMove::Execute(std::vector<CUndo*>& opposite)
{
    opposite.clear();
    CNode* pItem = Lookup(m_Item);
    // There is no fallback to the root here, unlike in CUndoRemove: the item is in use where it
    // stands, so without the old parent it stays there and the step is skipped.
    auto* pParent = dynamic_cast<CElement*>(m_Parent.IsNull() ? nullptr : Lookup(m_Parent));
    if (!pItem || !pParent)
        return false;
    CNode* pFrom = pItem->GetParent();
    CQBXID fromID = pFrom ? pFrom->GetID() : CQBXID();
    auto* pOpposite = new CUndoMove(m_Action, m_pQBX);
    // Records where the item stands now and, as the second time, the present time of the parent it
    // goes back to. It has to come before AcceptNodeFrom changes both.
    if (!pOpposite->Init(&m_Item, &m_Parent)) {
        delete pOpposite;
        return false;
    }
    pOpposite->CopySelectStatus(*this);
    long index = m_nIndex;
    // The recorded index does not count the item at its present place, but AcceptNodeFrom is given
    // a place among the children as they stand. If A was recorded at 2 in B, C, A and the order is
    // now A, B, C, then A stands at 0, before 2, and the index becomes 3, behind C.
    if (pFrom == pParent && pParent->GetIndexOf(*pItem, m_nCollection) < index)
        ++index;
    // Counted with the item where it stands now, as the place is taken.
    if (const long after = AfterRecordedSibling(*pParent, m_nCollection); after >= 0)
        index = after;
    if (!pParent->AcceptNodeFrom(static_cast<int>(index), pItem, DROPEFFECT_MOVE, nullptr)) {
        delete pOpposite;
        return false;
    }
    pParent->SetModificationTime(m_ParentTime);
    // For a move from A to B the record holds A as its parent, and its undo takes the item out of
    // B, so B gets the second time. Within one parent this is skipped, or it would overwrite the
    // time just set above.
    if (!fromID.IsNull() && fromID != m_Parent)
        SetTime(fromID, m_SecondTime);
    opposite.push_back(pOpposite);
    return true;
}

// --- CUndoBase ---------------------------------------------------------------------------

CNode* CUndoBase::Init(const CQBXID* pID1, const CQBXID* pID2)
{
    CNode* pItem = CUndo::Init(pID1, pID2);
    if (const std::optional<COleDateTime> time = TimeOf(pItem))
        m_ModificationTime = *time;
    return pItem;
}

// The Apply methods call this last, so that the recorded time stands whatever the setters before
// it did to the modification time. A node that is not a CElement is returned untouched.
CNode* CUndoBase::RestoreTime(CNode* pItem) const
{
    if (!pItem)
        pItem = Lookup(m_Item);
    if (auto* pElement = dynamic_cast<CElement*>(pItem))
        pElement->SetModificationTime(m_ModificationTime);
    return pItem;
}

// --- CUndoElement ---------------------------------------------------------------------

CUndoElement::~CUndoElement() = default;

// Takes the same set of attributes for each of the actions 15 to 43, whichever of them is about to
// change, so the action number only matters for the choice of class and the text.
CNode* CUndoElement::Init(const CQBXID* pID1, const CQBXID* pID2)
{
    auto* pElement = dynamic_cast<CElement*>(CUndoBase::Init(pID1, pID2));
    if (!pElement)
        return nullptr;
    m_nBackgroundIndex = pElement->GetBackgroundIndex();
    m_CaptionInfo = pElement->GetCaptionInfo();
    // A copy of its own, because the element's header can change or go while the record waits.
    m_pGridHeader.reset(pElement->GetGridHeaderPtr() ? new CGridHeader(*pElement->GetGridHeaderPtr()) : nullptr);
    m_ElementFlags = pElement->GetElementFlags();
    m_nTodoLevel = pElement->GetTodoLevel();
    m_bWasRead = pElement->IsWasRead();
    if (auto* pNote = dynamic_cast<CNoteNode*>(pElement); pNote && pNote->GetNodeType() == NT_NOTE)
        m_bFormReply = pNote->IsFormReply();
    return pElement;
}

// Writes back the whole set that Init took, not just the attribute the action is named for.
// Changes made to another of these attributes outside the undo steps are therefore put back too.
CNode* CUndoElement::Apply(CNode* pItem)
{
    auto* pElement = dynamic_cast<CElement*>(CUndo::Apply(pItem));
    if (!pElement)
        return nullptr;
    pElement->SetBackgroundIndex(static_cast<OURCOLOR>(m_nBackgroundIndex));
    pElement->SetCaptionInfoWithNotify(m_CaptionInfo);
    if (m_pGridHeader)
        pElement->SetGridHeader(*m_pGridHeader);
    pElement->SetElementFlags(m_ElementFlags);
    pElement->SetTodoLevel(static_cast<TodoLevel>(m_nTodoLevel));
    if (pElement->IsWasRead() != m_bWasRead)
        pElement->SetWasRead(m_bWasRead);
    if (auto* pNote = dynamic_cast<CNoteNode*>(pElement); pNote && pNote->GetNodeType() == NT_NOTE)
        pNote->SetFormReply(m_bFormReply);
    return RestoreTime(pElement);
}

// --- CUndoFile ---------------------------------------------------------------------------

CNode* CUndoFile::Init(const CQBXID* pID1, const CQBXID* pID2)
{
    CNode* pItem = pID1 ? Lookup(*pID1) : nullptr;
    auto* pFile = dynamic_cast<CFileNode*>(pItem);
    // The host cannot be asked here to open a data file that is closed, so a
    // closed one gives no record.
    if (!pFile || !pFile->IsFile() || !pFile->IsOpen())
        return nullptr;
    // Called only after the tests, so that a refused file leaves the record empty.
    CUndoBase::Init(pID1, pID2);
    m_bShared = pFile->IsShared();
    m_bAppearInWriteMove = pFile->GetFileFlags().IsFlagOn(CFileNode::FF_APPEAR_IN_WRITE_MOVE);
    m_nReleaseMethod = pFile->GetReleaseIdleMethod();
    return pFile;
}

CNode* CUndoFile::Apply(CNode* pItem)
{
    auto* pFile = dynamic_cast<CFileNode*>(CUndo::Apply(pItem));
    if (!pFile)
        return nullptr;
    // When the three settings already agree none of the setters is called. They are also left
    // alone when the file has been closed since the record was made; the modification time is
    // restored in either case.
    bool bSame = pFile->IsShared() == m_bShared &&
                 pFile->GetFileFlags().IsFlagOn(CFileNode::FF_APPEAR_IN_WRITE_MOVE) == m_bAppearInWriteMove &&
                 pFile->GetReleaseIdleMethod() == m_nReleaseMethod;
    if (!bSame && pFile->IsOpen()) {
        pFile->SetShared(m_bShared);
        pFile->SetAppearInWriteMove(m_bAppearInWriteMove);
        pFile->SetReleaseIdleMethod(m_nReleaseMethod);
    }
    return RestoreTime(pFile);
}

// --- CUndoExternal -----------------------------------------------------------------------

CNode* CUndoExternal::Init(const CQBXID* pID1, const CQBXID* pID2)
{
    // Bookmarks, templates, links, numbers and reminders are kept by managers under the item's
    // identifier and not in the item. That is why this record starts from CUndo and takes no
    // modification time.
    CNode* pItem = CUndo::Init(pID1, pID2);
    if (!pItem)
        return nullptr;
    m_bBookmark = m_pQBX->GetBookmarkMgr().HaveBookmark(m_Item);
    m_bTemplate = m_pQBX->GetTemplates().IsTemplate(m_Item);
    m_Chain = m_pQBX->GetLinkMgr().GetChainOf(m_Item);
    // A null chain identifier stands for an item without a link, and Apply compares against it in
    // that sense.
    m_bLinked = !m_Chain.IsNull();
    NumberType style = ntNone;
    m_pQBX->GetNumberManager().GetNumber(m_Item, style, m_bMultiLevel, m_cNumberPrefix, m_cNumberSuffix);
    m_nNumber = style;
    const CTicklerData* pTickler = m_pQBX->GetTicklerManager().GetTickler(m_Item);
    m_bTickler = pTickler != nullptr;
    if (pTickler) {
        m_TicklerDue = pTickler->GetDueTime();
        m_TicklerLastDone = pTickler->GetLastDoneTime();
        m_bTicklerMove = pTickler->GetMoveToTopOfSelector();
        m_nTicklerRecurDays = pTickler->GetRecurDays();
    }
    return pItem;
}

CNode* CUndoExternal::Apply(CNode* pItem)
{
    pItem = CUndo::Apply(pItem);
    if (!pItem)
        return nullptr;
    CBookmarkMgr& bookmarks = m_pQBX->GetBookmarkMgr();
    if (m_bBookmark)
        bookmarks.AddBookmark(m_Item);
    else if (bookmarks.HaveBookmark(m_Item))
        bookmarks.RemoveBookmark(m_Item);
    CTemplates& templates = m_pQBX->GetTemplates();
    if (m_bTemplate)
        templates.AddTemplate(m_Item);
    else if (templates.IsTemplate(m_Item))
        templates.RemoveTemplate(m_Item);
    CLinkMgr& links = m_pQBX->GetLinkMgr();
    // An item that is still in the recorded chain is not touched. Otherwise it leaves its present
    // chain first and then joins the recorded one; if it had none, it simply ends up without a
    // link.
    if (links.GetChainOf(m_Item) != m_Chain) {
        links.RemoveLink(m_Item, false);
        // A chain dissolved since is made again under its identifier.
        if (m_bLinked && !links.HaveChain(m_Chain))
            links.RestoreChain(m_Chain);
        if (m_bLinked)
            links.AddLink(m_Item, m_Chain);
    }
    m_pQBX->GetNumberManager().SetNumber(m_Item, static_cast<NumberType>(m_nNumber), m_bMultiLevel, m_cNumberPrefix,
                                         m_cNumberSuffix);
    CTicklerManager& ticklers = m_pQBX->GetTicklerManager();
    // Goes through the record's own setters, because SetTicklerTime would also set the item's
    // to-do level to 0. The setters ignore a value that is already there, so an unchanged reminder
    // announces nothing. A reminder made since the record was taken is deleted in the other
    // branch.
    if (m_bTickler) {
        CTicklerData* pTickler = ticklers.GetTickler(m_Item);
        if (!pTickler)
            pTickler = ticklers.CreateTickler(m_Item);
        if (pTickler) {
            pTickler->SetDueTime(m_TicklerDue);
            pTickler->SetLastDoneTime(m_TicklerLastDone);
            pTickler->SetMoveToTopOfSelector(m_bTicklerMove);
            pTickler->SetRecurDays(m_nTicklerRecurDays);
        }
    } else if (ticklers.GetTickler(m_Item)) {
        ticklers.DeleteTickler(m_Item);
    }
    return pItem;
}

// --- CUndoEdit -------------------------------------------------------------------------------

CUndoEdit::~CUndoEdit()
{
    // The copy belongs to this record alone and never enters the tree through it, so it goes with
    // the record.
    DeleteIfOutside(m_Copy);
}

CNode* CUndoEdit::Init(const CQBXID* pID1, const CQBXID* pID2)
{
    // An item without a parent is refused. The state is kept as a full duplicate outside the tree,
    // so the record does not need to know which parts of the item an edit can touch.
    CNode* pItem = pID1 ? Lookup(*pID1) : nullptr;
    if (!pItem || !pItem->GetParent())
        return nullptr;
    CUndoBase::Init(pID1, pID2);
    CNode* pCopy = m_pQBX->CreateDuplicate(pItem, nullptr);
    if (!pCopy)
        return nullptr;
    m_Copy = pCopy->GetID();
    return pItem;
}

// The copy's data goes into the existing item, which keeps its identifier and its place, so other
// records and manager entries still name the right item. If the copy is gone the item is returned
// as it is.
CNode* CUndoEdit::Apply(CNode* pItem)
{
    pItem = CUndo::Apply(pItem);
    CNode* pCopy = Lookup(m_Copy);
    if (!pItem || !pCopy)
        return pItem;
    pItem->CopyNodeDataWithNotify(*pCopy);
    return RestoreTime(pItem);
}

// Compares the item's own data with the copy and leaves the children out, since an edit record
// does not restore children either.
bool CUndoEdit::IsUnchanged() const
{
    return DataEqual(m_Copy, false);
}

bool CUndoEdit::OnNodeDeleted(const CQBXID& id)
{
    return ForgetItemOr(id, m_Copy);
}

// --- CUndoChildrenOrder ----------------------------------------------------------------------

CUndoChildrenOrder::~CUndoChildrenOrder()
{
    // Each identifier is judged on its own: items that are in the tree stay, and entries cleared
    // by OnNodeDeleted are passed over by the lookup.
    DeleteIfOutside(m_Item);
    for (const CQBXID& child : m_Children)
        DeleteIfOutside(child);
}

CNode* CUndoChildrenOrder::Init(const CQBXID* pID1, const CQBXID* pID2)
{
    CNode* pItem = CUndoBase::Init(pID1, pID2);
    if (!pItem)
        return nullptr;
    m_Children.clear();
    m_Children.reserve(20);
    // Only collection 0 is recorded, and Apply rebuilds only that one; children in other
    // collections are not affected.
    const CNodeCollection& children = pItem->GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        CNode* pChild = children.GetNode(i);
        if (!pChild) {
            _brassert_("pChild", kSource, __LINE__);
            continue;
        }
        m_Children.push_back(pChild->GetID());
    }
    return pItem;
}

CNode* CUndoChildrenOrder::Apply(CNode* pItem)
{
    pItem = CUndo::Apply(pItem);
    if (!pItem)
        return nullptr;
    // Rebuilds the collection instead of sorting it: it is emptied, then filled in the recorded
    // order. If a, b, c was sorted to c, a, b, this gives a, b, c again.
    CNodeCollection& children = pItem->GetChildren(0);
    children.RemoveAll();
    for (const CQBXID& id : m_Children) {
        CNode* pChild = id.IsNull() ? nullptr : Lookup(id);
        // A child that has a parent at this point has been moved somewhere else since; adding it
        // here would make it stand in two places.
        if (pChild && !pChild->GetParent())
            children.Add(pChild);
    }
    return RestoreTime(pItem);
}

bool CUndoChildrenOrder::OnNodeDeleted(const CQBXID& id)
{
    if (id == m_Item) {
        m_Item.SetNull();
        return true;
    }
    auto it = std::find(m_Children.begin(), m_Children.end(), id);
    if (it == m_Children.end())
        return false;
    // Cleared before returning true, because the batch then deletes this record and its destructor
    // goes through m_Children; it must not come upon the child that is being deleted.
    it->SetNull();
    return true;
}

// --- CUndoComplete ------------------------------------------------------------------------------

CUndoComplete::~CUndoComplete()
{
    DeleteIfOutside(m_Copy);
}

CNode* CUndoComplete::Init(const CQBXID* pID1, const CQBXID*)
{
    CNode* pItem = pID1 ? Lookup(*pID1) : nullptr;
    if (!pItem || !pItem->GetParent())
        return nullptr;
    m_Item = pItem->GetID();
    if (const std::optional<COleDateTime> time = TimeOf(pItem->GetParent()))
        m_ParentTime = *time;
    // The subtree is loaded before it is duplicated and walked, so that the copy and the pairs
    // cover its deeper levels too.
    if (auto* pElement = dynamic_cast<CElement*>(pItem))
        pElement->MakeSureLoadedDeep(false, -1);
    CNodeConversionMap map;
    CNode* pCopy = m_pQBX->CreateTreeDuplicate(*pItem, &map, nullptr);
    if (!pCopy)
        return nullptr;
    m_Copy = pCopy->GetID();
    // Each item of the subtree with its copy, the item first.
    m_Pairs.clear();
    // Goes through the subtree level by level: children are appended to the vector while the index
    // runs over it. An index is used because push_back may move the storage and make iterators
    // invalid.
    std::vector<CNode*> walk {pItem};
    for (std::size_t i = 0; i < walk.size(); ++i) {
        CQBXID copy;
        if (map.FindDestinationID(walk[i]->GetID(), copy))
            m_Pairs.emplace_back(walk[i]->GetID(), copy);
        for (int c = 0; c < walk[i]->GetChildrenAllCount(); ++c)
            walk.push_back(walk[i]->GetNodeAll(c));
    }
    // The root pair has to be there, as Execute relies on the pairs to give the item its
    // identifier back. The empty test comes first because front() on an empty vector is undefined.
    if (m_Pairs.empty() || m_Pairs.front().first != m_Item)
        m_Pairs.insert(m_Pairs.begin(), {m_Item, m_Copy});
    return pItem;
}

bool CUndoComplete::Execute(std::vector<CUndo*>& opposite)
{
    opposite.clear();
    // The swap needs the copy outside the tree and the item inside it; in any other situation
    // nothing is changed and the step fails.
    if (!IsOutsideTree(m_Copy))
        return false;
    CNode* pItem = m_pQBX->GetNodeByID(m_Item, true, true);
    CNode* pCopy = Lookup(m_Copy);
    if (!pItem || !pCopy || !pItem->GetParent())
        return false;
    CNode* pParent = pItem->GetParent();
    // Read before the parent is touched, as the opposite needs the time from before this swap.
    COleDateTime parentNow = TimeOf(pParent).value_or(COleDateTime());
    unsigned collection = 0;
    // Index and collection are taken while the item is still a child; after RemoveChild its place
    // would be lost and the copy could not go exactly there.
    long index = pParent->GetIndexesOf(*pItem, collection);
    if (auto* pElement = dynamic_cast<CElement*>(pItem))
        pElement->MakeSureLoadedDeep(false, -1);
    if (const CFileNode* pFile = pItem->IsFile())
        m_pQBX->GetSaveLoadManager().CloseFile(const_cast<CFileNode*>(pFile), true, false, true);
    if (!pParent->RemoveChild(pItem))
        return false;
    if (auto* pElement = dynamic_cast<CElement*>(pCopy))
        pElement->SetTreeDirty();
    if (!pParent->InsertNode(static_cast<int>(index), pCopy, collection))
        return false;
    if (auto* pElement = dynamic_cast<CElement*>(pParent))
        pElement->SetModificationTime(m_ParentTime);
    // The items in the tree take back the identifiers the tree knew, so that
    // the managers' entries and other records still name them.
    for (const auto& [item, copy] : m_Pairs) {
        if (Lookup(item) && Lookup(copy))
            m_pQBX->SwapNodeID(item, copy);
    }
    // Filled by hand and not through Init, which would make a further duplicate. After the swap
    // m_Item again names the node in the tree and m_Copy the one outside, so the same identifiers
    // and pairs serve the way back, and the opposite now owns the node taken out.
    auto* pOpposite = new CUndoComplete(m_Action, m_pQBX);
    pOpposite->m_Item = m_Item;
    pOpposite->m_Copy = m_Copy;
    pOpposite->m_ParentTime = parentNow;
    pOpposite->m_Pairs = m_Pairs;
    pOpposite->CopySelectStatus(*this);
    // The copy now stands in the tree under the item's identifier; this
    // record must not delete it.
    m_Copy.SetNull();
    opposite.push_back(pOpposite);
    return true;
}

bool CUndoComplete::GetID(CQBXID& id) const
{
    // Names the copy when the item is not in the tree. The result is true even if both are gone
    // and the identifier is null, which is why CUndoBatch::SetRecordSelectStatus tests for null as
    // well.
    id = m_pQBX->GetNodeByID(m_Item, true, true) ? m_Item : m_Copy;
    return true;
}

bool CUndoComplete::IsUnchanged() const
{
    // Deep, unlike in CUndoEdit, because this record stands for the whole subtree.
    return DataEqual(m_Copy, true);
}

bool CUndoComplete::OnNodeDeleted(const CQBXID& id)
{
    return ForgetItemOr(id, m_Copy);
}

// --- CUndoFilter -----------------------------------------------------------------------------------

CUndo* CUndoFilter::CreateOpposite() const
{
    // Adding and removing are each other's opposite, for filters (57, 58) and for folders (59,
    // 60). Create gives a CUndoFilter again; another action gives null, and Execute then fails
    // without a change.
    static const std::pair<int, int> kSwaps[] = {{57, 58}, {58, 57}, {59, 60}, {60, 59}};
    for (const auto& [from, to] : kSwaps) {
        if (m_Action == from)
            return Create(static_cast<Undo::UndoAction>(to), m_pQBX);
    }
    return nullptr;
}

CNode* CUndoFilter::Init(const CQBXID* pID1, const CQBXID* pID2)
{
    CNode* pItem = CUndo::Init(pID1, pID2);
    if (pID2)
        m_Filter = *pID2;
    return pItem;
}

CNode* CUndoFilter::Apply(CNode* pItem)
{
    if (!pItem && !m_Item.IsNull())
        pItem = CUndo::Apply(pItem);
    if (m_Items.empty())
        return pItem;
    // The action names what was done, so the reverse is carried out: a record of adding takes its
    // items out, one of removing adds them again. When the filter no longer exists nothing
    // happens.
    if (m_Action == Undo::UA_ADD_TO_FILTER || m_Action == Undo::UA_REMOVE_FROM_FILTER) {
        CQBFilter* pFilter = m_pQBX->GetFilterManager().GetFilter(m_Filter);
        for (const CQBXID& id : m_Items) {
            if (!pFilter)
                break;
            if (m_Action == Undo::UA_ADD_TO_FILTER)
                pFilter->RemoveNode(id);
            else
                pFilter->AddNode(id);
        }
        return pItem;
    }
    CFolderMgr& folders = m_pQBX->GetFolderMgr();
    // For folder actions m_Filter holds the folder's identifier. A negative position means that it
    // is not among the visible folders, and the items are then left as they are.
    const int position = folders.GetVisibleFolderPosition(m_Filter);
    if (position < 0)
        return pItem;
    if (m_Action == Undo::UA_ADD_TO_FOLDER)
        folders.RemoveStaticItemsFromVisibleFolder(position, m_Items);
    else if (m_Action == Undo::UA_REMOVE_FROM_FOLDER)
        folders.AddStaticItemsToVisibleFolder(position, m_Items);
    return pItem;
}

bool CUndoFilter::OnNodeDeleted(const CQBXID& id)
{
    // This record lives by its list of items and not by m_Item: losing m_Item only clears it, and
    // the record ends when the last identifier in the list has gone.
    m_Items.erase(std::remove(m_Items.begin(), m_Items.end(), id), m_Items.end());
    if (id == m_Item)
        m_Item.SetNull();
    return m_Items.empty();
}

void CUndoFilter::CopySelectStatus(const CUndo& other)
{
    // CUndo::Execute calls Init without a second identifier, so this is where an opposite receives
    // the filter and the items; without them its Apply would do nothing.
    CUndo::CopySelectStatus(other);
    if (auto* pOther = dynamic_cast<const CUndoFilter*>(&other)) {
        m_Filter = pOther->m_Filter;
        m_Items = pOther->m_Items;
    }
}

// --- CUndoBatch --------------------------------------------------------------------------------------

CUndoBatch::~CUndoBatch()
{
    for (CUndo* pRecord : m_Records)
        delete pRecord;
}

CUndo* CUndoBatch::PopFront()
{
    if (m_Records.empty())
        return nullptr;
    // Ownership passes to the caller, and the batch's destructor no longer sees the record.
    CUndo* pRecord = m_Records.front();
    m_Records.pop_front();
    return pRecord;
}

bool CUndoBatch::Execute(bool bUndo, bool bKeepOpposite)
{
    if (m_Records.empty())
        return false;
    CUndoBatch working(m_pQBX, m_Action);
    CSelectionInfo selection;
    selection.m_nValue5 = 0x1000000;
    bool bResult = false;
    std::vector<CUndo*> opposite;
    CQBXID folder;
    // Each record is taken off the list before it runs, so OnNodeDeleted cannot delete it in the
    // middle of its work. It is destroyed at the end of the pass, after its selection fields have
    // been read.
    while (CUndo* pRecord = PopFront()) {
        std::unique_ptr<CUndo> record(pRecord);
        if (pRecord->GetAction() == 59 || pRecord->GetAction() == 60) {
            if (const auto* pFilterRecord = dynamic_cast<const CUndoFilter*>(pRecord))
                folder = pFilterRecord->GetFilter();
        }
        if (pRecord->Execute(opposite)) {
            // Opposites go in at the front, which reverses the order: records 1, 2, 3 leave 3',
            // 2', 1'. The redo thus starts with what was undone last, as steps that build on each
            // other require.
            for (CUndo* pOpposite : opposite) {
                if (bKeepOpposite)
                    working.PushFront(pOpposite);
                else
                    delete pOpposite;
            }
            bResult = true;
            CQBXID id;
            // The selection is collected from the records only if no current item was remembered
            // for the batch. The identifier is asked for after Execute, when the item is in its
            // restored state.
            if (!m_bCurrentRemembered && pRecord->CanSelect() && pRecord->m_bSelected && pRecord->GetID(id)) {
                selection.m_SelectedIDs.push_back(id);
                if (pRecord->m_bCurrent) {
                    // An index into the list of selected identifiers: if the current item is the
                    // second one pushed, this is 1.
                    selection.m_nCurrent = static_cast<std::int32_t>(selection.m_SelectedIDs.size()) - 1;
                    selection.m_nValue4 = pRecord->m_nPosition;
                    // Replaces bits 8 to 23 and keeps the rest. Bit 8 says that the expanded state
                    // is known and bit 16 holds it, so 0x1000000 becomes 0x1010100 for an expanded
                    // item and 0x1000100 for a collapsed one.
                    selection.m_nValue5 = (selection.m_nValue5 & ~0xFFFF00) | 0x100 | (pRecord->m_bExpanded ? 0x10000 : 0);
                }
            }
            // The recorded position dates from before the change, so it is shifted where the
            // column ends up elsewhere. With position 3, redoing "Move Column Left" (28) gives 2
            // and undoing it leaves 3; redoing "Move Column Right" (29) gives 4.
            if (bUndo && (m_Action == 24 || m_Action == 25))
                --selection.m_nValue4;
            else if (!bUndo && m_Action == 28)
                --selection.m_nValue4;
            else if (!bUndo && m_Action == 29)
                ++selection.m_nValue4;
        }
        opposite.clear();
    }
    // The loop has emptied m_Records, so the batch now holds just the opposites. If no record
    // succeeded it stays empty, and the next Execute returns false at once.
    if (bKeepOpposite) {
        while (CUndo* pOpposite = working.PopFront())
            m_Records.push_back(pOpposite);
    }
    if (bResult) {
        // The folder the default context shows is drawn again.
        CQBXID active;
        // The event is sent once after the records are done, not for each of them, and only when
        // the folder last named by a record is the one being shown.
        const CQBXContext* pContext = m_pQBX->GetContextManager().FindDefaultContext();
        if (!folder.IsNull() && pContext && pContext->GetActiveFolderID(active) && active == folder)
            CQBEvent(m_pQBX, CQBEvent::ET_UNDO_STEP_DONE, std::make_unique<CQBEvFolder>(folder), false, true);
        if (m_Action >= 57 && m_Action <= 60)
            selection.m_nValue5 &= ~0x1000000;
        if (m_bCurrentRemembered) {
            // The list is still empty here, because the loop collects nothing when a current item
            // was remembered, so exactly this one item gets selected.
            selection.m_SelectedIDs.push_back(m_Current);
            selection.m_nValue5 = (selection.m_nValue5 & ~0xFFFF00) | (m_bExpandedKnown ? 0x100 : 0) |
                                  (m_bExpanded ? 0x10000 : 0);
        } else if (!selection.m_SelectedIDs.empty() && m_Action == 22 && selection.m_SelectedIDs.size() == 1) {
            selection.m_nValue5 |= 0x1;
        }
        // With nothing to select the document's present selection is left as it is.
        if (m_bCurrentRemembered || !selection.m_SelectedIDs.empty())
            m_pQBX->SetSelectionInfo(selection);
    }
    return bResult;
}

void CUndoBatch::OnNodeDeleted(const CQBXID& id)
{
    // A remembered item that has gone must not be selected later; with the flag cleared, Execute
    // goes back to collecting the selection from the records.
    if (m_bCurrentRemembered && m_Current == id) {
        m_Current.SetNull();
        m_bCurrentRemembered = false;
    }
    for (auto it = m_Records.begin(); it != m_Records.end();) {
        if ((*it)->OnNodeDeleted(id)) {
            delete *it;
            it = m_Records.erase(it);
        } else {
            ++it;
        }
    }
}

bool CUndoBatch::AnyRefersToFilter(const CQBXID& id) const
{
    return std::any_of(m_Records.begin(), m_Records.end(), [&id](const CUndo* p) { return p->RefersToFilter(id); });
}

void CUndoBatch::RememberCurrentItem()
{
    CQBXID current;
    if (!m_pQBX->GetCurrentNodeID(current))
        return;
    m_bCurrentRemembered = true;
    m_Current = current;
    // Without a default context the expanded state would read as false, which looks the same as
    // collapsed. The separate flag keeps the two apart and decides bit 8 in Execute.
    if (m_pQBX->GetContextManager().FindDefaultContext()) {
        m_bExpandedKnown = true;
        m_bExpanded = IsExpandedInDefaultContext(m_pQBX, current);
    }
}

void CUndoBatch::SetRecordSelectStatus(CUndo& record)
{
    // Reset first, so that a record without an identifier, or one whose item is not selected, does
    // not keep the marks of an earlier call.
    record.m_bCurrent = false;
    record.m_bSelected = false;
    record.m_nPosition = 0;
    record.m_bExpanded = false;
    CQBXID id;
    if (!record.GetID(id) || id.IsNull())
        return;
    CSelectionInfo selection;
    if (m_pQBX->GetSelectionInfo(selection) > 0) {
        int at = selection.Have(id);
        if (at >= 0) {
            record.m_bSelected = true;
            // The position is kept for the current item only, since Execute also uses it for the
            // current item alone.
            if (at == selection.m_nCurrent) {
                record.m_bCurrent = true;
                record.m_nPosition = static_cast<std::int16_t>(selection.m_nValue4);
            }
        }
    }
    record.m_bExpanded = IsExpandedInDefaultContext(m_pQBX, id);
}

void CUndoBatch::SetSelectStatus(const CQBXID& id, bool bSelected, bool bCurrent, short position, bool bClearOthers)
{
    // The marks are cleared even if no record turns out to have this identifier. Of several
    // records for the same item only the first is marked, so the item is not listed twice in the
    // selection.
    if (bClearOthers)
        ClearSelectStatus();
    for (CUndo* pRecord : m_Records) {
        CQBXID recordID;
        if (pRecord->GetID(recordID) && recordID == id) {
            pRecord->m_bSelected = bSelected;
            pRecord->m_bCurrent = bCurrent;
            pRecord->m_nPosition = position;
            return;
        }
    }
}

void CUndoBatch::ClearSelectStatus()
{
    // The expanded mark is left alone, as it describes the item and not the selection.
    for (CUndo* pRecord : m_Records) {
        pRecord->m_bCurrent = false;
        pRecord->m_bSelected = false;
        pRecord->m_nPosition = 0;
    }
}
