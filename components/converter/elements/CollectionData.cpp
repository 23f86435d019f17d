/*
 * Reads and writes the collection records of old files and carries a collection with its subtree
 * to and from the current document. Serialize unpacks one record's flags, then SerializeChildren
 * builds the children, recursing when a child is itself a collection. Going out, ConvertOut makes
 * and saves the nodes; the walks for contexts, auto sort, recycle info and references then go over
 * the same tree, and auto sort needs the ConvertMap entries to exist already. The converter
 * parameters are the shared state: special slots, cancel flag, map and commit counters. Children
 * lie in index order, but the records and the conversion walks run from the last index to the
 * first.
 */
#include "components/converter/elements/CollectionData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/QuillboxArchive.h"
#include "components/converter/elements/AttachmentData.h"
#include "components/converter/elements/CalendarData.h"
#include "components/converter/elements/DeliveryData.h"
#include "components/converter/elements/DividerData.h"
#include "components/converter/elements/DocData.h"
#include "components/converter/elements/EMailData.h"
#include "components/converter/elements/FileData.h"
#include "components/converter/elements/FilterData.h"
#include "components/converter/elements/HtmlData.h"
#include "components/converter/elements/ImageData.h"
#include "components/converter/elements/LinkData.h"
#include "components/converter/elements/OleData.h"
#include "components/converter/elements/RecycleBinData.h"
#include "components/converter/elements/ReportData.h"
#include "components/converter/elements/SyncData.h"
#include "components/converter/elements/PalmData.h"
#include "components/converter/elements/ShortcutData.h"
#include "components/converter/elements/ColumnData.h"
#include "components/converter/elements/DatabaseData.h"
#include "components/converter/elements/FormData.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/NodeCollection.h"
#include "platform/logbook/logbook.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CCollectionData, CElementData, 0)

namespace {

// Bits count from 0 at the low end, so Bit(0x0020, 5) is true. The bit number must stay below the
// width of unsigned.
bool Bit(unsigned word, int bit)
{
    return ((word >> bit) & 1u) != 0;
}

// The current kind of each special collection, by slot.
NODETYPE KindOfSlot(int slot)
{
    // OutBox and TicklerItems have no case here and come out as plain topics, like a collection
    // without a slot (-1). The tickler collection is told apart later, in ConvertOut.
    switch (slot) {
    case CConverterParameters::InBox:
        return NT_INBOX;
    case CConverterParameters::SentItems:
        return NT_SENT_ITEMS;
    case CConverterParameters::TransportedData:
        return NT_TRANSPORTER;
    default:
        return NT_TOPIC;
    }
}

}  // namespace

// The array owns its elements at this point. Each place is set to null right after its delete, so
// later steps of the loop find no pointer to an element already gone.
void CElementArray::DeleteAll()
{
    for (CElementData*& element : m_elements) {
        delete element;
        element = nullptr;
    }
    m_elements.clear();
}

CCollectionData::CCollectionData()
{
    ResetCollection();
}

CCollectionData::~CCollectionData() = default;

void CCollectionData::ResetCollection()
{
    m_bAutoSort = false;
    m_nSortKey = 0;
    m_bSortDescending = false;
    m_bExcludeFirst = false;
    m_nValueA = 0;
    m_bFlagB = false;
    m_bFlagC = false;
    m_nViewValue = 0;
    m_bViewFlagE = false;
    m_bViewFlagF = true;
    m_bAutoArrange = true;
    m_rcWindow = RECT{0, 0, 100, 100};
    // Only these two bits change: FA_KEPT_7 goes off and FA_MAXIMIZED comes on, while the other
    // bits of m_wFlagsA keep what they had.
    m_wFlagsA = static_cast<WORD>((m_wFlagsA & ~FA_KEPT_7) | FA_MAXIMIZED);
    // The low seven bits end as 0x30 whatever they were, and bit 7 and above stay. For example
    // 0xFF becomes 0xB0: 0x4F is masked out, and 0x30 was already set.
    m_dwFlagsB = (m_dwFlagsB & ~(0x0Fu | 0x40u)) | 0x10u | 0x20u;
    // The children stay with whoever holds them now.
    m_children.Elements().clear();
}

CString CCollectionData::GetTypeName() const
{
    // The template mark is tested before the slots, so a template that also holds a special slot
    // is still called a template.
    if (m_dwFlagsB & FB_TEMPLATE)
        return "Template";
    switch (GetSpecialSlot()) {
    case CConverterParameters::InBox:
        return "InBox";
    case CConverterParameters::OutBox:
        return "OutBox";
    case CConverterParameters::SentItems:
        return "Sent Items";
    case CConverterParameters::TicklerItems:
        return "Tickler Items";
    case CConverterParameters::TransportedData:
        return "Transported Data";
    default:
        return "Topic";
    }
}

// The special role is not stored in the collection: it is whichever slot of the converter
// parameters points at this object. The result is -1 both when there are no parameters and when no
// slot matches, so GetTypeName also works outside a conversion and answers "Topic".
int CCollectionData::GetSpecialSlot() const
{
    CConverterParameters* params = GetConverterParametersRaw();
    if (!params)
        return -1;
    for (int slot = 0; slot < CConverterParameters::SpecialCount; ++slot) {
        if (params->SpecialCollections[slot] == this)
            return slot;
    }
    return -1;
}

void CCollectionData::CountElements(long& counter) const
{
    CElementData::CountElements(counter);
    for (const CElementData* child : m_children.Elements()) {
        if (child)
            child->CountElements(counter);
    }
}

// The two ends of the range differ: a negative index gives null, while one at or past the count
// throws. A valid index can also give null when the place itself is empty, so callers test the
// result.
CElementData* CCollectionData::GetChild(int index) const
{
    if (index < 0)
        return nullptr;
    if (index >= GetChildCount())
        throw std::out_of_range("CCollectionData::GetChild");
    return m_children.GetAt(index);
}

// The child must not be null and must not have a parent yet; from here on it belongs to this
// collection. The index is clamped instead of refused: with three children, -5 inserts at the
// front and 99 appends at 3.
void CCollectionData::InsertChild(CElementData* pChild, int index)
{
    QBX_ASSERT(!pChild->parent);
    auto& elements = m_children.Elements();
    index = std::clamp(index, 0, GetChildCount());
    elements.insert(elements.begin() + index, pChild);
    // m_nIndex has to match the place in the array, so the new child and those pushed up behind it
    // are renumbered. Inserting X at 1 into A, B, C gives X 1, B 2 and C 3, while A keeps 0.
    for (int i = index; i < GetChildCount(); ++i) {
        if (elements[static_cast<std::size_t>(i)])
            elements[static_cast<std::size_t>(i)]->m_nIndex = i;
    }
    pChild->parent = this;
}

// With bDelete false the caller owns the returned child. Null comes back when the child was
// deleted, when the index is out of range, or when the place was empty, and an empty place is
// still taken out of the array.
CElementData* CCollectionData::RemoveChildAt(int index, bool bDelete)
{
    if (index < 0 || index >= GetChildCount()) {
        QBX_ASSERT(false);
        return nullptr;
    }
    auto& elements = m_children.Elements();
    // Ownership moves here before the place is erased, so every way out below either deletes the
    // child or releases it to the caller.
    std::unique_ptr<CElementData> child(elements[static_cast<std::size_t>(index)]);
    elements.erase(elements.begin() + index);
    for (int i = index; i < GetChildCount(); ++i) {
        if (elements[static_cast<std::size_t>(i)])
            elements[static_cast<std::size_t>(i)]->m_nIndex = i;
    }
    if (!child)
        return nullptr;
    // The child's lock count is contained in the counts of this collection and its ancestors, so
    // it is taken off all the way up to the root. The result stops at 0 instead of wrapping round
    // in a WORD: 5 less 2 gives 3, but 1 less 2 gives 0, not 65535.
    if (child->m_nLockIndex > 0) {
        for (CElementData* e = this; e; e = e->parent)
            e->m_nLockIndex = static_cast<WORD>(e->m_nLockIndex >= child->m_nLockIndex ? e->m_nLockIndex - child->m_nLockIndex : 0);
    }
    // The links are cut before the child is deleted or handed over, so its destructor or its new
    // owner sees an element without a parent.
    child->parent = nullptr;
    child->m_nIndex = -1;
    return bDelete ? nullptr : child.release();
}

void CCollectionData::RemoveChild(CElementData* pChild, bool bDelete)
{
    int index = GetChildIndex(pChild);
    QBX_ASSERT(index != -1);
    // GetChildIndex also answers for a deeper descendant, with the index of the branch that holds
    // it. Comparing the pointer keeps a call with a grandchild from removing that whole branch.
    if (index >= 0 && m_children.GetAt(index) == pChild)
        RemoveChildAt(index, bDelete);
}

// Climbs from the element until it reaches one whose parent is this collection, and gives the
// place of that one. For a note inside a topic that stands at place 2 here, the answer is 2. It is
// -1 for null, for an element outside this subtree, and for one whose parent is set but which is
// not in the array yet, as while ReadElement reads it.
int CCollectionData::GetChildIndex(const CElementData* pElement) const
{
    if (!pElement)
        return -1;
    for (const CElementData* e = pElement; e; e = e->parent) {
        if (e->parent == this) {
            const auto& elements = m_children.Elements();
            auto it = std::find(elements.begin(), elements.end(), e);
            return it == elements.end() ? -1 : static_cast<int>(it - elements.begin());
        }
    }
    return -1;
}

// Looks at direct children only, from index 0 up, so of several with the same caption the lowest
// index wins.
CElementData* CCollectionData::FindChild(const CString& caption) const
{
    for (CElementData* child : m_children.Elements()) {
        if (child && child->m_strCaption == caption)
            return child;
    }
    return nullptr;
}

// ---- The record ---------------------------------------------------------------------

void CCollectionData::Serialize(CArchive& ar)
{
    // The base part comes first in the stream in both directions, then the flags, then the
    // children. Changing this order would misread existing files.
    CElementData::Serialize(ar);
    QBX_CONVLOG("Starting CCollectionData::Serialize");
    CConverterParameters& params = GetConverterParameters();
    const int v = GetVersion(ar);
    if (ar.IsStoring()) {
        WORD flags = 0;
        // The role bits below come from this one slot, so at most one of them is set in a written
        // record.
        const int slot = GetSpecialSlot();
        if (slot == CConverterParameters::OutBox)
            flags |= 1u << 0;
        if (m_bViewFlagE)
            flags |= 1u << 2;
        if (slot == CConverterParameters::InBox)
            flags |= 1u << 3;
        if (slot == CConverterParameters::SentItems)
            flags |= 1u << 4;
        if (m_bAutoArrange)
            flags |= 1u << 5;
        if (m_wFlagsA & FA_KEPT_7)
            flags |= 1u << 6;
        if (m_bAutoSort)
            flags |= 1u << 7;
        // m_nValueA takes bits 8 to 13, between the single flags at 7 and 14. The mask holds it to
        // 0 to 63 so that it cannot spill into bit 14; 0x2A is stored as 0x2A00.
        flags |= static_cast<WORD>((m_nValueA & 0x3F) << 8);
        if (m_bFlagB)
            flags |= 1u << 14;
        if (slot == CConverterParameters::TicklerItems)
            flags |= 1u << 15;
        // Three values share this byte: the view value in bits 0 to 3, the descending flag in bit
        // 4 and the sort key in bits 5 to 7. View value 3, descending, key 5 gives 0x03 + 0x10 +
        // 0xA0 = 0xB3, which the reading branch splits the same way.
        BYTE second = static_cast<BYTE>((m_nViewValue & 0x0F) | (m_bSortDescending ? 0x10 : 0) | ((m_nSortKey & 7) << 5));
        BYTE third = static_cast<BYTE>((m_bExcludeFirst ? 0x01 : 0) | (m_bFlagC ? 0x02 : 0) |
                                       (slot == CConverterParameters::TransportedData ? 0x10 : 0));
        ar << flags << second << third;
    } else {
        WORD flags = 0;
        BYTE second = 0, third = 0;
        // Below version 70 the record has one flag byte. Bits 8 to 15 and the second byte then
        // stay 0, so m_nValueA, m_bFlagB, the view value and the sort settings come out as zero or
        // false.
        if (v < 70) {
            BYTE low = 0;
            ar >> low;
            flags = low;
        } else {
            ar >> flags >> second;
        }
        if (v >= 80)
            ar >> third;
        // Only versions 80 and 81 can carry this text and number. They must be taken from the
        // stream even if nobody uses them, or the child count after them would be read from the
        // wrong place.
        if ((v == 80 || v == 81) && Bit(third, 2))
            ar >> m_strLegacyText >> m_dwLegacyValue;
        // Bit 0 does double duty in these files: it sets the search barrier here and still counts
        // as the OutBox candidate further down.
        if (v < 42 && Bit(flags, 0))
            m_dwFlagsB |= FB_SEARCH_BARRIER;
        // The root of a file below 48 needs no mark: the old file element is
        // the root by its place.
        if (v < 48 && Bit(flags, 1))
            QBX_ASSERT(!parent);
        m_bViewFlagE = Bit(flags, 2);
        // In files before 55 these two bits are not applied, so auto arrange keeps the value from
        // ResetCollection and FA_KEPT_7 stays as it was.
        if (v >= 55) {
            m_bAutoArrange = Bit(flags, 5);
            m_wFlagsA = static_cast<WORD>(Bit(flags, 6) ? (m_wFlagsA | FA_KEPT_7) : (m_wFlagsA & ~FA_KEPT_7));
        }
        m_bAutoSort = Bit(flags, 7);
        m_nValueA = static_cast<BYTE>((flags >> 8) & 0x3F);
        m_bFlagB = Bit(flags, 14);
        m_nViewValue = second & 0x0F;
        m_bSortDescending = Bit(second, 4);
        m_nSortKey = static_cast<BYTE>((second >> 5) & 7);
        m_bExcludeFirst = Bit(third, 0);
        m_bFlagC = Bit(third, 1);
        if (v >= 80)
            m_bFlagD = Bit(third, 5);
        // The first candidate whose slot is still free takes the collection.
        const std::pair<bool, int> candidates[] = {
            {Bit(flags, 3), CConverterParameters::InBox},
            {Bit(flags, 0), CConverterParameters::OutBox},
            {Bit(flags, 4), CConverterParameters::SentItems},
            {Bit(flags, 15), CConverterParameters::TicklerItems},
            {Bit(third, 4), CConverterParameters::TransportedData},
        };
        // A collection takes at most one slot, in the order of the table. If the InBox and Sent
        // Items bits are both set and InBox is taken, it becomes Sent Items; if no marked slot is
        // free, it stays an ordinary topic. The claim is made before the children are read, so a
        // parent wins over a descendant with the same bit. GetSpecialSlot, and through it the node
        // kind, rests on this result.
        for (const auto& [candidate, slot] : candidates) {
            if (candidate && !params.SpecialCollections[slot]) {
                params.SpecialCollections[slot] = this;
                break;
            }
        }
    }
    SerializeChildren(ar, v);
    QBX_CONVLOG("Finished CCollectionData::Serialize");
}

void CCollectionData::SerializeChildren(CArchive& ar, int v)
{
    QBX_CONVLOG("Starting CCollectionData::SerializeChildren");
    CConverterParameters& params = GetConverterParameters();
    if (ar.IsStoring()) {
        // From version 80 an external collection writes not even a count, and the reading branch
        // likewise takes nothing from the stream for one.
        if (IsExternal() && v >= 80)
            return;
        if (v < 90)
            ar << static_cast<WORD>(GetChildCount());
        else
            ar << static_cast<DWORD>(GetChildCount());
        // Children are written from the last index to the first, and the reader turns them round
        // again. Both directions have to change together.
        for (int i = GetChildCount() - 1; i >= 0; --i) {
            if (params.ConvertMgr.IsCancelled()) {
                QBX_CONVLOG("Terminated in CCollectionData::SerializeChildren " << i);
                return;
            }
            CElementData* child = m_children.GetAt(i);
            QBX_ASSERT(child != nullptr);
            if (!child)
                continue;
            // Below 90 the archive's own object format identifies the class. From 90 a single
            // creation code byte stands before the record, and CreateElement must know that code
            // to read it back.
            if (v < 90) {
                ar.WriteObject(child);
            } else {
                ar << static_cast<BYTE>(child->GetCreationCode());
                child->Serialize(ar);
            }
        }
    } else {
        if (IsExternal()) {
            QBX_CONVLOG("Extern_IsExternal, return");
            return;
        }
        DWORD count = 0;
        if (v < 90) {
            WORD small = 0;
            ar >> small;
            count = small;
        } else {
            ar >> count;
        }
        QBX_CONVLOG("children number is" << count);
        // Only a count above zero is refused, so an empty collection from such a file still loads.
        if (count > 0 && v < 45)
            RaiseUnreadablePart("children below version 45", "CCollectionData::SerializeChildren");
        // The array grows with what the file really holds; the records come
        // for the last index first. When a record fails, the children read
        // so far stay in the tree (the fault text may name one of them).
        std::vector<CElementData*> read;
        // Moves the collected children into m_children and makes this collection their parent.
        // They were read backwards, so C, B, A is stored as A, B, C with indices 0, 1, 2. After an
        // early end the indices close up: if only 4 and 3 of five were read, they become 1 and 0.
        // It has to run on the failing path too, because the local vector holds plain pointers and
        // would not free them.
        auto keep = [&] {
            auto& elements = m_children.Elements();
            elements.assign(read.rbegin(), read.rend());
            for (int i = 0; i < GetChildCount(); ++i) {
                elements[static_cast<std::size_t>(i)]->parent = this;
                elements[static_cast<std::size_t>(i)]->m_nIndex = i;
            }
        };
        try {
            for (DWORD n = 0; n < count; ++n) {
                const DWORD i = count - 1 - n;
                if (params.ConvertMgr.IsCancelled()) {
                    QBX_CONVLOG("Terminated in CCollectionData::SerializeChildren " << i);
                    break;
                }
                QBX_CONVLOG("reading child # " << i);
                // Lives for one pass of the loop. A child collection reads its own children inside
                // that pass, so the guards on this archive add up to one per nesting level.
                CArchive::CDepthGuard depth(ar);
                CElementData* child = ReadElement(ar, v, this, params);
                // No length is read ahead of a record, so one that cannot be built cannot be
                // skipped either; the rest of the stream has no known starting point. Throwing
                // before the push also keeps nulls out of the list that keep() dereferences.
                if (!child)
                    throw CFileException(CFileException::genericException, -1);
                read.push_back(child);
                QBX_CONVLOG("reading OK");
            }
        } catch (...) {
            keep();
            throw;
        }
        keep();
    }
    QBX_CONVLOG("Finished CCollectionData::SerializeChildren");
}

// Returns one child that the caller then owns, or null when the archive is of the wrong kind or
// the type code is unknown. SerializeChildren turns null into an exception.
CElementData* CCollectionData::ReadElement(CArchive& ar, int v, CCollectionData* pParent,
                                           CConverterParameters& params)
{
    if (v < 90) {
        QBX_CONVLOG("ReadElement oldstyle");
        auto* pArchive = dynamic_cast<CQuillboxArchive*>(&ar);
        QBX_ASSERT(pArchive != nullptr);
        if (!pArchive)
            return nullptr;
        std::unique_ptr<CObject> object = pArchive->ReadOwnedObject(RUNTIME_CLASS(CElementData));
        // An earlier column becomes a column at once.
        if (auto* pOld = dynamic_cast<CColData*>(object.get()))
            return new CColumnData(*pOld);
        // The cast rests on having asked the archive for CElementData above. A null object passes
        // through as null.
        return static_cast<CElementData*>(object.release());
    }
    BYTE code = 0;
    ar >> code;
    QBX_CONVLOG("Element type: " << static_cast<int>(code));
    params.ConvertMgr.SetLoadingType(code);
    std::unique_ptr<CElementData> element(CreateElement(code));
    QBX_ASSERT(element != nullptr);
    if (!element)
        return nullptr;
    // The parent is known while the record is read, and set for good when
    // the child takes its place.
    element->parent = pParent;
    try {
        element->Serialize(ar);
    } catch (...) {
        // The fault text is taken while the element and its parent live.
        params.ConvertMgr.CaptureCurrentElement();
        throw;
    }
    element->parent = nullptr;
    return element.release();
}

// Turns the type byte of records from version 90 on into an empty element that the caller owns. A
// new element type needs a case here as well as its GetCreationCode, or files holding it cannot be
// read back.
CElementData* CreateElement(BYTE code)
{
    switch (code) {
    case ET_NOTE:
        return new CDocData;
    case ET_TOPIC:
        return new CCollectionData;
    case ET_FILE:
        return new CFileData;
    case ET_DIVIDER:
        return new CDividerData;
    case ET_ATTACHMENT:
        return new CAttachmentData;
    case ET_SHORTCUT:
        return new CShortcutData;
    case ET_SORTING_BIN:
        return new CSortingBin;
    case ET_PALM_PILOT_FILE:
        return new CPalmPilotFileData;
    case ET_CALENDAR:
        return new CCalendarData;
    case ET_DELIVERY:
        return new CDeliveryData;
    case ET_WEB_PAGE:
        return new CHtmlData;
    case ET_IMAGE:
        return new CImageData;
    case ET_OLE:
        return new COleData;
    case ET_FILE_LINK:
        return new CFileLinkData;
    case ET_FOLDER_LINK:
        return new CFolderLinkData;
    case ET_FILE_MANAGER:
        return new CFileManagerData;
    case ET_RECYCLE_BIN:
        return new CRecycleBin;
    case ET_WORKGROUP_SYNC_BASE:
        return new CWorkgroupSyncBase;
    case ET_COLUMN:
        return new CColumnData;
    case ET_FORM:
        return new CFormData;
    case ET_REPORT:
        return new CReportData;
    case ET_DATABASE:
        return new CDatabaseData;
    case ET_ODBC_DATABASE:
        return new CDatabaseODBC;
    case ET_STRING_FIELD:
        return new CStringField;
    case ET_NUMERIC_FIELD:
        return new CNumericField;
    case ET_DATE_FIELD:
        return new CDateField;
    case ET_CURRENCY_FIELD:
        return new CCurrencyField;
    case ET_COMBO_BOX_FIELD:
        return new CComboBoxField;
    case ET_CHECK_BOX_FIELD:
        return new CCheckBoxField;
    case ET_EMAIL:
        return new CEMailData;
    case ET_HTML_FIELD:
        return new CHTMLField;
    case ET_NEWSGROUP:
        return new CNewsgroupData;
    case ET_NEWS_ARTICLE:
        return new CNewsArticleData;
    case ET_EMAIL_FILTER:
        return new CEMailFilterData;
    case ET_GROUP_DELIVERY:
        return new CGroupDeliveryData;
    case ET_GRID_HEADER:
        return new CGridHeaderData;
    default:
        QBX_CONVLOG("Converter unable to create element of type " << static_cast<int>(code));
        _brtrace_("\nConverter unable to create element of type %i\n", static_cast<int>(code));
        return nullptr;
    }
}

// The counterpart of CreateElement for the way back to the old format, chosen by node kind.
// Several kinds share one class: topic, inbox and sent items all become collections, and the three
// e-mail kinds one CEMailData. Null means the kind has no old element, and ConvertChildrenIn
// passes over that node.
CElementData* CreateElementForNode(const CNode& node)
{
    switch (node.GetNodeType()) {
    case NT_TOPIC:
    case NT_INBOX:
    case NT_SENT_ITEMS:
        return new CCollectionData;
    case NT_NOTE:
        return new CDocData;
    case NT_DIVIDER:
        return new CDividerData;
    case NT_ATTACHMENT:
        return new CAttachmentData;
    case NT_CALENDAR:
        return new CCalendarData;
    case NT_DELIVERY:
        return new CDeliveryData;
    case NT_GROUP_DELIVERY:
        return new CGroupDeliveryData;
    case NT_EMAIL_FILTER:
        return new CEMailFilterData;
    case NT_EMAIL:
    case NT_EMAIL_10:
    case NT_EMAIL_11:
        return new CEMailData;
    case NT_WEB_PAGE:
        return new CHtmlData;
    case NT_IMAGE:
        return new CImageData;
    case NT_OLE:
        return new COleData;
    case NT_FILE_LINK:
        return new CFileLinkData;
    case NT_FOLDER_LINK:
        return new CFolderLinkData;
    case NT_FILE_MANAGER:
        return new CFileManagerData;
    case NT_RECYCLE:
        return new CRecycleBin;
    case NT_FORM:
        return new CFormData;
    case NT_REPORT:
        return new CReportData;
    case NT_DATABASE:
        return new CDatabaseData;
    case NT_FILE:
        // A nested file is an expected case that depends on an option, so leaving it out is traced
        // without the assertion that the default case raises.
        if (GetConverterParameters().ConvertMgr.m_bExportNestedFiles)
            return new CFileData;
        _brtrace_("Unknown element type %d\n", static_cast<int>(node.GetNodeType()));
        return nullptr;
    default:
        QBX_ASSERT(0);
        _brtrace_("Unknown element type %d\n", static_cast<int>(node.GetNodeType()));
        return nullptr;
    }
}

// ---- Conversion -------------------------------------------------------------------------

HRESULT CCollectionData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    // The kind depends on the slot claimed while the record was read, so the file must be loaded
    // before nodes are created.
    return CreateCurrentNode(doc, KindOfSlot(GetSpecialSlot()), pNode);
}

HRESULT CCollectionData::ConvertOut(CQBX& doc, CElement* pNode)
{
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed CCollectionData::ConvertOut");
        return hr;
    }
    QBX_CONVLOG("Starting CCollectionData::ConvertOut");
    // The returned result remains the base's. A child that fails to convert is recorded as a fault
    // where it happens and does not cost this collection its own node.
    ConvertChildrenOut(doc, pNode);
    // No node kind marks the tickler collection, so the document is told its node by ID.
    if (GetSpecialSlot() == CConverterParameters::TicklerItems) {
        bool bOk = doc.SetTicklersNode(pNode->GetID());
        QBX_ASSERT(bOk);
    }
    QBX_CONVLOG("Finished CCollectionData::ConvertOut");
    return hr;
}

// Takes each child through creating, attaching, converting, saving and freeing. ConvertOut of a
// child collection comes back here for its own children, so descendants are saved before the node
// that holds them. A child that fails is recorded and the loop goes on with the next; a cancel or
// an empty place ends it with E_FAIL.
HRESULT CCollectionData::ConvertChildrenOut(CQBX& doc, CElement* pNode)
{
    CConverterParameters& params = GetConverterParameters();
    const int n = GetChildCount();
    QBX_CONVLOG("CCollectionData::ConvertChildrenOut: # of children is" << n);
    for (int i = n - 1; i >= 0; --i) {
        if (params.ConvertMgr.IsCancelled()) {
            QBX_CONVLOG("Terminated in CCollectionData::ConvertChildrenOut" << i);
            return E_FAIL;
        }
        QBX_CONVLOG("Converting child #" << i);
        CElementData* child = m_children.GetAt(i);
        if (!child) {
            QBX_ASSERT(child != nullptr);
            QBX_CONVLOG("Can't get child!");
            return E_FAIL;
        }
        CElement* pChild = nullptr;
        // The child is the current item before it makes its current item, so
        // that a failure to make one names it.
        params.ConvertMgr.SetCurrentElement(child, CConvertMgr::PhaseConverting);
        if (FAILED(child->CreateCurrentElement(doc, pChild))) {
            QBX_CONVLOG("Can't create QBX element!");
            params.ConvertMgr.AddFault(child, CConvertMgr::PhaseConverting);
            continue;
        }
        QBX_CONVLOG("QBX element created OK");
        if (!pChild) {
            QBX_CONVLOG("pChild == NULL");
            // Success without a node is allowed. The child is entered with an empty ID, so a later
            // lookup in the map finds it instead of taking it for an element that was never
            // converted.
            params.ConvertMap.Add(child, CQBXID());
            continue;
        }
        // The node is attached before it is converted, so it already stands in the tree while its
        // own children are built under it. That is why a failure has to take it out again.
        pNode->GetChildren(0).Add(pChild);
        HRESULT hr = child->ConvertOut(doc, pChild);
        if (FAILED(hr)) {
            QBX_CONVLOG("Failed to convert child");
            pNode->GetChildren(0).RemoveItem(pChild);
            // After a cancel the child is not at fault, so the loop leaves without recording one.
            if (params.ConvertMgr.IsCancelled())
                return hr;
            params.ConvertMgr.AddFault(child, CConvertMgr::PhaseConverting);
            continue;
        }
        QBX_CONVLOG("Child converted OK");
        if (doc.GetSaveLoadManager().SaveNode(pChild, CSaveLoadManager::Commit::Later)) {
            QBX_CONVLOG("Saved");
            // A commit waits until as many nodes are pending as were committed so far, but at
            // least kNodesPerCommit. Were that constant 100, commits would fall at 100, 200, 400
            // and 800 nodes, so their number grows slowly even for a huge file. The counters sit
            // in the parameters and therefore run across all levels of the tree.
            if (++params.NodesSavedSinceCommit >=
                std::max(CConverterParameters::kNodesPerCommit, params.NodesCommitted)) {
                doc.GetSaveLoadManager().CommitSavedNodes(pChild);
                // The pending count must be added to the total before it is reset, since the next
                // threshold is taken from that total.
                params.NodesCommitted += params.NodesSavedSinceCommit;
                params.NodesSavedSinceCommit = 0;
            }
            // The content is dropped only after SaveNode has accepted the node. If saving failed
            // it stays in memory.
            pChild->FreeContent();
            QBX_CONVLOG("Freed");
        } else {
            QBX_CONVLOG("Not saved!");
        }
    }
    return S_OK;
}

HRESULT CCollectionData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CCollectionData::ConvertIn");
    CElementData::ConvertIn(doc, pNode);
    ConvertChildrenIn(doc, pNode);
    QBX_CONVLOG("CCollectionData::ConvertIn Ok");
    return S_OK;
}

HRESULT CCollectionData::ConvertChildrenIn(CQBX& doc, CNode* pNode)
{
    CConverterParameters& params = GetConverterParameters();
    for (int i = pNode->GetChildrenCount(0) - 1; i >= 0; --i) {
        if (params.ConvertMgr.IsCancelled()) {
            QBX_CONVLOG("Terminated in CCollectionData::ConvertChildrenOut" << i);
            return E_FAIL;
        }
        CNode* pChild = pNode->GetNode(i, 0);
        CElementData* element = pChild ? CreateElementForNode(*pChild) : nullptr;
        if (!element)
            continue;
        // The element joins the tree before it is converted, so it has its parent and owner by
        // then. One that fails below stays in the tree with a fault recorded against it.
        AddChild(element);
        if (!dynamic_cast<CElement*>(pChild)) {
            QBX_ASSERT(false);
            continue;
        }
        HRESULT hr = element->ConvertIn(doc, pChild);
        if (FAILED(hr)) {
            QBX_ASSERT(SUCCEEDED(hr));
            params.ConvertMgr.AddFault(element, CConvertMgr::PhaseConverting);
        }
    }
    return S_OK;
}

// Only a failure of the base part is returned. A failing child is recorded and ends the loop over
// this collection's children, yet the result is still S_OK, so the level above goes on with its
// other children.
HRESULT CCollectionData::ConvertOutContexts(CQBX& doc)
{
    HRESULT hr = CElementData::ConvertOutContexts(doc);
    if (FAILED(hr))
        return hr;
    QBX_CONVLOG("Starting CCollectionData::ConvertChildrenContextsOut");
    QBX_CONVLOG("Contexts number is" << GetChildCount());
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        QBX_CONVLOG("Converting context #" << i);
        CElementData* child = m_children.GetAt(i);
        if (!child) {
            QBX_ASSERT(child);
            break;
        }
        if (FAILED(child->ConvertOutContexts(doc))) {
            // The item that failed stays the conversion's current element.
            GetConverterParameters().ConvertMgr.AddFault(child, CConvertMgr::PhaseContexts);
            break;
        }
    }
    QBX_CONVLOG("Finished CCollectionData::ConvertChildrenContextsOut");
    return S_OK;
}

std::unique_ptr<CElementContext> CCollectionData::NewContext() const
{
    return std::make_unique<CCollectionContext>();
}

// Tests this collection first, then its children from the last index down, each with its whole
// subtree. If a number occurs twice, the first one met in that order is returned. The flag is
// handed down, so a recycle bin at a deeper level is passed over together with its contents.
CElementData* CCollectionData::FindByNumber(DWORD number, bool bIncludeRecycleBin)
{
    if (!bIncludeRecycleBin && dynamic_cast<CRecycleBin*>(this))
        return nullptr;
    if (CElementData* p = CElementData::FindByNumber(number, bIncludeRecycleBin))
        return p;
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        if (CElementData* child = m_children.GetAt(i)) {
            if (CElementData* p = child->FindByNumber(number, bIncludeRecycleBin))
                return p;
        }
    }
    return nullptr;
}

// The key comes from three bits, so it can be 0 to 7; 4, 6 and 7 have no order here. In that case
// the result is false and sortBy is left untouched.
bool CCollectionData::MapSortKey(BYTE key, CAutoSortData::ESortBy& sortBy)
{
    switch (key) {
    case 0: sortBy = CAutoSortData::SB_CAPTION; return true;
    case 1: sortBy = CAutoSortData::SB_TREE_SIZE; return true;
    case 2: sortBy = CAutoSortData::SB_MODIFICATION_TIME; return true;
    case 3: sortBy = CAutoSortData::SB_NODE_TYPE; return true;
    case 5: sortBy = CAutoSortData::SB_TICKLER_DUE_TIME; return true;
    default: return false;
    }
}

HRESULT CCollectionData::ConvertOutAutoSort(CQBX& doc)
{
    CConverterParameters& params = GetConverterParameters();
    params.ConvertMgr.SetCurrentElement(this, CConvertMgr::PhaseAutoSort);
    if (m_bAutoSort) {
        // The node ID is taken from the map, so this phase can only run after the collection has
        // been converted and entered there.
        if (!params.ConvertMap.Contains(this)) {
            QBX_ASSERT(false);
            return E_FAIL;
        }
        // The key is tested once, not per context: a file with a key the
        // current program has no order for fails this phase even while the
        // document has no contexts to take the order.
        CAutoSortData::ESortBy sortBy = CAutoSortData::SB_CAPTION;
        if (!MapSortKey(m_nSortKey, sortBy)) {
            QBX_ASSERT(false);
            return E_FAIL;
        }
        CQBXID id;
        params.ConvertMap.GetNodeID(this, id);
        CContextMgr& contexts = doc.GetContextManager();
        for (int i = 0; i < contexts.GetContextCount(); ++i) {
            CQBXContext* pContext = contexts.GetContext(i);
            if (!pContext) {
                QBX_ASSERT(pContext);
                return E_FAIL;
            }
            // Sort orders are held per context, so the same order is set in each one under this
            // node's ID.
            pContext->GetAutosortMgr().SetAutoSortData(id, CAutoSortData(sortBy, m_bSortDescending, m_bExcludeFirst));
        }
    }
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        // Only collections can have a sort order, so other children are skipped. The first failure
        // ends the whole phase, and the current element then still names the collection that
        // failed.
        if (auto* child = dynamic_cast<CCollectionData*>(m_children.GetAt(i))) {
            HRESULT hr = child->ConvertOutAutoSort(doc);
            if (FAILED(hr))
                return hr;
        }
    }
    return S_OK;
}

namespace {

// The walk of the recycle phases: depth first, the collection before its
// children, the file's order (children from the last index); with bStop
// the walk ends at the first element that answers 0 and gives it.
template <class Step>
CElementData* WalkSubtree(CElementData& element, int depth, bool bStop, Step step)
{
    // Without bStop an answer of 0 from the starting element is ignored and its children are still
    // visited. A deeper collection that answers 0 has its own children left out, while its
    // siblings are still walked.
    if (step(element, depth) == 0 && (bStop || depth > 0))
        return &element;
    auto* pCollection = dynamic_cast<CCollectionData*>(&element);
    if (!pCollection)
        return nullptr;
    for (int i = pCollection->GetChildCount() - 1; i >= 0; --i) {
        // The count is read again on each pass because a step may take elements out of the tree,
        // and GetChild throws past the end. If four children shrink to two during the step at
        // index 3, index 2 is skipped and the walk goes on at 1.
        if (i >= pCollection->GetChildCount())
            continue;
        CElementData* child = pCollection->GetChild(i);
        if (!child)
            continue;
        CElementData* pStopped = nullptr;
        if (dynamic_cast<CCollectionData*>(child))
            pStopped = WalkSubtree(*child, depth + 1, bStop, step);
        else if (step(*child, depth + 1) == 0)
            pStopped = child;
        if (pStopped && bStop)
            return pStopped;
    }
    return nullptr;
}

}  // namespace

HRESULT CCollectionData::ConvertOutRecycleInfo(CQBX& doc)
{
    QBX_CONVLOG("Starting CCollectionData::ConvertOutRecycleInfo");
    // The step's answer goes straight to the walk, so the first element that answers 0 ends it and
    // is the one named in the fault. This collection takes part itself, at depth 0.
    CElementData* pFailed = WalkSubtree(*this, 0, true, [&doc](CElementData& e, int depth) {
        return e.ConvertOutRecycleInfo(doc, depth);
    });
    if (pFailed) {
        GetConverterParameters().ConvertMgr.AddFault(pFailed, CConvertMgr::PhaseRecycleInfo);
        QBX_CONVLOG("Failed CCollectionData::ConvertOutRecycleInfo");
        return E_FAIL;
    }
    QBX_CONVLOG("Finished CCollectionData::ConvertOutRecycleInfo");
    return S_OK;
}

HRESULT CCollectionData::ConvertInRecycleInfo(CNode* pNode)
{
    QBX_CONVLOG("CCollectionData::ConvertInRecycleInfo");
    WalkSubtree(*this, 0, false, [pNode](CElementData& e, int depth) {
        const int answer = e.ConvertInRecycleInfo(pNode, depth);
        QBX_ASSERT(answer != 0);
        // Always answering 1 keeps the walk going through the whole subtree. A failed element is
        // only asserted and does not cut off its children.
        return 1;
    });
    QBX_CONVLOG("CCollectionData::ConvertInRecycleInfo Ok");
    return S_OK;
}

namespace {

// Depth first, the collection before its children, the file's order; false
// at the first element whose references failed.
bool WalkReferences(CQBX& doc, CElementData& element)
{
    // An answer of 0 means failure. The fault is recorded here, at the element itself; the levels
    // above only pass the false on, so it is recorded once.
    if (element.ConvertOutElementReferences(doc) == 0) {
        GetConverterParameters().ConvertMgr.AddFault(&element, CConvertMgr::PhaseReferences);
        return false;
    }
    if (auto* pCollection = dynamic_cast<CCollectionData*>(&element)) {
        for (int i = pCollection->GetChildCount() - 1; i >= 0; --i) {
            CElementData* child = pCollection->GetChild(i);
            if (child && !WalkReferences(doc, *child))
                return false;
        }
    }
    return true;
}

}  // namespace

HRESULT CCollectionData::ConvertOutReferences(CQBX& doc)
{
    QBX_CONVLOG("Starting CCollectionData::ConvertOutReferences");
    if (!WalkReferences(doc, *this)) {
        QBX_CONVLOG("Failed CCollectionData::ConvertOutReferences");
        return E_FAIL;
    }
    QBX_CONVLOG("Finished CCollectionData::ConvertOutReferences");
    return S_OK;
}

}  // namespace old_qb
