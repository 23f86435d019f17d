/*
 * Implements tables whose values live in the columns: CFormBase keeps the fields as collection 1
 * beside the records that CElement keeps as collection 0, and a field holds one value per row.
 * Inserting or removing a child leads to OnAfterChildAdded or OnBeforeChildRemoved, which keep
 * values and current positions in step. m_nSyncState says how far that goes: in 0 they leave the
 * values alone, in 1 arriving records are matched with values already there, and in 2 a new record
 * inserts a value into the fields. Loading, copying and sorting drop to 0 and raise the state
 * again when done, so a change made there must keep that order.
 */
#include "corestore/kinds/FormBase.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/events/EventScope_p.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBImageField.h"
#include "corestore/kinds/DataBaseText.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/managers/ContextMgr.h"
#include "platform/wintypes/date.h"
#include "corestore/tree/NodeMap.h"
#include "corestore/tree/NodeVector.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kSource = "FormBase";

// Raises nothing for a form outside a document, since the event needs the document to open in.
void RaiseNodeEvent(CFormBase* pForm, CNode* pNode, CQBEvent::Type type)
{
    if (CQBX* pQBX = pForm->GetQBX()) {
        corestore::CEventScope event;
        event.Open(pQBX, type, std::make_unique<CQBEvNode>(pNode));
    }
}

}  // namespace

// --- Construction -------------------------------------------------------------------

CFormBase::CFormBase()
{
    m_FormFlags.SetOwner(this);
    m_Fields.SetParent(this);
}

CFormBase::CFormBase(const CQBXID& id) : CElement(id)
{
    m_FormFlags.SetOwner(this);
    m_Fields.SetParent(this);
}

// The new object starts without fields; Duplicate calls Copy afterwards to bring them over. The
// owner and the parent must be this object, so they are set here and not taken from the source.
CFormBase::CFormBase(const CFormBase& other)
    : CElement(other), m_nHeightInGrid(other.m_nHeightInGrid), m_bRecordMode(other.m_bRecordMode)
{
    m_FormFlags.SetOwner(this);
    m_FormFlags = other.m_FormFlags;
    m_Fields.SetParent(this);
}

CFormBase::~CFormBase()
{
    // The fields belong to the document.
    m_Fields.ForgetAll();
}

// --- Collections ----------------------------------------------------------------------

unsigned CFormBase::GetActiveChildrenCollection() const
{
    if (IsForm())
        return 1;
    // Without contexts a database shows its records; with them what it
    // shows lives in the default context.
    CQBX* pQBX = GetQBX();
    if (!pQBX || pQBX->GetContextManager().GetContextCount() == 0)
        return ChildrenCollectionIdxByDefault();
    CQBXContext* pContext = pQBX->GetContextManager().FindDefaultContext();
    if (!pContext) {
        corestore::Assert("pContext != NULL", kSource, __LINE__);
        return ChildrenCollectionIdxByDefault();
    }
    // The answer sits in this node's selector within the default context, the same place that
    // ShowCollectionInDefaultContext writes to. A node without a selector there gets the default
    // collection.
    CSelectorContextKeeper selector(pContext, this);
    return selector.HaveContext() ? selector->GetActiveChildrenCollectionIdx() : ChildrenCollectionIdxByDefault();
}

CNodeCollection& CFormBase::GetChildren(unsigned index)
{
    if (index >= GetNumOfChildrenCollections())
        corestore::Assert("GetNumOfChildrenCollections() > index", kSource, __LINE__);
    // Any index other than 1 yields the records, so a wrong index is reported and still answers
    // with a collection.
    return index == 1 ? m_Fields : CElement::GetChildren(0);
}

int CFormBase::GetChildrenAllCount() const
{
    return GetCountRecord() + GetCountField();
}

// Numbers both collections in one run, records first. With 3 records and 2 fields, position 2 is
// the last record, 3 is the first field and 5 is refused with null.
CNode* CFormBase::GetNodeAll(int position)
{
    if (position < 0) {
        corestore::Assert("iNode >= 0", kSource, __LINE__);
        return nullptr;
    }
    const int nRecords = GetCountRecord();
    if (position < nRecords)
        return CElement::GetChildren(0).GetNode(position);
    if (position - nRecords >= GetCountField()) {
        corestore::Assert("iField < nField", kSource, __LINE__);
        return nullptr;
    }
    return m_Fields.GetNode(position - nRecords);
}

int CFormBase::FindIndex(const CNode* pNode, int start, unsigned collection) const
{
    if (!pNode)
        return -1;
    // The value -1, cast to unsigned, stands for both collections and gives the joint numbering of
    // GetNodeAll; any other value gives an index within one collection.
    if (collection != static_cast<unsigned>(-1))
        return collection == 1 ? static_cast<int>(m_Fields.FindIndex(pNode, start)) : CElement::FindIndex(pNode, start, 0);
    if (start < 0) {
        corestore::Assert("iStartFrom >= 0", kSource, __LINE__);
        start = 0;
    }
    const int nRecords = GetCountRecord();
    if (start < nRecords) {
        const long i = CElement::GetChildren(0).FindIndex(pNode, start);
        if (i >= 0)
            return static_cast<int>(i);
    }
    // The start is shifted into the fields' own numbering and the result shifted back. With 3
    // records, a start of 4 searches from field 1 on, and a hit on field 1 answers 4. A start
    // among the records searches the fields from 0.
    const long i = m_Fields.FindIndex(pNode, std::max(0, start - nRecords));
    return i < 0 ? -1 : nRecords + static_cast<int>(i);
}

bool CFormBase::IsChildCompatible(NODETYPE type) const
{
    return IsDBFieldType(type) || (type == NT_DB_RECORD && IsDatabase());
}

CNode* CFormBase::InsertNode(int position, CNode* pNode, unsigned collection)
{
    if (auto* pField = dynamic_cast<CDBField*>(pNode)) {
        // The position means a place among the fields only when the caller names collection 1.
        // Otherwise it counts records, so the field goes to the end.
        const bool bDone = InsertField(collection == 1 ? position : GetCountField(), pField);
        return bDone ? pNode : nullptr;
    }
    return CElement::InsertNode(position, pNode, 0);
}

bool CFormBase::RemoveChild(CNode* pNode)
{
    if (pNode && pNode->IsDBField())
        return m_Fields.RemoveItem(pNode);
    const bool bRemoved = CElement::RemoveChild(pNode);
    // The values of a removed record are held by the fields, so their stored data changes with it.
    SetFieldsDirty(true);
    return bRemoved;
}

void CFormBase::AdjustFieldSizes()
{
    for (int i = 0; i < GetCountField(); ++i) {
        if (CDBField* pField = GetField(i))
            pField->AdjustSize(RowCount());
    }
}

// Brings the table into step with a child that has just arrived: a field is sized to the rows
// there are, a record gets a value in the fields at its own row. The child is already in its
// collection, so FindIndex finds it and the counts include it.
void CFormBase::OnAfterChildAdded(CNode* pChild, InRecycleBin inBin)
{
    const bool bField = pChild && pChild->IsDBField();
    // A field that arrives while a file is loading is no change of content, so nothing is reported
    // for it.
    if (bField && !(GetQBX() && GetQBX()->FindOpen(CQBEvent::ET_FILE_LOADING)))
        OnContentChanged(QN_NODE_CHANGED, nullptr);
    CElement::OnAfterChildAdded(pChild, inBin);
    if (!pChild || pChild->GetParent() != this)
        return;
    if (bField) {
        m_bUniqueCaptionsValid = false;
        // In state 0 the code attaching the field brings its values and sets the current field
        // itself, so neither sizing nor selecting may happen here.
        if (m_nSyncState == 0)
            return;
        auto* pField = dynamic_cast<CDBField*>(pChild);
        if (!pField)
            return;
        pField->AdjustSize(RowCount());
        const int p = static_cast<int>(m_Fields.FindIndex(pChild));
        if (p < 0) {
            corestore::Assert("iPos >= 0", kSource, __LINE__);
            return;
        }
        // A field inserted at or before the current one pushes it along: with field 2 current, an
        // insertion at 1 makes it field 3. The second test keeps the index below the number of
        // fields.
        if (m_nCurField == -1)
            m_nCurField = p;
        else if (p <= m_nCurField && m_nCurField + 1 < GetCountField())
            ++m_nCurField;
        m_nSelField = m_nCurField;
        // A database gets its first record together with its first field, so that the field has a
        // row to hold a value. InsertDatabase and CopyRangeToNewDB both reckon with this extra
        // record.
        if (IsDatabase() && GetCountRecord() == 0)
            AddRecord();
        pField->GetViewData().SetNonPositioned(true);
        return;
    }
    if (pChild->GetNodeType() != NT_DB_RECORD)
        return;
    // After a load or a copy the fields have their values before the records arrive, so records up
    // to that number insert nothing. If the first field holds 3 values, the fourth record is the
    // first one beyond them; it moves the table to state 2 and gets values below.
    if (m_nSyncState == 1) {
        // Values still on disk come with the field when it loads.
        const CDBField* pFirst = GetCountField() > 0 ? GetField(0) : nullptr;
        const int nValues = pFirst ? pFirst->GetCountRecord() : 0;
        if ((!pFirst || pFirst->IsFullyLoaded()) && GetCountRecord() > nValues)
            m_nSyncState = 2;
    }
    if (m_nSyncState != 2)
        return;
    const int nFirst = GetCountField() > 0 && GetField(0) ? GetField(0)->GetCountRecord() : 0;
    // Fields shorter than the first are padded to its length before the new row goes in. Otherwise
    // the insertion at row r could fall on different rows in different fields.
    for (int i = 1; i < GetCountField(); ++i) {
        CDBField* pField = GetField(i);
        if (pField && pField->GetCountRecord() < nFirst) {
            corestore::Assert("nValue == nValueCur", kSource, __LINE__);
            pField->InsertValue(pField->GetCountRecord(), nFirst - pField->GetCountRecord());
        }
    }
    const int r = static_cast<int>(CElement::GetChildren(0).FindIndex(pChild));
    if (r < 0) {
        corestore::Assert("iPos >= 0", kSource, __LINE__);
        return;
    }
    // The first record to arrive becomes current. Later ones shift the index when they land at or
    // before it, so the same record stays current.
    if (m_nCurRecord < 0)
        m_nCurRecord = r;
    else if (r <= m_nCurRecord && m_nCurRecord + 1 < GetCountRecord())
        ++m_nCurRecord;
    for (int i = 0; i < GetCountField(); ++i) {
        if (CDBField* pField = GetField(i))
            pField->InsertValue(r, 1);
    }
}

// Runs while the child is still in its collection, because its position is needed to find the
// values that go with it. The counts used below therefore still include it.
void CFormBase::OnBeforeChildRemoved(CNode* pChild, InRecycleBin inBin)
{
    const bool bField = pChild && pChild->IsDBField();
    if (bField)
        OnContentChanged(QN_NODE_CHANGED, nullptr);
    CElement::OnBeforeChildRemoved(pChild, inBin);
    if (!pChild || pChild->GetParent() != this)
        return;
    if (bField) {
        const int p = static_cast<int>(m_Fields.FindIndex(pChild));
        if (p < 0) {
            corestore::Assert("iPos >= 0", kSource, __LINE__);
            return;
        }
        m_bUniqueCaptionsValid = false;
        // A count of 1 means that no field will be left. Otherwise, removing the current field
        // makes the one before it current; from position 0 that gives -1, which GetCurFieldI later
        // turns into 0.
        if (GetCountField() == 1)
            m_nCurField = -1;
        else if (p <= m_nCurField)
            --m_nCurField;
        return;
    }
    if (pChild->GetNodeType() != NT_DB_RECORD || m_nSyncState == 0)
        return;
    const int r = static_cast<int>(CElement::GetChildren(0).FindIndex(pChild));
    if (r < 0) {
        corestore::Assert("iPos >= 0", kSource, __LINE__);
        return;
    }
    // When the current record itself goes, the index stays and names the record that moves up into
    // its place. If there is none, GetCurRecordI falls back to 0.
    if (r < m_nCurRecord)
        --m_nCurRecord;
    for (int i = 0; i < GetCountField(); ++i) {
        if (CDBField* pField = GetField(i))
            pField->RemoveValue(r, 1);
    }
}

bool CFormBase::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    const auto* pForm = dynamic_cast<const CFormBase*>(pOther);
    return CElement::IsDataEqual(pOther, bDeep) && pForm && m_FormFlags == pForm->m_FormFlags;
}

// A difference in the flags sets two forms apart in a strict comparison only.
bool CFormBase::IsSimilarTo(const CNode* pOther, bool, bool bStrict) const
{
    const auto* pForm = dynamic_cast<const CFormBase*>(pOther);
    return CElement::IsSimilarTo(pOther, true, bStrict) && pForm && (!bStrict || m_FormFlags == pForm->m_FormFlags);
}

unsigned CFormBase::GetMemSizeEstimateV() const
{
    return CElement::GetMemSizeEstimateV() + m_Fields.GetMemSizeEstimate(false);
}

// --- Fields ------------------------------------------------------------------------------

CDBField* CFormBase::GetField(int i)
{
    // An index that holds no field asserts and yields null, so callers need to test the result.
    auto* pField = dynamic_cast<CDBField*>(m_Fields.GetNode(i));
    if (!pField)
        corestore::Assert("pField", kSource, __LINE__);
    return pField;
}

const CDBField* CFormBase::GetField(int i) const
{
    return const_cast<CFormBase*>(this)->GetField(i);
}

int CFormBase::GetFieldIndex(const CDBField* pField) const
{
    return pField ? static_cast<int>(m_Fields.FindIndex(pField)) : -1;
}

CDBField* CFormBase::GetFieldByTypeAndCaption(NODETYPE type, const std::string& caption) const
{
    for (int i = 0; i < GetCountField(); ++i) {
        auto* pField = const_cast<CDBField*>(GetField(i));
        if (pField && pField->GetNodeType() == type && pField->GetCaption() == caption)
            return pField;
    }
    return nullptr;
}

// Turns a database that is showing its records back to its fields, which is done before a field
// goes in. The mode change raises its own event. Without contexts SetRecordMode refuses and the
// step has no effect.
void CFormBase::RecordModeStep()
{
    if (IsDatabase() && GetActiveChildrenCollection() == 0)
        SetRecordMode(false, false);
}

bool CFormBase::AddField(CDBField* pField)
{
    return InsertField(GetCountField(), pField);
}

bool CFormBase::InsertField(int i, CDBField* pField)
{
    RecordModeStep();
    if (!pField)
        return false;
    // A position out of range goes to the nearest end: in a table of 3 fields, -1 becomes 0 and 9
    // becomes 3.
    return m_Fields.Insert(std::clamp<long>(i, 0, m_Fields.GetCount()), pField);
}

CDBField* CFormBase::InsertField(int i, NODETYPE type)
{
    RecordModeStep();
    if (!IsDBFieldType(type)) {
        corestore::Assert("FALSE", kSource, __LINE__);
        return nullptr;
    }
    CQBX* pQBX = GetQBX();
    auto* pField = pQBX ? dynamic_cast<CDBField*>(pQBX->CreateNode(type, true)) : nullptr;
    if (!pField) {
        corestore::Assert("pField", kSource, __LINE__);
        return nullptr;
    }
    const CQBXID fieldID = pField->GetID(), formID = GetID();
    // The event is opened before the field goes in, so that the insertion and the starting value
    // below both fall inside the undoable operation.
    corestore::CEventScope event;
    event.Open(pQBX, CQBEvent::ET_UNDOABLE_OPERATION,
               std::make_unique<CQBEvUndo>(static_cast<Undo::UndoAction>(5), &fieldID, &formID));
    pField->SetNodeType(type);
    m_Fields.Insert(std::clamp<long>(i, 0, m_Fields.GetCount()), pField);
    // Asked after the insertion, because the first field of a database brings the first record
    // with it and there may have been no row before.
    const int row = GetCurRow();
    // A field of type 21 starts with today's date, but in the current row alone; its other rows
    // keep what the insertion gave them.
    if (row >= 0 && type == static_cast<NODETYPE>(21)) {
        CDBValue value = pField->GetDBValue(row);
        value.SetValue(Today(), false);
        pField->SetDBValue(row, value);
    } else if (row >= 0 && type == NT_DBFIELD_IMAGE) {
        CDBValue value = pField->GetDBValue(row);
        CCompressedImage blank;
        const CSize size = CDBImageField::GetDefaultWindowSize();
        // If the blank picture cannot be made, the value stays as the insertion left it and the
        // field is returned all the same.
        if (blank.CreateFromScratch(size.cx, size.cy, GetDefaultWindowColor(), CCompressedImage::JPEG_IMAGE)) {
            value.SetValue(blank, false);
            pField->SetDBValue(row, value);
        }
    }
    return pField;
}

void CFormBase::RemoveField(int i)
{
    if (i >= 0 && i < GetCountField())
        m_Fields.RemoveItem(i);
}

void CFormBase::SetFieldsDirty(bool)
{
    for (int i = 0; i < GetCountField(); ++i) {
        if (CDBField* pField = GetField(i))
            pField->SetDirty(true, true, true);
    }
}

// --- Records -----------------------------------------------------------------------------

CDBRecordNode* CFormBase::GetRecord(int i)
{
    auto* pRecord = dynamic_cast<CDBRecordNode*>(CElement::GetChildren(0).GetNode(i));
    if (!pRecord)
        corestore::Assert("pRecord", kSource, __LINE__);
    return pRecord;
}

const CDBRecordNode* CFormBase::GetRecord(int i) const
{
    return const_cast<CFormBase*>(this)->GetRecord(i);
}

int CFormBase::GetRecordIndex(const CDBRecordNode* pRecord) const
{
    return pRecord ? static_cast<int>(CElement::GetChildren(0).FindIndex(pRecord)) : -1;
}

bool CFormBase::AddRecord()
{
    return InsertRecord(GetCountRecord());
}

bool CFormBase::AddRecord(CDBRecordNode* pRecord)
{
    return InsertRecord(GetCountRecord(), pRecord);
}

bool CFormBase::InsertRecord(int i)
{
    CQBX* pQBX = GetQBX();
    auto* pRecord = pQBX ? dynamic_cast<CDBRecordNode*>(pQBX->CreateNode(NT_DB_RECORD, true)) : nullptr;
    if (!pRecord) {
        corestore::Assert("pRecord", kSource, __LINE__);
        return false;
    }
    return InsertRecord(i, pRecord);
}

// Values are not handled here: the record goes into its collection, and OnAfterChildAdded then
// gives the fields a value for the new row. A position out of range goes to the nearest end.
bool CFormBase::InsertRecord(int i, CDBRecordNode* pRecord)
{
    if (!pRecord)
        return false;
    return CElement::GetChildren(0).Insert(std::clamp(i, 0, GetCountRecord()), pRecord);
}

// The node is taken out of the table, not deleted. Callers that want it gone, such as
// CopyNoteData, fetch the pointer first and delete the node afterwards.
void CFormBase::RemoveRecord(int i)
{
    if (i >= 0 && i < GetCountRecord())
        CElement::GetChildren(0).RemoveItem(i);
}

// --- Current record and field ------------------------------------------------------------

int CFormBase::GetCurRecordI() const
{
    // A form counts as one row, numbered 0, and -1 means a database without records. An index past
    // the end is reset in the member itself. A negative one is answered as 0 but left as it is, so
    // code that must know whether a record was chosen tests m_nCurRecord first.
    if (IsForm())
        return 0;
    if (GetCountRecord() == 0)
        return -1;
    if (m_nCurRecord >= GetCountRecord())
        const_cast<CFormBase*>(this)->m_nCurRecord = 0;
    return m_nCurRecord < 0 ? 0 : m_nCurRecord;
}

CDBRecordNode* CFormBase::GetCurRecord()
{
    if (GetCountRecord() == 0)
        return nullptr;
    return GetRecord(GetCurRecordI());
}

bool CFormBase::SetCurRecord(int i)
{
    // An index out of range clears the choice instead of failing, so -1 can be passed to mean no
    // current record.
    m_nCurRecord = i >= 0 && i < GetCountRecord() ? i : -1;
    return true;
}

bool CFormBase::SetCurRecord(const CDBRecordNode* pRecord)
{
    const int i = GetRecordIndex(pRecord);
    if (i < 0) {
        corestore::Assert("-1 < nIndex", kSource, __LINE__);
        return false;
    }
    m_nCurRecord = i;
    return true;
}

bool CFormBase::OnSelectRecord(CDBRecordNode* pRecord)
{
    const int i = GetRecordIndex(pRecord);
    if (i < 0)
        corestore::Assert("iRecord >= 0", kSource, __LINE__);
    // A record that is not in this table gives -1 here, which clears the current record.
    return SetCurRecord(i);
}

int CFormBase::GetCurFieldI() const
{
    if (GetCountField() == 0)
        return -1;
    // Asking moves the member: an unset or outdated index becomes 0, so the first field is current
    // from then on. GetCurField differs in that it answers null for such an index and leaves it.
    if (m_nCurField >= GetCountField() || m_nCurField < 0)
        m_nCurField = 0;
    return m_nCurField;
}

CDBField* CFormBase::GetCurField()
{
    return m_nCurField >= 0 && m_nCurField < GetCountField() ? GetField(m_nCurField) : nullptr;
}

bool CFormBase::SetCurField(int i)
{
    // The index is stored unchecked; GetCurFieldI and GetCurField deal with one that fits no
    // field.
    m_nCurField = i;
    m_nSelField = i;
    return true;
}

bool CFormBase::OnSelectField(CDBField* pField)
{
    const int i = GetFieldIndex(pField);
    if (i < 0)
        corestore::Assert("iField >= 0", kSource, __LINE__);
    return SetCurField(i);
}

// --- Record mode -------------------------------------------------------------------------

bool CFormBase::GetRecordMode() const
{
    // The mode is read from the collection being shown. m_bRecordMode holds the last setting, the
    // one that is saved and copied, and can differ from what shows.
    return IsDatabase() && GetActiveChildrenCollection() == 0;
}

// Shows the records (collection 0) or the fields (collection 1) in the default context. The result
// is the mode now set, so false can mean either that the request was refused or that the mode was
// switched off.
bool CFormBase::SetRecordMode(bool bOn, bool bSilent)
{
    // A form has no records, and without contexts the mode has nowhere to live.
    if (IsForm() && bOn)
        return false;
    CQBX* pQBX = GetQBX();
    if (!pQBX || pQBX->GetContextManager().GetContextCount() == 0)
        return false;
    m_bRecordMode = bOn;
    ShowCollectionInDefaultContext(bOn ? 0 : 1);
    if (!bSilent) {
        // The event names the node that the new mode brings forward: the current record on the way
        // in, or the current field on the way out if it is also the selected one. The table itself
        // stands in when there is no such node.
        CNode* pShown = this;
        if (!bOn) {
            if (m_nCurField == GetSelFieldI() && GetCurField())
                pShown = GetCurField();
        } else if (CNode* pRecord = GetCurRecord()) {
            pShown = pRecord;
        }
        RaiseNodeEvent(this, pShown, CQBEvent::ET_RECORD_MODE_CHANGED);
    }
    return m_bRecordMode;
}

void CFormBase::ShowCollectionInDefaultContext(unsigned index)
{
    CQBX* pQBX = GetQBX();
    CQBXContext* pContext = pQBX ? pQBX->GetContextManager().FindDefaultContext() : nullptr;
    if (!pContext) {
        corestore::Assert("pContext != nullptr", kSource, __LINE__);
        return;
    }
    CSelectorContextKeeper selector(pContext, this);
    if (selector.HaveContext())
        selector->SetActiveChildrenCollection(index);
}

// A database gets the opposite of what it shows: while its fields are shown the active collection
// is 1, so record mode is asked for. A form can only be told to leave the mode.
void CFormBase::SwitchRecordMode()
{
    if (IsForm())
        SetRecordMode(false, false);
    else
        SetRecordMode(GetActiveChildrenCollection() != 0, false);
}

// The transfer is left to those who handle the event, as in View2Data. The result is true whether
// or not there was a document to raise it in.
bool CFormBase::Data2View()
{
    RaiseNodeEvent(this, this, CQBEvent::ET_FORM_DATA_TO_VIEW);
    return true;
}

bool CFormBase::View2Data()
{
    RaiseNodeEvent(this, this, CQBEvent::ET_FORM_VIEW_TO_DATA);
    return true;
}

// --- Captions ----------------------------------------------------------------------------

namespace {

// A value's text as a caption shows it: its first line.
std::string FirstLine(const CDBValue& value)
{
    std::string text;
    value.GetCommonValue(text, true);
    // Without a carriage return find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find('\r'));
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The casts matter: std::tolower is undefined for negative values other than EOF, which a
    // plain char above 127 can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with)
{
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // searched text is not replaced again. The searched text must not be empty, since it would
    // match at every step.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Event 83 with the undo record of an insertion (action 7), when asked.
void OpenInsertUndo(corestore::CEventScope& event, CQBX* pQBX, const CNode* pNode, const CNode* pForm, bool bWithUndo)
{
    // The scope belongs to the caller, so that the event stays open over the insertion that
    // follows. Without undo, or without a document, it is left unopened.
    const CQBXID nodeID = pNode->GetID(), formID = pForm->GetID();
    if (bWithUndo && pQBX)
        event.Open(pQBX, CQBEvent::ET_UNDOABLE_OPERATION,
                   std::make_unique<CQBEvUndo>(static_cast<Undo::UndoAction>(7), &nodeID, &formID));
}

}  // namespace

// Works out the caption of a row. Text behind the marker in the table's caption is a template in
// which <Field> stands for that field's value: "<Name>: <Age>" with the values Ann and 30 gives
// "Ann: 30". Without a marker a row shows the first line of its value in the current field.
std::string CFormBase::GetRecordCaption(int iRecord) const
{
    const std::string& caption = GetCaption();
    // A negative index asks for the caption of the table itself; a template is then filled from
    // row 0.
    const int row = iRecord < 0 ? 0 : iRecord;
    const std::size_t marker = caption.find(s_sFieldsMarker);
    std::string out;
    if (marker == std::string::npos) {
        if (iRecord < 0) {
            out = caption;
        } else {
            const int iField = GetCurFieldI();
            const CDBField* pField = iField >= 0 ? GetField(iField) : nullptr;
            if (pField && row < pField->GetCountRecord())
                out = FirstLine(pField->GetDBValue(row));
        }
        for (char& c : out) {
            if (c == '\t' || c == '\r')
                c = ' ';
        }
        return out;
    }
    const std::string templ = caption.substr(marker + 2);
    std::size_t at = 0;
    while (at < templ.size()) {
        const char c = templ[at];
        if (c != '<') {
            out.push_back(c);
            ++at;
            continue;
        }
        // A name ends at '>' or at a second '<', and the latter opens a format that runs to the
        // next '>'.
        const std::size_t close = templ.find_first_of("<>", at + 1);
        // A name that is not closed ends the caption here, and what was built so far is returned.
        if (close == std::string::npos)
            break;
        const std::string name = templ.substr(at + 1, close - at - 1);
        std::string value;
        // The search runs from the last field, so among fields that share a caption the last one
        // supplies the value. An unknown name leaves the value empty.
        for (int i = GetCountField() - 1; i >= 0; --i) {
            const CDBField* pField = GetField(i);
            if (pField && EqualNoCase(pField->GetCaption(), name)) {
                if (row < pField->GetCountRecord())
                    value = FirstLine(pField->GetDBValue(row));
                break;
            }
        }
        for (char& v : value) {
            if (static_cast<unsigned char>(v) < 32 && v != '\t' && v != '\r')
                v = ' ';
        }
        std::size_t next = close;
        if (templ[close] == '<') {
            next = templ.find('>', close + 1);
            const std::string format = templ.substr(close + 1, next == std::string::npos ? std::string::npos : next - close - 1);
            // With the value 5, "<Price<about _^_>" gives "about 5", and "<Price< each>" gives "5
            // each" because a format without the placeholder is appended. An empty value drops its
            // format too, so no stray unit is left standing.
            if (!value.empty())
                value = format.find("_^_") != std::string::npos ? ReplaceAll(format, "_^_", value) : value + format;
        }
        out += value;
        // A format without its '>' took the rest of the template, so its value is the last thing
        // written.
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    return out;
}

std::string CFormBase::GetTextForDisplayCaption(bool) const
{
    // A database shows the part before the marker, or all of its caption when there is none. A
    // form has a single row, so its caption is filled in from row 0.
    if (IsDatabase())
        return GetCaption().substr(0, GetCaption().find(s_sFieldsMarker));
    return GetCaption().empty() ? std::string() : GetRecordCaption(-1);
}

void CFormBase::RefreshFieldUniqueCaption() const
{
    // Recounted each time: a field renamed since would keep a stale one.
    m_UniqueCaptions.assign(static_cast<std::size_t>(GetCountField()), std::string());
    for (int k = 0; k < GetCountField(); ++k) {
        const CDBField* pField = GetField(k);
        if (!pField)
            continue;
        // Counts the earlier fields with the same caption, ignoring case. Fields named Name, name
        // and City get the numbers 0, 1 and 0, which lets InsertDatabase pair the second Name of
        // one table with the second Name of another.
        int n = 0;
        for (int j = 0; j < k; ++j) {
            if (GetField(j) && EqualNoCase(GetField(j)->GetCaption(), pField->GetCaption()))
                ++n;
        }
        m_UniqueCaptions[static_cast<std::size_t>(k)] = pField->GetCaption() + "##DuplicateNumber(" + std::to_string(n) + ")";
    }
    m_bUniqueCaptionsValid = true;
}

std::string CFormBase::GetFieldUniqueCaption(int iField) const
{
    RefreshFieldUniqueCaption();
    return iField >= 0 && iField < GetCountField() ? m_UniqueCaptions[static_cast<std::size_t>(iField)] : std::string();
}

CNode* CFormBase::InsertNodeWithUndo(int i, CNode* pNode, unsigned collection, bool bWithUndo)
{
    if (!pNode)
        return nullptr;
    const NODETYPE type = pNode->GetNodeType();
    // True when the index counts records. A field then goes to the end and a record goes at i;
    // when the fields are shown it is the other way round. A form dropped on a database counts as
    // a row whichever collection is shown.
    const bool bAppend = IsDatabase() && (type == NT_FORM || collection == 0);
    CQBX* pQBX = GetQBX();
    auto undo = [&](corestore::CEventScope& event) { OpenInsertUndo(event, pQBX, pNode, this, bWithUndo); };
    if (auto* pField = dynamic_cast<CDBField*>(pNode)) {
        const int index = bAppend ? GetCountField() : i;
        if (index < 0 || index > GetCountField()) {
            corestore::Assert("iChild2 >= 0 && iChild2 <= nField", kSource, __LINE__);
            return nullptr;
        }
        corestore::CEventScope event;
        // Opened before the insertion, so that the change happens inside the undoable operation.
        undo(event);
        RecordModeStep();
        m_Fields.Insert(index, pField);
        return pNode;
    }
    if (auto* pRecord = dynamic_cast<CDBRecordNode*>(pNode)) {
        if (IsForm()) {
            corestore::Assert("!bIsForm", kSource, __LINE__);
            return nullptr;
        }
        const int index = bAppend ? i : GetCountRecord();
        if (index < 0 || index > GetCountRecord()) {
            corestore::Assert("iChild2 >= 0 && iChild2 <= nRecord", kSource, __LINE__);
            return nullptr;
        }
        corestore::CEventScope event;
        undo(event);
        InsertRecord(index, pRecord);
        return pNode;
    }
    if (auto* pSource = dynamic_cast<CFormBase*>(pNode))
        return InsertDatabase(i, pSource, bAppend, bWithUndo);
    corestore::Assert("false", kSource, __LINE__);
    return nullptr;
}

CNode* CFormBase::AcceptNodeFrom(int index, CNode* pSrc, unsigned long effect, COleDragInfo*)
{
    if (!IsExpandable())
        corestore::Assert("IsExpandable ()", kSource, __LINE__);
    if (IsReadOnly()) {
        corestore::Assert("!IsReadOnly ()", kSource, __LINE__);
        return nullptr;
    }
    CQBX* pQBX = GetQBX();
    if (!pSrc || !pQBX)
        return nullptr;
    CNode* pNode = pSrc;
    const bool bRow = pSrc->IsDBField() || pSrc->GetNodeType() == NT_DB_RECORD;
    if (bRow && pSrc->GetParent() == this && effect == DROPEFFECT_MOVE)
        return MoveRowWithUndo(index, pSrc);
    if (bRow && dynamic_cast<CFormBase*>(pSrc->GetParent())) {
        // A row's values cannot leave their table: another table gets a copy.
        if (effect == DROPEFFECT_MOVE)
            return nullptr;
        // A record has no values outside its table, so it is passed on as a new form made from it,
        // which InsertNodeWithUndo merges in through InsertDatabase. A field is copied as a field.
        pNode = pQBX->CreateNode(pSrc->IsDBField() ? pSrc->GetNodeType() : NT_FORM, pSrc, nullptr);
        if (!pNode)
            return nullptr;
    }
    CNode* pInserted = InsertNodeWithUndo(index, pNode, GetActiveChildrenCollection(), true);
    // A field goes in as itself, and the result is then the same node. From a form InsertDatabase
    // takes copies and returns another node, so the temporary form has to be deleted, as it does
    // when the insertion fails.
    if (pNode != pSrc && pInserted != pNode)
        pQBX->DeleteNodeRaw(pNode, false, true);
    pQBX->GetClipboardManager().WasDropTargetNode();
    return pInserted;
}

CNode* CFormBase::MoveRowWithUndo(int index, CNode* pRow)
{
    CQBX* pQBX = GetQBX();
    const unsigned collection = pRow->IsDBField() ? 1 : 0;
    CNodeCollection& rows = GetChildren(collection);
    const int from = FindIndex(pRow, 0, collection);
    if (!pQBX || from < 0)
        return nullptr;
    // A place among the other collection's rows means the end of the row's own.
    if (index < 0 || index > rows.GetCount() || collection != GetActiveChildrenCollection())
        index = static_cast<int>(rows.GetCount());
    // The index counts places with the row still in the table. Moving row 1 to place 4 therefore
    // ends at index 3, since taking the row out shifts the later ones up.
    if (from < index)
        --index;
    const CQBXID rowID = pRow->GetID(), formID = GetID();
    corestore::CEventScope event;
    event.Open(pQBX, CQBEvent::ET_UNDOABLE_OPERATION,
               std::make_unique<CQBEvUndo>(static_cast<Undo::UndoAction>(12), &rowID, &formID));
    return MoveItemInsideSameFile(*pRow, rows, index) ? pRow : nullptr;
}

bool CFormBase::MoveItemInsideSameFile(CNode& node, CNodeCollection& destination, int position)
{
    if (node.IsDBField()) {
        auto* pField = dynamic_cast<CDBField*>(&node);
        if (!pField) {
            corestore::Assert("pVal", kSource, __LINE__);
            return false;
        }
        // A field carries its values with it, and keeps its place on the form.
        const bool bPlaced = !pField->GetViewData().IsNonPositioned();
        // OnAfterChildAdded marks an added field as non-positioned, so the state read before the
        // move is put back when the field had a place on the form.
        const bool bMoved = m_Fields.MoveItemInsideSameFile(node, m_Fields, position);
        if (bMoved && bPlaced)
            pField->GetViewData().SetNonPositioned(false);
        return bMoved;
    }
    auto* pRecord = dynamic_cast<CDBRecordNode*>(&node);
    const int from = pRecord ? GetRecordIndex(pRecord) : -1;
    // A database read from a file still has its values on disk (state 1):
    // reading them below brings them in, and the record's removal and
    // insertion then keep them in step, as in a database made here.
    if (from < 0 || &destination != &CElement::GetChildren(0) || m_nSyncState == 0)
        return CElement::MoveItemInsideSameFile(node, destination, position);
    // The row's values leave with the record and come back at its new place.
    std::vector<CDBValue> values;
    for (int i = 0; i < GetCountField(); ++i)
        values.push_back(GetField(i)->GetDBValue(from));
    // Noted before the move, because removing and inserting the record both shift m_nCurRecord and
    // would lose track of it.
    const bool bCurrent = m_nCurRecord == from;
    if (!CElement::MoveItemInsideSameFile(node, destination, position))
        return false;
    // Looked up again instead of using the requested position, so the values are written to the
    // row where the record really is.
    const int to = GetRecordIndex(pRecord);
    for (int i = 0; i < GetCountField() && i < static_cast<int>(values.size()); ++i)
        GetField(i)->SetDBValue(to, values[static_cast<std::size_t>(i)]);
    if (bCurrent)
        m_nCurRecord = to;
    return true;
}

// Merges another table in one of two ways. Without bIntoRecords the source's fields are copied in
// as further columns. With it the source's rows are added as records, and their values go to the
// columns with the same unique caption. The result is the last node put in place, or null when
// there was none.
CNode* CFormBase::InsertDatabase(int i, const CFormBase* pSource, bool bIntoRecords, bool bWithUndo)
{
    CQBX* pQBX = GetQBX();
    if (!pSource || !pQBX)
        return nullptr;
    const int nSourceRecords = pSource->IsForm() ? 1 : pSource->GetCountRecord();
    auto undo = [&](corestore::CEventScope& event, const CNode* pNode) {
        OpenInsertUndo(event, pQBX, pNode, this, bWithUndo);
    };
    auto copyField = [&](const CDBField* pSourceField) {
        auto* pCopy = dynamic_cast<CDBField*>(pQBX->CreateNode(pSourceField->GetNodeType(), pSourceField, nullptr));
        if (!pCopy)
            corestore::Assert("pField", kSource, __LINE__);
        return pCopy;
    };
    if (!bIntoRecords) {
        if (i > GetCountField()) {
            corestore::Assert("iChild <= nField", kSource, __LINE__);
            return nullptr;
        }
        const int at = i < 0 ? GetCountField() : i;
        CNode* pLast = nullptr;
        for (int k = 0; k < pSource->GetCountField(); ++k) {
            CDBField* pCopy = pSource->GetField(k) ? copyField(pSource->GetField(k)) : nullptr;
            if (!pCopy)
                continue;
            corestore::CEventScope event;
            undo(event, pCopy);
            RecordModeStep();
            // A source field that could not be copied is skipped, which can leave at + k beyond
            // the end; the minimum then appends the field.
            m_Fields.Insert(std::min(at + k, GetCountField()), pCopy);
            pLast = pCopy;
        }
        return pLast;
    }
    if (IsForm()) {
        corestore::Assert("!bIsForm", kSource, __LINE__);
        return nullptr;
    }
    const int at = i < 0 ? GetCountRecord() : i;
    if (at > GetCountRecord())
        return nullptr;
    const int nRecordsBefore = GetCountRecord();
    std::vector<std::pair<CDBField*, const CDBField*>> pairs;
    for (int k = 0; k < pSource->GetCountField(); ++k) {
        const CDBField* pSourceField = pSource->GetField(k);
        if (!pSourceField)
            continue;
        const std::string unique = pSource->GetFieldUniqueCaption(k);
        CDBField* pMatch = nullptr;
        for (int j = 0; j < GetCountField() && !pMatch; ++j) {
            // Comparing the numbered captions keeps repeated columns apart: the source's second
            // Name meets the second Name here, not the first.
            if (EqualNoCase(GetFieldUniqueCaption(j), unique))
                pMatch = GetField(j);
        }
        if (!pMatch) {
            pMatch = copyField(pSourceField);
            if (!pMatch)
                continue;
            // The copied field comes with the source's values, whose rows are numbered differently
            // from this table's. They go before the field is attached, and the loop over the rows
            // writes the right ones.
            pMatch->RemoveValue(0, -1);
            corestore::CEventScope event;
            undo(event, pMatch);
            RecordModeStep();
            m_Fields.Insert(GetCountField(), pMatch);
        }
        pairs.emplace_back(pMatch, pSourceField);
    }
    // The first field added to an empty database brought a record with it. That record takes the
    // source's first row, so 3 source rows end as 3 records and not as 3 with a blank one.
    const bool bGainedOne = nRecordsBefore == 0 && GetCountRecord() == 1;
    CNode* pLast = nullptr;
    for (int r = 0; r < nSourceRecords; ++r) {
        const int row = (bGainedOne ? 0 : at) + r;
        if (!(r == 0 && bGainedOne)) {
            // A form's row becomes a record made from the form (its item
            // data); a database's a duplicate of its record.
            const CDBRecordNode* pSourceRecord = pSource->IsForm() ? nullptr : pSource->GetRecord(r);
            CNode* pMade = pSource->IsForm() ? pQBX->CreateNode(NT_DB_RECORD, pSource, nullptr)
                           : pSourceRecord   ? pQBX->CreateTreeDuplicate(*pSourceRecord, nullptr, nullptr)
                                             : nullptr;
            auto* pNewRecord = dynamic_cast<CDBRecordNode*>(pMade);
            if (!pNewRecord) {
                corestore::Assert("pNewRecord", kSource, __LINE__);
                continue;
            }
            corestore::CEventScope event;
            undo(event, pNewRecord);
            InsertRecord(row, pNewRecord);
        }
        pLast = GetRecord(row);
        for (auto& [pField, pSourceField] : pairs) {
            // A source field with fewer values than rows leaves the new row with the value that
            // its insertion gave it.
            if (r < pSourceField->GetCountRecord())
                pField->SetDBValue(row, pSourceField->GetDBValue(r));
        }
    }
    return pLast;
}

// Makes the node that a copied selection turns into: chosen fields give a table of the same kind
// with those fields, a single record gives a form, and several records give a table with those
// rows. The first selected node decides between fields and records. With bSwapIds each original's
// ID is paired with that of its counterpart.
CNode* CFormBase::ConvertOnCopyChild(CNodeVector& selection, bool bSwapIds)
{
    CQBX* pQBX = GetQBX();
    if (selection.empty() || !pQBX)
        return nullptr;
    auto selected = [&](const CNode* pNode) {
        return std::find(selection.begin(), selection.end(), pNode) != selection.end();
    };
    if (!dynamic_cast<CDBRecordNode*>(selection.front())) {
        std::vector<CNode*> fields;
        for (int i = 0; i < GetCountField(); ++i) {
            CNode* pField = m_Fields.GetNode(i);
            // The selected fields are gathered in table order, not in the order of selection,
            // because the copy has them in that order too. The others are marked; Copy passes over
            // a marked field and clears the mark.
            if (selected(pField))
                fields.push_back(pField);
            else
                pField->SetBlockFromCopy1Time(true);
        }
        auto* pNew = dynamic_cast<CFormBase*>(pQBX->CreateNode(GetNodeType(), this, nullptr));
        if (!pNew)
            return nullptr;
        // The columns of a database come with its rows (the records are
        // copied as the item's children).
        if (bSwapIds) {
            if (static_cast<int>(fields.size()) != pNew->GetCountField())
                corestore::Assert("(int) apSelectedField.size () == nField", kSource, __LINE__);
            // Pairs by position and stops at the shorter side, so a copy that lacks a field leaves
            // the rest unpaired.
            for (std::size_t k = 0; k < fields.size() && static_cast<int>(k) < pNew->GetCountField(); ++k)
                pQBX->PushSwapNodeID(fields[k]->GetID(), pNew->GetFields().GetNode(static_cast<long>(k))->GetID());
        }
        return pNew;
    }
    std::vector<int> rows;
    for (int r = 0; r < GetCountRecord(); ++r) {
        if (selected(CElement::GetChildren(0).GetNode(r)))
            rows.push_back(r);
    }
    if (rows.empty())
        return nullptr;
    if (rows.size() == 1) {
        auto* pForm = dynamic_cast<CFormNode*>(pQBX->CreateNode(NT_FORM, true));
        if (!pForm)
            return nullptr;
        // The caption is worked out now, while the record still has its row and fields to fill a
        // template from.
        pForm->SetCaption(GetRecordCaption(rows[0]));
        for (int f = 0; f < GetCountField(); ++f) {
            const CDBField* pSourceField = GetField(f);
            auto* pField = pSourceField ? dynamic_cast<CDBField*>(pQBX->CreateNode(pSourceField->GetNodeType(), true))
                                        : nullptr;
            if (!pField)
                continue;
            pField->CopyFieldData(*pSourceField);
            const CDBValue value = pSourceField->GetDBValue(rows[0]);
            // A field of a form holds exactly one value, so the chosen row becomes row 0.
            pField->GetaDBValue().assign(1, value);
            pForm->AddField(pField);
        }
        if (bSwapIds)
            pQBX->PushSwapNodeID(CElement::GetChildren(0).GetNode(rows[0])->GetID(), pForm->GetID());
        return pForm;
    }
    for (int r = 0; r < GetCountRecord(); ++r) {
        if (!selected(CElement::GetChildren(0).GetNode(r)))
            CElement::GetChildren(0).GetNode(r)->SetBlockFromCopy1Time(true);
    }
    auto* pNew = dynamic_cast<CFormBase*>(pQBX->CreateNode(GetNodeType(), this, nullptr));
    if (!pNew)
        return nullptr;
    // The copy's records are the selected ones, attached in state 1 without
    // values; its fields keep the selected rows only.
    for (int f = 0; f < pNew->GetCountField(); ++f) {
        CDBField* pField = pNew->GetField(f);
        if (!pField)
            continue;
        CaDBValue& values = pField->GetaDBValue();
        CaDBValue picked;
        // The fields were copied with the values of all rows, so the selected ones are picked out.
        // With rows 1 and 3 selected, the values at 1 and 3 become those of rows 0 and 1, matching
        // the copied records.
        for (int r : rows) {
            if (r < static_cast<int>(values.size()))
                picked.push_back(values[static_cast<std::size_t>(r)]);
        }
        static_cast<std::vector<CDBValue>&>(values) = std::move(picked);
    }
    // GetCurRecordI answers 0 even when no record was chosen, so the member is tested first;
    // otherwise the copy of row 0 would wrongly become current.
    const int nCurrent = m_nCurRecord >= 0 ? GetCurRecordI() : -1;
    pNew->SetCurRecord(-1);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (rows[k] == nCurrent)
            pNew->SetCurRecord(static_cast<int>(k));
    }
    if (bSwapIds) {
        if (static_cast<int>(rows.size()) != pNew->GetCountRecord())
            corestore::Assert("(int) apSelectedRecord.size () == nRecord", kSource, __LINE__);
        for (std::size_t k = 0; k < rows.size() && static_cast<int>(k) < pNew->GetCountRecord(); ++k)
            pQBX->PushSwapNodeID(CElement::GetChildren(0).GetNode(rows[k])->GetID(),
                                 pNew->GetRecord(static_cast<int>(k))->GetID());
    }
    return pNew;
}

// A record has no caption of its own to edit: the editable text is the first line of its value in
// the current field. If no field was current, GetCurFieldI makes it the first one.
std::string CFormBase::GetEditRecordCaption(int iRecord) const
{
    const int iField = GetCurFieldI();
    if (iField < 0 || iRecord < 0)
        return {};
    const CDBField* pField = GetField(iField);
    if (!pField || iRecord >= pField->GetCountRecord())
        return {};
    return FirstLine(pField->GetDBValue(iRecord));
}

// Writes the text into the current field's value for that row, the counterpart of
// GetEditRecordCaption. The value is changed on a copy and handed back through SetDBValue, and
// Data2View then tells the views to show it.
bool CFormBase::SetEditRecordCaption(int iRecord, const std::string& text)
{
    const int iField = GetCurFieldI();
    if (iField < 0 || iRecord < 0)
        return false;
    CDBField* pField = GetField(iField);
    if (!pField || iRecord >= pField->GetCountRecord())
        return false;
    CDBValue value = pField->GetDBValue(iRecord);
    value.SetCommonValue(text, false);
    const bool bSet = pField->SetDBValue(iRecord, value);
    Data2View();
    return bSet;
}

// --- Copying -----------------------------------------------------------------------------

void CFormBase::Copy(const CFormBase& source)
{
    // State 0 holds while the fields are exchanged. Otherwise OnAfterChildAdded would resize the
    // copied fields and add a record to a database that has none yet.
    m_nSyncState = 0;
    m_nCurRecord = -1;
    m_nCurField = -1;
    m_bRecordMode = source.IsDatabase() && source.m_bRecordMode;
    m_FormFlags = source.m_FormFlags;
    CQBX* pQBX = GetQBX();
    // Works from the end and relies on each pass taking the last field out of the collection, as
    // the count is what ends the loop.
    while (GetCountField() > 0) {
        CNode* pField = m_Fields.GetNode(GetCountField() - 1);
        if (pQBX)
            pQBX->DeleteNodeRaw(pField, false, true);
        else
            m_Fields.RemoveAt(GetCountField() - 1);
    }
    for (int i = 0; i < source.GetCountField(); ++i) {
        const CDBField* pSourceField = source.GetField(i);
        if (!pSourceField)
            continue;
        if (pSourceField->GetBlockFromCopy1Time()) {
            // The mark holds for one copy; clearing it here lets the next copy include the field
            // again.
            pSourceField->SetBlockFromCopy1Time(false);
            continue;
        }
        auto* pNewField =
            pQBX ? dynamic_cast<CDBField*>(pQBX->CreateNode(pSourceField->GetNodeType(), pSourceField, nullptr)) : nullptr;
        if (!pNewField) {
            corestore::Assert("pNewField", kSource, __LINE__);
            continue;
        }
        m_Fields.Insert(m_Fields.GetCount(), pNewField);
        // The index in the copy can differ from the source's because skipped fields leave no gap:
        // with field 3 current and field 1 skipped, the copy's current field is 2.
        if (i == source.m_nCurField)
            m_nCurField = GetCountField() - 1;
    }
    // The fields now have their values but the records are still to come. State 1 lets
    // OnAfterChildAdded attach them without inserting values a second time.
    m_nSyncState = 1;
}

// --- Storage -------------------------------------------------------------------------------

void CFormBase::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    // The order and widths written here are those LoadCommonExtraData reads, so both must change
    // together. The current field's flag and ID are written from stream version 1015 on, and the
    // reader makes the same test.
    CSaveLoad* pSaveLoad = sh.GetSaveLoad();
    const CDBField* pCur = m_nCurField >= 0 && m_nCurField < GetCountField() ? GetField(m_nCurField) : nullptr;
    const int v = sh.GetStreamVersion();
    if (v >= 1015)
        sh << static_cast<std::int32_t>(pCur ? 1 : 0);
    sh << m_nCurRecord << static_cast<BYTE>(m_bRecordMode ? 1 : 0) << m_nHeightInGrid
       << static_cast<std::int32_t>(m_FormFlags.GetFlags());
    auto stored = [&](const CNode* pNode) {
        // The remapping works on a local copy of the ID, so the node keeps its own while the
        // stream gets the one used in the file.
        CQBXID id = pNode->GetID();
        if (pSaveLoad)
            pSaveLoad->RemapID(id, true, false);
        return id;
    };
    if (v >= 1015 && pCur)
        sh << stored(pCur);
    sh << static_cast<std::int32_t>(GetCountField());
    for (int i = 0; i < GetCountField(); ++i)
        sh << stored(m_Fields.GetNode(i));
}

void CFormBase::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    // In state 0 the fields loaded below are attached as they are, without being resized and
    // without a first record being made for them.
    m_nSyncState = 0;
    try {
        const int v = sh.GetStreamVersion();
        std::int32_t bHasCur = 0, nFlags = 0, nCount = 0;
        BYTE nMode = 0;
        if (v >= 1015)
            sh >> bHasCur;
        sh >> m_nCurRecord >> nMode >> m_nHeightInGrid >> nFlags;
        m_bRecordMode = nMode != 0;
        {
            CHoldReports hold(m_FormFlags);
            // Going through the unsigned 32-bit type keeps a set top bit from being extended over
            // the upper half of a 64-bit unsigned long.
            m_FormFlags = static_cast<unsigned long>(static_cast<std::uint32_t>(nFlags));
        }
        CQBXID curID;
        if (bHasCur == 1)
            sh >> curID;
        sh >> nCount;
        // An ID takes 16 bytes, so the count is checked against what is left in the stream before
        // room is made for the list. With 100 bytes left, 7 fields would need 112 and are refused.
        // The 64-bit product cannot overflow.
        if (nCount < 0 || static_cast<std::uint64_t>(nCount) * 16 > sh.GetRemaining())
            corestore::Raise("nCount", "The field list runs past the node stream", kSource, __LINE__);
        std::vector<CQBXID> ids(static_cast<std::size_t>(nCount));
        for (CQBXID& id : ids)
            sh >> id;
        CSaveLoad* pSaveLoad = sh.GetSaveLoad();
        // A node that is missing or is not a field is passed over with an assertion, so one bad
        // entry does not stop the rest of the table from loading.
        for (const CQBXID& id : ids) {
            CNode* pNode = pSaveLoad ? pSaveLoad->LoadNode(id, nullptr, false, false) : nullptr;
            if (!pNode) {
                corestore::Assert("pNode", kSource, __LINE__);
                continue;
            }
            auto* pField = dynamic_cast<CDBField*>(pNode);
            if (!pField) {
                corestore::Assert("pNode->IsDBField()", kSource, __LINE__);
                if (GetQBX())
                    GetQBX()->DeleteNodeRaw(pNode, false, true);
                continue;
            }
            m_Fields.AddLoaded(pField);
            // A form has one row whatever the file holds, so its fields are sized at once. A
            // database's fields wait for OnFinishLoading.
            if (IsForm())
                pField->AdjustSize(1);
            // The index is taken from the fields attached so far, so entries that were passed over
            // do not shift it.
            if (id == curID)
                m_nCurField = GetCountField() - 1;
        }
    } catch (const CQBXException&) {
        _brtrace_("CFormBase::LoadCommonExtraData\n");
        // The state is raised on failure as well. Left at 0, it would make later insertions into
        // this table leave the values untouched.
        m_nSyncState = 1;
        throw;
    } catch (const std::exception& e) {
        m_nSyncState = 1;
        CQBXException::RaiseError(e.what(), nullptr, kSource, __LINE__);
    }
    m_nSyncState = 1;
}

void CFormBase::OnFinishLoading()
{
    CElement::OnFinishLoading();
    // Evens out the fields after loading, so that each has RowCount() values and a row index fits
    // them all.
    AdjustFieldSizes();
}

void CFormBase::AppendLoadedField(CDBField* pField)
{
    // State 0 keeps the field from being resized or selected on arrival. Afterwards a 2 becomes 1,
    // so that the next record is first compared with the number of values; a 0 set by a caller is
    // kept.
    const int nSync = m_nSyncState;
    m_nSyncState = 0;
    m_Fields.AddLoaded(pField);
    m_nSyncState = nSync == 0 ? 0 : 1;
}

// --- Forms and databases -----------------------------------------------------------------

CNode* CFormNode::Duplicate() const
{
    auto* pCopy = new CFormNode(*this);
    pCopy->Copy(*this);
    return pCopy;
}

bool CFormNode::IsSimilarTo(const CNode* pOther, bool, bool bStrict) const
{
    const auto* pForm = dynamic_cast<const CFormNode*>(pOther);
    // Fields are compared in pairs by position, so two forms with the same fields in a different
    // order are not similar.
    if (!CFormBase::IsSimilarTo(pOther, true, bStrict) || !pForm || pForm->GetCountField() != GetCountField())
        return false;
    for (int i = 0; i < GetCountField(); ++i) {
        if (!GetField(i) || !GetField(i)->IsSimilarTo(pForm->GetField(i), false, bStrict))
            return false;
    }
    return true;
}

CNode* CDataBaseNode::Duplicate() const
{
    auto* pCopy = new CDataBaseNode(*this);
    pCopy->Copy(*this);
    return pCopy;
}

bool CDataBaseNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    const auto* pBase = dynamic_cast<const CDataBaseNode*>(pOther);
    // The base comparison is asked to stay shallow because fields and records are compared here,
    // the records only when bDeep is set.
    if (!CFormBase::IsDataEqual(pOther, false) || !pBase || pBase->GetCountField() != GetCountField())
        return false;
    for (int i = 0; i < GetCountField(); ++i) {
        if (!GetField(i) || !GetField(i)->IsDataEqual(pBase->GetField(i), false))
            return false;
    }
    if (!bDeep)
        return true;
    if (pBase->GetCountRecord() != GetCountRecord())
        return false;
    for (int i = 0; i < GetCountRecord(); ++i) {
        if (!GetRecord(i) || !GetRecord(i)->IsDataEqual(pBase->GetRecord(i), true))
            return false;
    }
    return true;
}

bool CDataBaseNode::IsSimilarTo(const CNode* pOther, bool, bool bStrict) const
{
    const auto* pBase = dynamic_cast<const CDataBaseNode*>(pOther);
    if (!CFormBase::IsSimilarTo(pOther, true, bStrict) || !pBase || pBase->GetCountField() != GetCountField())
        return false;
    for (int i = 0; i < GetCountField(); ++i) {
        if (!GetField(i) || !GetField(i)->IsSimilarTo(pBase->GetField(i), false, bStrict))
            return false;
    }
    return true;
}

// Orders the rows by the values of one field. As the values live in the fields, the record nodes
// and the values of each field are rearranged by the same list, in which order[k] is the old row
// of new row k. Keys C, A, B sorted upwards give the order 1, 2, 0.
void CDataBaseNode::Sort(int iField, bool bAscending)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX) {
        corestore::Assert("pQBX", kSource, __LINE__);
        return;
    }
    if (iField < 0 || iField >= GetCountField())
        return;
    corestore::CEventScope event;
    event.Open(pQBX, CQBEvent::ET_DATA_REPLACED, std::make_unique<CQBEvNode>(this));
    const int nRecords = GetCountRecord();
    if (nRecords == 0)
        return;
    const CDBField* pKey = GetField(iField);
    // pValue points into the key field's own storage. It serves for the comparison only and must
    // not be used once the values are being rearranged.
    struct SEntry {
        CNode* pRecord;
        const CDBValue* pValue;
        int nOld;
    };
    std::vector<SEntry> entries;
    entries.reserve(static_cast<std::size_t>(nRecords));
    for (int i = 0; i < nRecords; ++i)
        entries.push_back({CElement::GetChildren(0).GetNode(i), &pKey->GetDBValue(i), i});
    // Both directions use a strict comparison, as std::sort requires; negating the ascending test
    // would break that for equal values. The sort is not stable, so rows with equal keys may
    // change places.
    std::sort(entries.begin(), entries.end(), [bAscending](const SEntry& a, const SEntry& b) {
        const int c = CDBValue::CompareDBValues(*a.pValue, *b.pValue);
        return bAscending ? c < 0 : c > 0;
    });
    // Kept as an old row number, to be found again in the order list. With the order 1, 2, 0 a
    // current record at 0 ends at row 2. Without a chosen record it is -1, and none is chosen
    // afterwards.
    const int nCurRecord = m_nCurRecord >= 0 && m_nCurRecord < nRecords ? GetCurRecordI() : -1;
    const int nCurField = m_nCurField;
    std::vector<int> order(static_cast<std::size_t>(nRecords));
    for (int k = 0; k < nRecords; ++k)
        order[static_cast<std::size_t>(k)] = entries[static_cast<std::size_t>(k)].nOld;
    // In state 0 taking the records out and adding them again leaves the values alone. In the
    // other states each removal would take its row out of the fields.
    m_nSyncState = 0;
    CNodeCollection& records = CElement::GetChildren(0);
    // The lock covers nothing but the removal and is released on an exception too, so that it is
    // not left standing.
    pQBX->GetSaveLoadManager().LockRemoving();
    try {
        records.RemoveAll();
    } catch (...) {
        pQBX->GetSaveLoadManager().UnlockRemoving();
        throw;
    }
    pQBX->GetSaveLoadManager().UnlockRemoving();
    for (const SEntry& entry : entries)
        records.Add(entry.pRecord);
    for (int f = 0; f < GetCountField(); ++f) {
        CDBField* pField = GetField(f);
        if (!pField)
            continue;
        if (pField->GetCountRecord() != nRecords)
            corestore::Assert("nValue == nRecord", kSource, __LINE__);
        // Each field must have a value for each old row before it is indexed through the order
        // list.
        pField->AdjustSize(nRecords);
        // The values are read from a copy, because writing them in place would overwrite some that
        // are still to be moved.
        const CaDBValue copy = pField->GetaDBValue();
        CaDBValue& values = pField->GetaDBValue();
        for (int k = 0; k < nRecords; ++k)
            values[static_cast<std::size_t>(k)] = copy[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
        pField->SetDirty(true, true, true);
    }
    // Records and values agree again, so from here on a new record inserts its values at once.
    m_nSyncState = 2;
    m_nCurField = nCurField;
    m_nCurRecord = -1;
    for (int k = 0; k < nRecords && nCurRecord >= 0; ++k) {
        if (order[static_cast<std::size_t>(k)] == nCurRecord)
            m_nCurRecord = k;
    }
    // Reported last, because a record finds its values through its row, and rows and values have
    // to match before anyone asks.
    for (int k = 0; k < nRecords; ++k) {
        if (auto* pRecord = dynamic_cast<CElement*>(records.GetNode(k)))
            pRecord->OnContentChanged(QN_BODY_DATA, nullptr);
    }
}

void CDataBaseNode::ExportToText(std::string& text, char cSeparator) const
{
    forms::ExportToText(*this, text, cSeparator);
}

bool CDataBaseNode::ExportToTextFile(const std::string& path, char cSeparator) const
{
    return forms::ExportToTextFile(*this, path, cSeparator);
}

namespace {

// Reads one value of a delimited line at p: quoted ("" for a quote inside,
// what follows the closing quote up to the separator still belongs to it)
// or plain up to the separator or a carriage return.
std::string ReadDelimited(const char*& p, char cSeparator)
{
    // The text "say ""hi""",5 gives the value say "hi" and leaves p at the comma. Separators and
    // carriage returns inside the quotes belong to the value. The separator that ends it is not
    // taken, so the caller steps over it.
    std::string value;
    if (*p == '"') {
        ++p;
        for (; *p; ++p) {
            if (*p == '"') {
                if (p[1] == '"') {
                    value.push_back('"');
                    ++p;
                    continue;
                }
                ++p;
                break;
            }
            value.push_back(*p);
        }
    }
    for (; *p && *p != cSeparator && *p != '\r'; ++p)
        value.push_back(*p);
    return value;
}

void SkipBlanks(const char*& p, char cSeparator)
{
    // A tab counts as a blank unless it is the separator; skipping it then would swallow empty
    // columns. Line feeds are skipped so that a pair of carriage return and line feed ends one
    // line, not two.
    while (*p == ' ' || *p == '\n' || (*p == '\t' && cSeparator != '\t'))
        ++p;
}

}  // namespace

// Appends a record per line and spreads the line's values over the fields by position. nFieldCount
// must be the number of fields there are, since columns added for longer lines go to the end and
// are filled by the same position.
void CDataBaseNode::AddRecords(const char* pText, int nFieldCount, char cSeparator)
{
    if (!pText || !*pText)
        return;
    const char* p = pText;
    while (*p) {
        // The record comes before its line is read, so an empty line between others gives a record
        // without text.
        if (!InsertRecord(GetCountRecord()))
            return;
        SetCurRecord(GetCountRecord() - 1);
        const int row = GetCountRecord() - 1;
        for (int position = 0;; ++position) {
            SkipBlanks(p, cSeparator);
            if (!*p || *p == '\r')
                break;
            const std::string text = ReadDelimited(p, cSeparator);
            // A line with more values than fields widens the table: with 2 fields, the line a,b,c
            // adds a third of type 15 to take c. The count then grows, so later lines use the same
            // field.
            if (position >= nFieldCount) {
                if (!AddField(static_cast<NODETYPE>(15)))
                    return;
                ++nFieldCount;
            }
            if (CDBField* pField = position < GetCountField() ? GetField(position) : nullptr) {
                CDBValue value = pField->GetDBValue(row);
                value.SetCommonValue(text);
                pField->SetDBValue(row, value);
            }
            if (*p == cSeparator)
                ++p;
        }
        if (!*p)
            break;
        ++p;   // the carriage return; a line feed after it is a blank
        // Blanks are passed before the loop goes on, so that a line break at the end of the text
        // does not add an empty record.
        SkipBlanks(p, cSeparator);
        if (!*p)
            break;
    }
}

// Turns a note's text into this table. The first line sets the number of columns and, when it is a
// header, their captions. The old fields and records are then thrown out, and AddRecords fills in
// the rows.
bool CDataBaseNode::CopyNoteData(const CNode& note, bool bFirstLineIsHeader)
{
    corestore::RaiseUnless(CopyNodeData(note, nullptr), "bRes", kSource);
    const auto* pNote = dynamic_cast<const CElement*>(&note);
    corestore::RaiseUnless(pNote != nullptr, "NULL != pSrc", kSource);
    // The parser ends a line at a carriage return and treats a line feed as a blank, so pairs are
    // reduced to the carriage return.
    const std::string text = ReplaceAll(pNote->GetPlainText(), "\r\n", "\r");
    std::vector<std::string> first;
    const char* p = text.c_str();
    while (*p) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p || *p == '\r')
            break;
        first.push_back(ReadDelimited(p, ','));
        if (*p == ',')
            ++p;
    }
    CQBX* pQBX = GetQBX();
    while (GetCountField() > 0) {
        CNode* pField = m_Fields.GetNode(GetCountField() - 1);
        // RemoveField only takes the field out of the table, so the node is fetched first and
        // deleted afterwards.
        RemoveField(GetCountField() - 1);
        if (pQBX)
            pQBX->DeleteNodeRaw(pField, false, true);
    }
    for (const std::string& caption : first) {
        CDBField* pField = AddField(static_cast<NODETYPE>(15));
        if (!pField) {
            corestore::Assert("pField", kSource, __LINE__);
            continue;
        }
        pField->SetCaption(bFirstLineIsHeader ? caption : std::string());
    }
    // Comes after the new fields, because the first field added to a database without records
    // makes one, and that record has to go as well.
    while (GetCountRecord() > 0) {
        CNode* pRecord = GetRecord(GetCountRecord() - 1);
        RemoveRecord(GetCountRecord() - 1);
        if (pQBX && pRecord)
            pQBX->DeleteNodeRaw(pRecord, false, true);
    }
    // The rows start behind the first carriage return. A header with no line after it has none:
    // find gives npos, npos + 1 wraps to 0, and the test in the call then passes the end of the
    // text, so that the header is not read as a row.
    const std::size_t start = bFirstLineIsHeader ? std::min(text.size(), text.find('\r') + 1) : 0;
    AddRecords(text.c_str() + (bFirstLineIsHeader && text.find('\r') == std::string::npos ? text.size() : start),
               static_cast<int>(first.size()), ',');
    return true;
}

CDBField* CFormBase::DuplicateFieldOnce(const CDBField* pSourceField, bool bValues) const
{
    if (!pSourceField) {
        corestore::Assert("pSourceField", kSource, __LINE__);
        return nullptr;
    }
    // A marked field is left out once and its mark cleared, as in Copy. Null is therefore also an
    // ordinary answer, and callers skip the field.
    if (pSourceField->GetBlockFromCopy1Time()) {
        pSourceField->SetBlockFromCopy1Time(false);
        return nullptr;
    }
    CQBX* pQBX = GetQBX();
    auto* pNewField = pQBX ? dynamic_cast<CDBField*>(pQBX->CreateNode(pSourceField->GetNodeType(), true)) : nullptr;
    if (!pNewField) {
        corestore::Assert("pNewField", kSource, __LINE__);
        return nullptr;
    }
    pNewField->CopyFieldData(*pSourceField, bValues);
    return pNewField;
}

// Copies a block of rows and columns into a new database. Both ends of each range are included and
// are cut to the table, so a range that lies outside or runs backwards yields no fields or no
// records.
CDataBaseNode* CDataBaseNode::CopyRangeToNewDB(int nFirstField, int nLastField, int nFirstRecord, int nLastRecord)
{
    CQBX* pQBX = GetQBX();
    auto* pNew = pQBX ? dynamic_cast<CDataBaseNode*>(pQBX->CreateNode(NT_DATABASE, true)) : nullptr;
    if (!pNew)
        return nullptr;
    pNew->SetCurField(-1);
    pNew->SetCurRecord(-1);
    pNew->SetRecordMode(GetRecordMode(), false);
    pNew->m_FormFlags = m_FormFlags;
    pNew->SetGridMode(GetGridMode());
    nFirstField = std::max(nFirstField, 0);
    nLastField = std::min(nLastField, GetCountField() - 1);
    nFirstRecord = std::max(nFirstRecord, 0);
    nLastRecord = std::min(nLastRecord, GetCountRecord() - 1);
    CNodeConversionMap map;
    int nCurrent = -1;
    const int nOwnCurrent = GetCurFieldI();
    // Going from last to first and inserting at 0 keeps the order. Each insertion pushes the
    // current field along: copying fields 1 to 3 with 2 current sets the index to 0 at field 2,
    // and field 1 then moves it to 1.
    for (int f = nLastField; f >= nFirstField; --f) {
        const CDBField* pSourceField = GetField(f);
        CDBField* pNewField = DuplicateFieldOnce(pSourceField);
        if (!pNewField)
            continue;
        pNew->InsertField(0, pNewField);
        // Keyed by the new field's ID, with the source field's ID as the result, which is the
        // direction in which CopyFieldValues looks it up.
        map.SetAt(pNewField->GetID(), pSourceField->GetID());
        if (nCurrent >= 0)
            ++nCurrent;
        if (f == nOwnCurrent)
            nCurrent = 0;
    }
    pNew->SetCurField(nCurrent);
    // The record a new database is made with is not one of the range.
    if (CNode* pMade = pNew->GetCountRecord() > 0 ? pNew->GetRecord(0) : nullptr) {
        pNew->RemoveRecord(0);
        pQBX->DeleteNodeRaw(pMade, false, true);
    }
    const int nOwnRecord = m_nCurRecord >= 0 ? GetCurRecordI() : -1;
    for (int r = nFirstRecord; r <= nLastRecord; ++r) {
        auto* pNewRecord = dynamic_cast<CDBRecordNode*>(pQBX->CreateNode(NT_DB_RECORD, true));
        if (!pNewRecord) {
            corestore::Assert("pNewRecord", kSource, __LINE__);
            continue;
        }
        // The record is attached before its values are copied, because CopyFieldValues needs its
        // table and its row.
        pNew->AddRecord(pNewRecord);
        if (r == nOwnRecord)
            pNew->SetCurRecord(pNewRecord);
        if (const CDBRecordNode* pSource = GetRecord(r))
            pNewRecord->CopyFieldValues(*pSource, map);
    }
    return pNew;
}

std::string CDataBaseNode::GetCaptionSuffix() const
{
    const std::string own = CFormBase::GetCaptionSuffix();
    // Without contexts nothing is shown expanded.
    const bool bExpanded = false;
    // The position counts from 1, so the third of 12 records reads "3/12", and a suffix from the
    // base class goes before it with a dash. When no record is chosen GetCurRecordI answers 0,
    // which reads "1/12".
    std::string part;
    if (bExpanded && GetCountField() == 0)
        part = "(Please Insert Fields)";
    else if (GetCountRecord() == 0)
        part = "(0 Records)";
    else if (bExpanded && GetRecordMode())
        part = m_nCurField >= 0 && m_nCurField < GetCountField() ? GetField(m_nCurField)->GetCaption() : std::string();
    else
        part = std::to_string(GetCurRecordI() + 1) + "/" + std::to_string(GetCountRecord());
    if (part.empty())
        return own;
    return own.empty() ? part : own + " - " + part;
}

// --- Records -----------------------------------------------------------------------------

int CDBRecordNode::GetRow() const
{
    // The row is looked up in the table each time and not kept in the record, so inserting, moving
    // or sorting leaves nothing here to update. A record without a table has row -1.
    const CFormBase* pForm = GetForm();
    return pForm ? pForm->GetRecordIndex(this) : -1;
}

bool CDBRecordNode::OnDblClickInSelector() const
{
    if (auto* pForm = const_cast<CDBRecordNode*>(this)->GetForm())
        pForm->SwitchRecordMode();
    return true;
}

bool CDBRecordNode::OnSelectCurrent() const
{
    auto* pThis = const_cast<CDBRecordNode*>(this);
    if (CFormBase* pForm = pThis->GetForm())
        pForm->OnSelectRecord(pThis);
    return true;
}

const CDBValue* CDBRecordNode::GetDBValue(int iField) const
{
    const CFormBase* pForm = GetForm();
    if (!pForm)
        return nullptr;
    if (iField < 0) {
        corestore::Assert("iField >= 0", kSource, __LINE__);
        return nullptr;
    }
    if (iField >= pForm->GetCountField()) {
        corestore::Assert("iField < nField", kSource, __LINE__);
        return nullptr;
    }
    const CDBField* pField = pForm->GetField(iField);
    const int row = GetRow();
    // The pointer leads to the value inside the field, so it should not be kept while rows are
    // inserted, removed or rearranged.
    return pField && row >= 0 ? &pField->GetDBValue(row) : nullptr;
}

bool CDBRecordNode::IsDataEqual(const CNode* pOther, bool) const
{
    const auto* pRecord = dynamic_cast<const CDBRecordNode*>(pOther);
    if (!pRecord)
        return false;
    const CFormBase* pForm = GetForm();
    const CFormBase* pOtherForm = pRecord->GetForm();
    if (!pForm || !pOtherForm) {
        corestore::Assert(pForm ? "pOtherForm" : "pForm", kSource, __LINE__);
        return false;
    }
    // Values are compared by the position of their fields, without regard to captions, so tables
    // of different width cannot hold equal records. A value missing on either side counts as a
    // difference.
    if (pForm->GetCountField() != pOtherForm->GetCountField())
        return false;
    for (int i = 0; i < pForm->GetCountField(); ++i) {
        const CDBValue* pA = GetDBValue(i);
        const CDBValue* pB = pRecord->GetDBValue(i);
        if (!pA || !pB || !(*pA == *pB))
            return false;
    }
    return true;
}

bool CDBRecordNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    // Similarity asks for equal values too, whatever the strictness, because without them a record
    // has little to tell it from another.
    return pOther && CElement::IsSimilarTo(pOther, bDeep, bStrict) && IsDataEqual(pOther, false);
}

std::string CDBRecordNode::GetTextForDisplayCaption(bool) const
{
    const CFormBase* pForm = GetForm();
    const int row = GetRow();
    if (pForm && row < 0)
        corestore::Assert("iRecord >= 0", kSource, __LINE__);
    return pForm && row >= 0 ? pForm->GetRecordCaption(row) : std::string();
}

std::string CDBRecordNode::GetEditCaption() const
{
    const CFormBase* pForm = GetForm();
    return pForm ? pForm->GetEditRecordCaption(GetRow()) : std::string();
}

// The text goes into this row's value in the current field, the one that GetEditCaption reads, and
// the change is then reported for the record.
void CDBRecordNode::SetCaption(const std::string& caption)
{
    if (CFormBase* pForm = GetForm())
        pForm->SetEditRecordCaption(GetRow(), caption);
    OnContentChanged(QN_CAPTION_TEXT, nullptr);
}

void CDBRecordNode::CopyFieldValues(const CDBRecordNode& source, const CNodeConversionMap& map)
{
    CFormBase* pForm = GetForm();
    const CFormBase* pSourceForm = source.GetForm();
    if (!pForm || !pSourceForm) {
        corestore::Assert(pForm ? "pSourceForm" : "pForm", kSource, __LINE__);
        return;
    }
    const int row = GetRow(), sourceRow = source.GetRow();
    if (row < 0 || sourceRow < 0)
        return;
    // Goes through this table's fields and asks the map which source field each came from. A field
    // that the map does not know keeps its value.
    for (int i = pForm->GetCountField() - 1; i >= 0; --i) {
        CDBField* pField = pForm->GetField(i);
        CQBXID sourceID;
        if (!pField || !map.FindDestinationID(pField->GetID(), sourceID))
            continue;
        auto* pSourceField =
            dynamic_cast<const CDBField*>(const_cast<CFormBase*>(pSourceForm)->GetNodeByID(sourceID));
        // When the source table has no field with that ID, the first one with the same type and
        // caption is taken instead.
        if (!pSourceField)
            pSourceField = pSourceForm->GetFieldByTypeAndCaption(pField->GetNodeType(), pField->GetCaption());
        // A source field that has no value for the row leaves the value here as it is.
        if (!pSourceField || sourceRow >= pSourceField->GetCountRecord())
            continue;
        pField->SetDBValue(row, pSourceField->GetDBValue(sourceRow));
    }
}
