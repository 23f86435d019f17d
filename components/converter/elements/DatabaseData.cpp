/*
 * Loads, stores and converts old databases: records, the columns that hold their cell values, and
 * a map giving the order in which records are shown. Load picks the layout by archive version,
 * makes the records through MakeRecords and, unless stopped, ends in FinishLoading; Store writes
 * an identity map in place of the held one. Conversion runs through the collection base, with the
 * children's result kept in m_hrChildren. Records and columns count in opposite directions on the
 * two sides, which is why indexes of the form n - 1 - r recur. An ODBC database becomes a topic
 * with a note about its source and a database below it.
 */
#include "components/converter/elements/DatabaseData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/QuillboxArchive.h"
#include "components/converter/elements/ElemTickler.h"
#include "components/converter/elements/SyncData.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/NoteNode.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/codepage.h"

namespace old_qb {

QBX_IMPLEMENT_SERIAL_NOCREATE(CRecordData, CElementData, 0xFFFF)
QBX_IMPLEMENT_SERIAL(CRecordMap, CObject, 0)
QBX_IMPLEMENT_SERIAL(CFilter, CObject, 0)
QBX_IMPLEMENT_SERIAL(CRefNumbers, CObject, 0)
QBX_IMPLEMENT_SERIAL(CDatabaseData, CFormData, 0)
QBX_IMPLEMENT_SERIAL(CDataSourceManager, CObject, 0)
QBX_IMPLEMENT_SERIAL(CDatabaseODBC, CDatabaseData, 0)

namespace {

bool Bit(DWORD word, int bit)
{
    return ((word >> bit) & 1u) != 0;
}

void Assign(DWORD& word, int bit, bool on)
{
    // The unsigned 1 keeps the shift defined for bit 31, which the record flags use.
    word = on ? (word | (1u << bit)) : (word & ~(1u << bit));
}

// MFC's word and double-word arrays: a count, then the entries; read one by
// one so that a count the data does not hold ends at the end of the data.
template <class T>
void ReadArray(CArchive& ar, std::vector<T>& out)
{
    const DWORD n = ar.ReadCount();
    out.clear();
    for (DWORD i = 0; i < n; ++i) {
        T v{};
        ar >> v;
        out.push_back(v);
    }
}

// Moves past stored bytes whose values are not kept, reading them one by one.
void Skip(CArchive& ar, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        BYTE b = 0;
        ar >> b;
    }
}

}  // namespace

// ---- Records ---------------------------------------------------------------------------

CRecordData::CRecordData(CDatabaseData* pDatabase)
{
    parent = pDatabase;
}

HRESULT CRecordData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    pNode = dynamic_cast<CElement*>(doc.CreateNode(NT_DB_RECORD, false));
    return pNode ? S_OK : E_FAIL;
}

// Converts only the record node itself. Its cell values are filled in later, column by column, by
// ConvertRecordsAndColumnsOut.
HRESULT CRecordData::ConvertOut(CQBX& doc, CElement* pNode)
{
    if (!dynamic_cast<CDBRecordNode*>(pNode)) {
        QBX_ASSERT(FALSE);
        QBX_CONVLOG("dynamic_cast failed in CRecordData::ConvertOut");
        return E_FAIL;
    }
    const HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr))
        QBX_CONVLOG("Failed parent import in CRecordData::ConvertOut");
    return hr;
}

// The base conversion runs before the node type is checked, so a wrong node is refused only after
// the base has worked on it.
HRESULT CRecordData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CRecordData::ConvertIn");
    const HRESULT hr = CElementData::ConvertIn(doc, pNode);
    QBX_ASSERT(SUCCEEDED(hr));
    if (!dynamic_cast<CDBRecordNode*>(pNode)) {
        QBX_ASSERT(FALSE);
        return E_FAIL;
    }
    QBX_CONVLOG("CRecordData::ConvertIn End");
    return hr;
}

// Packs scattered flag bits into one word r, followed by the values that r or the version
// announces. ReadRecord undoes the same mapping, so bit numbers, version limits and field order
// must change in both together.
void CRecordData::WriteRecord(CArchive& ar)
{
    const int v = GetConverterParameters().WriteArchiveVersion;
    DWORD r = 0;
    Assign(r, 0, Bit(m_wFlagsA, 4));
    Assign(r, 1, Bit(m_dwFlagsB, 14));
    if (v > 74) {
        Assign(r, 2, Bit(m_dwFlagsB, 28));
        Assign(r, 3, Bit(m_dwFlagsB, 26));
        Assign(r, 4, Bit(m_dwFlagsB, 27));
        Assign(r, 5, m_pTickler != nullptr);
        // Bit 6 announces the modification time written further down, just as bit 5 announces the
        // tickler and bit 7 the values B and C.
        Assign(r, 6, true);
    }
    if (v > 76)
        Assign(r, 7, true);
    ar << r << m_dwLinkID << m_strFolders;
    // Zero is turned into -1 here and also when reading, so the member itself changes during a
    // save.
    if (m_nValueA == 0)
        m_nValueA = -1;
    ar << m_nValueA;
    ar << BYTE(m_pSync ? 1 : 0);
    if (m_pSync)
        m_pSync->Serialize(ar);
    // Bits 8 to 12 of the flags travel as a byte of their own.
    if (v >= 72)
        ar << static_cast<BYTE>((m_dwFlagsB >> 8) & 0x1F);
    if (Bit(r, 5))
        ar.WriteObject(m_pTickler.get());
    if (Bit(r, 6))
        ar << m_tModified;
    if (Bit(r, 7))
        ar << m_dwValueB << m_dwValueC;
    // A zero tells the reader that no extra block follows. Bits 8 and 9 of r stay clear, so no
    // contexts or context definitions are written for a record.
    if (v >= 88)
        ar << DWORD(0);
    if (v >= 92) {
        const GUID& id = GetUUID();
        ar.Write(&id, sizeof id);
    }
}

// Some fields depend on the archive version, others on bits of r. A field that is absent mostly
// leaves its member unchanged, so the method expects a newly made record, as MakeRecords gives it.
void CRecordData::ReadRecord(CArchive& ar)
{
    const int v = GetConverterParameters().CurrentArchiveVersion;
    DWORD r = 0;
    ar >> r;
    m_wFlagsA = static_cast<WORD>(Bit(r, 0) ? (m_wFlagsA | 0x10) : (m_wFlagsA & ~0x10));
    Assign(m_dwFlagsB, 14, Bit(r, 1));
    Assign(m_dwFlagsB, 26, Bit(r, 3));
    Assign(m_dwFlagsB, 27, Bit(r, 4));
    // Writing sets the to-do bit, so reading takes it back.
    Assign(m_dwFlagsB, 28, Bit(r, 2));
    Assign(m_dwFlagsB, 7, Bit(r, 10));
    Assign(m_dwFlagsB, 31, Bit(r, 11));
    // Bit 11 of r arrives as bit 31 of the flags and gives a lock index of 1, which MakeRecords
    // then adds to the database and its ancestors.
    m_nLockIndex = Bit(m_dwFlagsB, 31) ? 1 : 0;
    ar >> m_dwLinkID >> m_strFolders;
    if (v >= 59) {
        ar >> m_nValueA;
        if (m_nValueA == 0)
            m_nValueA = -1;
    }
    if (v >= 69) {
        BYTE sync = 0;
        ar >> sync;
        if (sync)
            ReadSyncRecord(ar);
    }
    if (v >= 72) {
        BYTE colour = 0;
        ar >> colour;
        // Clears the five colour bits before putting in the new ones: a colour of 5 sets 0x0500
        // and leaves the other flags alone.
        m_dwFlagsB = (m_dwFlagsB & ~0x1F00u) | (static_cast<DWORD>(colour & 0x1F) << 8);
    }
    // Reset first, so that a record without bit 5 ends up with no tickler.
    m_pTickler.reset();
    if (Bit(r, 5))
        ReadTickler(ar);
    if (Bit(r, 6))
        ar >> m_tModified;
    if (Bit(r, 7))
        ar >> m_dwValueB >> m_dwValueC;
    if (v >= 88) {
        DWORD extra = 0;
        ar >> extra;
        // A nonzero value means 16 more bytes, which are skipped to keep the reading position
        // right for the fields after them.
        if (extra) {
            QBX_ASSERT(FALSE);
            Skip(ar, 16);
        }
        m_Contexts.m_Records.clear();
        if (Bit(r, 8))
            m_Contexts.Serialize(ar, *this, v);
        if (Bit(r, 9))
            ReadContextIDs(ar, v);
    }
    if (v >= 92) {
        // Read into a local first, so a read that ends early throws without leaving half an
        // identifier in the record.
        GUID id{};
        if (ar.Read(&id, sizeof id) != sizeof id)
            throw CArchiveException(CArchiveException::endOfFile);
        m_uuid = id;
    }
}

// ---- Record map, filter, reference numbers -------------------------------------------------

void CRecordMap::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CRecordMap::Serialize");
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_Entries.size()));
        for (WORD w : m_Entries)
            ar << w;
        ar << static_cast<WORD>(m_nCurrent) << m_bySwitch << m_strName;
    } else {
        ReadArray(ar, m_Entries);
        WORD current = 0;
        ar >> current >> m_bySwitch >> m_strName;
        m_nCurrent = current;
    }
    QBX_CONVLOG("Finished CRecordMap::Serialize");
}

void CRecordMap::CopyAsIdentity(const CRecordMap& held, int nRecords)
{
    m_strName = held.m_strName;
    m_bySwitch = held.m_bySwitch;
    // One entry per record, whatever the held map lists: a map that does
    // not match the records is not written again.
    m_Entries.clear();
    for (int i = 0; i < nRecords; ++i)
        m_Entries.push_back(static_cast<WORD>(i));
    // A position outside the new entries falls back to 0: a held position of 5 with three records
    // becomes 0.
    m_nCurrent = held.m_nCurrent >= 0 && static_cast<std::size_t>(held.m_nCurrent) < m_Entries.size() ? held.m_nCurrent : 0;
}

// Each new row gets the next unused record index, whatever place it is put at. Three single
// inserts at position 0 give the entries 2, 1, 0. The position must not be negative; one past the
// end is cut to the end for the insertion, but m_nCurrent takes it as given.
void CRecordMap::InsertRows(int position, int count)
{
    for (int k = 0; k < count; ++k) {
        const WORD entry = static_cast<WORD>(m_Entries.size());
        m_Entries.insert(m_Entries.begin() + std::min<std::size_t>(static_cast<std::size_t>(position), m_Entries.size()), entry);
    }
    m_nCurrent = position;
}

// Translates the current position into a record index. A position outside the map is treated as
// damaged data and throws.
int CRecordMap::GetCurrentRecord() const
{
    if (m_nCurrent < 0 || static_cast<std::size_t>(m_nCurrent) >= m_Entries.size())
        throw CArchiveException(CArchiveException::badIndex);
    return m_Entries[static_cast<std::size_t>(m_nCurrent)];
}

// The reverse lookup, from a record index to the position showing it: with entries 2, 0, 1, index
// 0 is at position 1. Entries are checked only as far as the search goes, and one that names no
// record throws. An index that no entry holds gives -1.
int CRecordMap::GetPosition(int index) const
{
    const int n = static_cast<int>(m_Entries.size());
    if (index < 0 || index >= n) {
        QBX_ASSERT(index >= 0 && index < n);
        return -1;
    }
    for (int p = 0; p < n; ++p) {
        if (m_Entries[static_cast<std::size_t>(p)] >= n)
            throw CArchiveException(CArchiveException::badIndex);
        if (m_Entries[static_cast<std::size_t>(p)] == index)
            return p;
    }
    return -1;
}

// Reading only: the values go into locals and are dropped, since the sole purpose is to get past
// them to the record map that follows in archives below version 33.
void CFilter::Serialize(CArchive& ar)
{
    QBX_ASSERT(!ar.IsStoring());
    if (ar.IsStoring())
        return;
    QBX_CONVLOG("Starting CFilter::Serialize");
    std::vector<BYTE> bytes;
    ReadArray(ar, bytes);
    WORD a = 0, b = 0, c = 0;
    CString s1, s2;
    ar >> a >> b >> c >> s1 >> s2;
    QBX_CONVLOG("Finished CFilter::Serialize");
}

// As with the filter, the numbers are read just to move on to the record count behind them.
void CRefNumbers::Serialize(CArchive& ar)
{
    QBX_ASSERT(!ar.IsStoring());
    if (ar.IsStoring())
        return;
    QBX_CONVLOG("Starting CRefNumbers::Serialize");
    std::vector<DWORD> numbers;
    ReadArray(ar, numbers);
    DWORD value = 0;
    ar >> value;
    QBX_CONVLOG("Finished CRefNumbers::Serialize");
}

// ---- The database record ----------------------------------------------------------------------

CDatabaseData::~CDatabaseData()
{
    // Takes the records down from last to first, while the database they point to as parent still
    // has all its members.
    while (!m_Records.empty())
        m_Records.pop_back();
}

CRecordData* CDatabaseData::GetRecord(int index) const
{
    return index >= 0 && index < GetRecordCount() ? m_Records[static_cast<std::size_t>(index)].get() : nullptr;
}

// Columns count from the end of the child list: with three children, column 0 is child 2. A child
// of another class gives null just like an index out of range.
CColumnData* CDatabaseData::GetColumn(int j) const
{
    const int n = GetChildCount();
    return j >= 0 && j < n ? dynamic_cast<CColumnData*>(m_children.GetAt(n - 1 - j)) : nullptr;
}

void CDatabaseData::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}

// Writes the flags first and then the parts they announce, in the order in which Load expects
// them. An external database has no map, record count, records or current column in its data.
void CDatabaseData::Store(CArchive& ar)
{
    CCollectionData::Serialize(ar);
    if (!SerializeFormPart(ar)) {
        QBX_CONVLOG("Terminated in CDatabaseData::Serialize");
        return;
    }
    QBX_CONVLOG("Starting CDatabaseData::Serialize");
    const int v = GetConverterParameters().WriteArchiveVersion;
    const bool external = IsExternalDatabase(v);
    const int n = GetRecordCount();
    if (external) {
        ar << m_byExternalA << m_byExternalB;
    } else {
        // The identity map goes into a temporary, so saving does not change the order held in
        // memory.
        CRecordMap map;
        map.CopyAsIdentity(m_Map, n);
        map.Serialize(ar);
        ar << static_cast<WORD>(n);
    }
    DWORD f = 0;
    Assign(f, 0, Bit(m_dwFlags, 1));
    Assign(f, 1, Bit(m_dwFlags, 3));
    // The current column is announced only from version 75 and only for a database that carries
    // its own records.
    const bool current = v > 74 && !external;
    Assign(f, 2, current);
    if (v >= 80) {
        Assign(f, 5, true);
        Assign(f, 6, Bit(m_dwFlags, 4));
        Assign(f, 7, true);
        Assign(f, 8, true);
    }
    if (v > 81)
        Assign(f, 10, m_pDiagrams != nullptr);
    // Bit 7 marks the four-byte form of the flags. Below version 80 it is clear, as are bits 8 and
    // 10, so one byte holds all that was set.
    if (Bit(f, 7))
        ar << f;
    else
        ar << static_cast<BYTE>(f);
    ar << static_cast<WORD>(m_nCurrentField);
    if (!external) {
        QBX_CONVLOG("The records number is " << n);
        // Written from last to first, the order in which MakeRecords reads them.
        for (int i = n - 1; i >= 0; --i) {
            CRecordData* pRec = GetRecord(i);
            QBX_ASSERT(pRec != nullptr);
            if (pRec)
                pRec->WriteRecord(ar);
        }
    }
    if (Bit(f, 2)) {
        LONG index = m_nCurrentColumn;
        ar << index;
    }
    if (Bit(f, 5))
        ar << m_nValueX;
    if (Bit(f, 8))
        ar << m_nValueY;
    if (Bit(f, 10))
        ar.WriteObject(m_pDiagrams.get());
    QBX_CONVLOG("Finished CDatabaseData::Serialize");
}

// Fills the list from the last slot to the first. With an archive each record is read at once;
// without one the records stay at their defaults. Until its record is finished, a slot holds null.
void CDatabaseData::MakeRecords(int count, CArchive* pArchive)
{
    m_Records.clear();
    m_Records.resize(static_cast<std::size_t>(count));
    for (int i = count - 1; i >= 0; --i) {
        auto record = std::make_unique<CRecordData>(this);
        record->m_nIndex = i;
        if (pArchive) {
            QBX_CONVLOG("Reading record # " << i);
            record->ReadRecord(*pArchive);
            if (record->m_nLockIndex > 0) {
                // Each locked record counts at every level above it, so two of them raise the lock
                // index of the database and of each ancestor by 2.
                for (CElementData* e = this; e; e = e->parent)
                    e->m_nLockIndex = static_cast<WORD>(e->m_nLockIndex + record->m_nLockIndex);
            }
        }
        m_Records[static_cast<std::size_t>(i)] = std::move(record);
    }
}

// The layouts below version 39 carry only the map, the record count, a few flags and the current
// field. The count goes back to Load, which then makes that many empty records.
void CDatabaseData::LoadBelow39(CArchive& ar, int v, int& count)
{
    if (v < 33) {
        CFilter filter;
        filter.Serialize(ar);
        m_Map.Serialize(ar);
        CRefNumbers numbers;
        numbers.Serialize(ar);
        WORD n = 0;
        ar >> n;
        count = n;
        Skip(ar, 4);
    } else {
        m_Map.Serialize(ar);
        WORD n = 0;
        BYTE b = 0;
        ar >> n >> b;
        count = n;
        Assign(m_dwFlags, 1, Bit(b, 0));
    }
    Skip(ar, 16);
    DWORD field = 0;
    ar >> field;
    m_nCurrentField = field;
    Skip(ar, 12);
}

// Each step depends on the archive position left by the one before, so the version checks must
// keep their order. A cancelled or unfinished base part returns early, without records and without
// FinishLoading.
void CDatabaseData::Load(CArchive& ar)
{
    const int v = GetConverterParameters().CurrentArchiveVersion;
    if (v < 48)
        CCollectionData::Serialize(ar);
    else
        CCollectionData::Serialize(ar);
    if (GetConverterParameters().ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CDatabaseData::Serialize");
        return;
    }
    if (v >= 48 && !SerializeFormPart(ar))
        return;
    if (v < 48)
        m_bAutoArrange = false;
    // Stays 0 for an external database, whose data holds no record count.
    int count = 0;
    if (v < 39) {
        LoadBelow39(ar, v, count);
        MakeRecords(count, nullptr);
        FinishLoading();
        return;
    }
    if (v >= 48)
        QBX_CONVLOG("Starting CDatabaseData::Serialize");
    const bool external = IsExternal();
    if (external) {
        ar >> m_byExternalA >> m_byExternalB;
    } else {
        m_Map.Serialize(ar);
        WORD n = 0;
        ar >> n;
        count = n;
    }
    // Older archives have a single flag byte; bit 7 says that three more complete the word, lowest
    // byte first. The bytes A1 05 00 00 give 0x5A1, with bits 0, 5, 7, 8 and 10 set, so both
    // values and the diagrams follow.
    BYTE first = 0;
    ar >> first;
    DWORD f = first;
    if (Bit(f, 7)) {
        BYTE rest[3] = {};
        ar >> rest[0] >> rest[1] >> rest[2];
        f |= (static_cast<DWORD>(rest[0]) << 8) | (static_cast<DWORD>(rest[1]) << 16) |
             (static_cast<DWORD>(rest[2]) << 24);
    }
    Assign(m_dwFlags, 1, Bit(f, 0));
    Assign(m_dwFlags, 3, Bit(f, 1));
    Assign(m_dwFlags, 4, Bit(f, 6));
    WORD field = 0;
    ar >> field;
    m_nCurrentField = field;
    if (!external) {
        QBX_CONVLOG("The records number is " << count);
        // From version 52 the records are in the archive. Below it they are made empty, and an old
        // text column comes next.
        MakeRecords(count, v >= 52 ? &ar : nullptr);
    }
    if (v < 52) {
        // The column is read for the sake of the archive position and released at the end of the
        // block.
        std::unique_ptr<CColumnData> dropped = CColumnData::ReadOldTextColumn(ar);
        QBX_ASSERT(dropped != nullptr);
    }
    m_nCurrentColumn = -1;
    if (Bit(f, 2)) {
        LONG index = -1;
        ar >> index;
        // An index that matches no child is ignored; the -1 left in place makes FinishLoading
        // choose the column.
        if (index >= 0 && index < GetChildCount())
            m_nCurrentColumn = index;
    }
    if (Bit(f, 5))
        ar >> m_nValueX;
    if (Bit(f, 8))
        ar >> m_nValueY;
    if (Bit(f, 10)) {
        // Both ways of reading end with the list owned by m_pDiagrams, and whatever it held before
        // is released.
        auto* pArchive = dynamic_cast<CQuillboxArchive*>(&ar);
        std::unique_ptr<CObject> object = pArchive ? pArchive->ReadOwnedObject(RUNTIME_CLASS(CDiagramList))
                                                   : std::unique_ptr<CObject>(ar.ReadObject(RUNTIME_CLASS(CDiagramList)));
        m_pDiagrams.reset(static_cast<CDiagramList*>(object.release()));
    }
    // These bytes are taken whole or not at all: a short read throws.
    if (Bit(f, 11)) {
        if (ar.Read(m_ExtraBytes, sizeof m_ExtraBytes) != sizeof m_ExtraBytes)
            throw CArchiveException(CArchiveException::endOfFile);
    }
    FinishLoading();
}

// Settles what the layouts leave open. Without a current column the last child is chosen, which is
// column 0 in the order of GetColumn; an external database has none.
void CDatabaseData::FinishLoading()
{
    if (IsExternal())
        m_nCurrentColumn = -1;
    else if (m_nCurrentColumn < 0 && GetChildCount() > 0)
        m_nCurrentColumn = GetChildCount() - 1;
    // Gives the columns the number of records just loaded, so this has to come after the records
    // are made.
    for (int i = 0; i < GetChildCount(); ++i) {
        if (auto* pColumn = dynamic_cast<CColumnData*>(m_children.GetAt(i)))
            pColumn->SetRecordCount(GetRecordCount());
    }
    QBX_CONVLOG("Finished CDatabaseData::Serialize");
}

// ---- Conversion ---------------------------------------------------------------------------------

HRESULT CDatabaseData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    pNode = dynamic_cast<CElement*>(doc.CreateNode(NT_DATABASE, false));
    return pNode ? S_OK : E_FAIL;
}

HRESULT CDatabaseData::ConvertOut(CQBX& doc, CElement* pNode)
{
    QBX_CONVLOG("Starting CDatabaseData::ConvertOut");
    CConverterParameters& params = GetConverterParameters();
    params.ConvertMgr.SetCurrentElement(this, CConvertMgr::PhaseConverting);
    auto* pDatabase = dynamic_cast<CDataBaseNode*>(pNode);
    if (!pDatabase) {
        QBX_ASSERT(pDatabase);
        QBX_CONVLOG("Failed dynamic_cast in CDatabaseData::ConvertOut");
        return E_FAIL;
    }
    // Cleared so that a failure left from an earlier conversion does not count for this one;
    // ConvertChildrenOut sets it again.
    m_hrChildren = S_OK;
    HRESULT hr = CCollectionData::ConvertOut(doc, pNode);
    // Records and columns that fail fail the database: its rows would not
    // agree.
    if (SUCCEEDED(hr) && FAILED(m_hrChildren))
        hr = m_hrChildren;
    params.ConvertMgr.SetCurrentElement(this, CConvertMgr::PhaseConverting);
    pDatabase->SetPrintAsBoxes(m_bPrintAsBoxes);
    pDatabase->SetDisableMovingAndDeleting(m_bDisableMovingAndDeleting);
    pDatabase->SetGridMode(Bit(m_dwFlags, 3));
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CDatabaseData::ConvertOut" : "Failed CDatabaseData::ConvertOut"));
    return hr;
}

HRESULT CDatabaseData::ConvertChildrenOut(CQBX& doc, CElement* pNode)
{
    m_hrChildren = ConvertRecordsAndColumnsOut(doc, pNode);
    return m_hrChildren;
}

// Works in two passes: first the record nodes, then the fields with their values. Both use the
// same storage list, which keeps each row's record and values together. A map that does not fit
// the records is refused before any node is made.
HRESULT CDatabaseData::ConvertRecordsAndColumnsOut(CQBX& doc, CElement* pNode)
{
    auto* pDatabase = dynamic_cast<CDataBaseNode*>(pNode);
    if (!pDatabase) {
        QBX_ASSERT(pDatabase);
        return E_FAIL;
    }
    CConverterParameters& params = GetConverterParameters();
    const int n = GetRecordCount();
    if (static_cast<int>(m_Map.m_Entries.size()) != n) {
        QBX_CONVLOG("The record map does not list every record");
        return E_FAIL;
    }
    // Current record r is the record the map shows at position n - 1 - r,
    // and its values come from the same record.
    std::vector<int> storage(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
        // With three records and map entries 2, 0, 1, new record 0 takes position 2 and so stored
        // record 1; new records 1 and 2 take stored records 0 and 2.
        const int index = m_Map.m_Entries[static_cast<std::size_t>(n - 1 - r)];
        if (index >= n) {
            QBX_CONVLOG("The record map names no record: " << index);
            return E_FAIL;
        }
        storage[static_cast<std::size_t>(r)] = index;
    }
    for (int r = 0; r < n; ++r) {
        if (params.ConvertMgr.IsCancelled()) {
            QBX_CONVLOG("Terminated in CDatabaseData::ConvertChildrenOut" << r);
            return E_FAIL;
        }
        CRecordData* pRec = GetRecord(storage[static_cast<std::size_t>(r)]);
        if (!pRec)
            return E_FAIL;
        CElement* pChild = nullptr;
        HRESULT hr = pRec->CreateCurrentElement(doc, pChild);
        if (FAILED(hr) || !pChild)
            return FAILED(hr) ? hr : E_FAIL;
        hr = pRec->ConvertOut(doc, pChild);
        if (FAILED(hr))
            return hr;
        // Added only once converted, so a failing record does not become a child of the new
        // database.
        pDatabase->GetChildren(0).Add(pChild);
    }
    const int columns = GetChildCount();
    for (int j = 0; j < columns; ++j) {
        CColumnData* pColumn = GetColumn(j);
        if (!pColumn) {
            QBX_CONVLOG("A child of the database is no column");
            // A child that is no column is noted as a fault and passed over, and the other columns
            // still convert.
            params.ConvertMgr.AddFault(m_children.GetAt(columns - 1 - j), CConvertMgr::PhaseConverting);
            continue;
        }
        CDBField* pField = pDatabase->AddField(static_cast<NODETYPE>(24));
        if (!pField) {
            QBX_ASSERT(pField);
            return E_FAIL;
        }
        pColumn->ConvertOut(doc, pField);
        // The field needs a place for each record before its values are fetched and set below.
        pField->AdjustSize(n);
        for (int r = 0; r < n; ++r) {
            // The field's value is fetched first, changed by the cell and then set again, since
            // the cell fills an existing value rather than making one.
            CDBValue value = pField->GetDBValue(r);
            pColumn->GetCell(storage[static_cast<std::size_t>(r)]).ConvertOut(doc, value);
            pField->SetDBValue(r, value);
        }
        if (m_nCurrentField == static_cast<DWORD>(j)) {
            // The field is asked for its index because j may differ from it once a child has been
            // passed over.
            const int iField = pDatabase->GetFieldIndex(pField);
            QBX_ASSERT(iField >= 0);
            if (iField >= 0)
                pDatabase->SetCurField(iField);
        }
    }
    // With no records there is no current one, and the clamp would get an upper bound below its
    // lower one. Otherwise the position is mirrored like the records: position 0 of three becomes
    // record 2.
    if (n > 0) {
        const int p = std::clamp<int>(m_Map.m_nCurrent, 0, n - 1);
        pDatabase->SetCurRecord(n - 1 - p);
    }
    return S_OK;
}

// Counterpart of ConvertOut. The children's result can turn a success of the base class into a
// failure, as with a database of too many records.
HRESULT CDatabaseData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CDatabaseData::ConvertIn");
    auto* pDatabase = dynamic_cast<CDataBaseNode*>(pNode);
    if (!pDatabase) {
        QBX_ASSERT(pDatabase);
        QBX_CONVLOG("CDatabaseData::ConvertIn Failed: " << E_FAIL);
        return E_FAIL;
    }
    m_hrChildren = S_OK;
    HRESULT hr = CCollectionData::ConvertIn(doc, pNode);
    if (SUCCEEDED(hr))
        hr = m_hrChildren;
    if (FAILED(hr)) {
        QBX_CONVLOG("CDatabaseData::ConvertIn Failed: " << hr);
        return hr;
    }
    m_bPrintAsBoxes = pDatabase->IsPrintAsBoxes();
    m_bDisableMovingAndDeleting = pDatabase->IsDisableMovingAndDeleting();
    QBX_CONVLOG("CDatabaseData::ConvertIn Ok");
    return S_OK;
}

// Makes all columns first, since the record loop writes into their cells, and then the records
// with a new map. A record that fails to convert keeps its slot, so indexes, map and cells stay
// aligned.
HRESULT CDatabaseData::ConvertChildrenIn(CQBX& doc, CNode* pNode)
{
    auto* pDatabase = dynamic_cast<CDataBaseNode*>(pNode);
    if (!pDatabase) {
        QBX_ASSERT(pDatabase);
        return E_FAIL;
    }
    CConverterParameters& params = GetConverterParameters();
    const int nFields = pDatabase->GetCountField();
    const int n = pDatabase->GetCountRecord();
    // The old record counts its records in 16 bits.
    if (n > 0xFFFF) {
        QBX_CONVLOG("Too many records for the old database: " << n);
        m_hrChildren = E_FAIL;
        return E_FAIL;
    }
    HRESULT hr = E_FAIL;
    // Going from the last field to the first leaves field 0 as the last child, the place where
    // GetColumn(0) looks for it.
    for (int k = nFields - 1; k >= 0; --k) {
        if (params.ConvertMgr.IsCancelled()) {
            QBX_CONVLOG("Terminated in CDatabaseData::ConvertDBChildrenIn" << k);
            return E_FAIL;
        }
        CDBField* pField = pDatabase->GetField(k);
        if (!pField) {
            QBX_ASSERT(pField);
            continue;
        }
        auto* pColumn = new CColumnData(n);
        // The column joins the children before it is converted, so it is already among them when
        // the conversion fails.
        AddChild(pColumn);
        hr = pColumn->ConvertIn(doc, pField);
        if (FAILED(hr))
            return hr;
    }
    // A database without fields is not accepted.
    if (nFields == 0)
        return E_FAIL;
    m_Records.clear();
    m_Records.resize(static_cast<std::size_t>(n));
    m_Map = CRecordMap();
    for (int i = n - 1; i >= 0; --i) {
        if (params.ConvertMgr.IsCancelled()) {
            QBX_CONVLOG("Terminated in CDatabaseData::ConvertDBChildrenIn" << i);
            return E_FAIL;
        }
        auto record = std::make_unique<CRecordData>(this);
        // Of three records, current record 0 goes to index 2 and record 2 to index 0. After a save
        // with the identity map, ConvertRecordsAndColumnsOut mirrors this again and restores the
        // order.
        const int index = n - 1 - i;
        record->m_nIndex = index;
        // Inserting at the top each time gives the entries n - 1 down to 0, so current record 0 is
        // shown first.
        m_Map.InsertRows(0, 1);
        CRecordData* pRec = record.get();
        m_Records[static_cast<std::size_t>(index)] = std::move(record);
        CDBRecordNode* pRecord = pDatabase->GetRecord(i);
        if (!pRecord || FAILED(pRec->ConvertIn(doc, pRecord)))
            continue;
        for (int k = 0; k < nFields; ++k) {
            CColumnData* pColumn = dynamic_cast<CColumnData*>(m_children.GetAt(nFields - 1 - k));
            const CDBField* pField = pDatabase->GetField(k);
            if (!pColumn || !pField)
                break;
            // The first cell that fails ends this record's values; the cells of the remaining
            // fields stay as their columns made them, and the next record goes on.
            if (FAILED(pColumn->GetCell(index).ConvertIn(pField->GetDBValue(i))))
                break;
        }
    }
    m_Map.m_nCurrent = 0;
    // Done after the cells have been filled, since the note text is refreshed for a column as a
    // whole.
    for (int k = 0; k < nFields; ++k) {
        if (auto* pColumn = dynamic_cast<CColumnData*>(m_children.GetAt(k)))
            pColumn->RefreshNoteText();
    }
    return hr;
}

// ---- ODBC databases ----------------------------------------------------------------------------

void CDataSourceManager::Serialize(CArchive& ar)
{
    const int v = CElementData::GetVersion(ar);
    if (ar.IsStoring()) {
        ar << m_strDataSource << m_strUser << m_strStatement;
        if (v >= 87)
            ar << m_strDatabase << m_strPassword;
    } else {
        ar >> m_strDataSource >> m_strUser >> m_strStatement;
        if (v >= 87)
            ar >> m_strDatabase >> m_strPassword;
    }
}

// Turns the connection details into plain text, one labelled line for each value that is not
// empty. The password gets no line.
HRESULT CDataSourceManager::ConvertOut(CQBX&, CNoteNode& note) const
{
    QBX_CONVLOG("Starting CDataSourceManager::ConvertOut");
    note.SetCaption("ODBC Data");
    QBX_CONVLOG("Appending data...");
    std::string text;
    const auto line = [&text](const char* label, const CString& value) {
        // Labels are plain text already, while the stored value is turned into UTF-8 before the
        // two are joined.
        if (!value.empty())
            text += std::string(label) + StoredBytesToUtf8(value) + "\r\n";
    };
    line("Data Source: ", m_strDataSource);
    line("Database: ", m_strDatabase);
    line("User: ", m_strUser);
    line("SQL Statement: ", m_strStatement);
    note.SetText(text);
    QBX_CONVLOG("Finished CDataSourceManager::ConvertOut");
    return S_OK;
}

// The source details come after the complete database record, so the base part must be read first.
void CDatabaseODBC::Serialize(CArchive& ar)
{
    CDatabaseData::Serialize(ar);
    QBX_CONVLOG("Starting CDatabaseODBC::Serialize");
    m_Sources.Serialize(ar);
    QBX_CONVLOG("Finished CDatabaseODBC::Serialize");
}

// The item itself becomes a topic; the database node is made below it in ConvertOut.
HRESULT CDatabaseODBC::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_TOPIC, pNode);
}

HRESULT CDatabaseODBC::ConvertOut(CQBX& doc, CElement* pNode)
{
    QBX_CONVLOG("Starting CDatabaseODBC::ConvertOut");
    // Calls the element conversion directly and passes over the database's own, because pNode is a
    // topic here and CDatabaseData::ConvertOut accepts only a database node.
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed CDatabaseODBC::ConvertOut");
        return hr;
    }
    auto* pNote = dynamic_cast<CNoteNode*>(doc.CreateNode(NT_NOTE, false));
    if (!pNote) {
        QBX_CONVLOG("Note is not created");
        QBX_CONVLOG("Failed CDatabaseODBC::ConvertOut");
        return E_FAIL;
    }
    pNode->GetChildren(0).Add(pNote);
    hr = m_Sources.ConvertOut(doc, *pNote);
    if (FAILED(hr)) {
        // The note was added before it was filled, so a failure has to take it out again.
        pNode->GetChildren(0).RemoveItem(pNote);
        QBX_CONVLOG("DSManager import Failed");
        QBX_CONVLOG("Failed CDatabaseODBC::ConvertOut");
        return hr;
    }
    QBX_CONVLOG("DSManager converted OK");
    auto* pDatabase = dynamic_cast<CElement*>(doc.CreateNode(NT_DATABASE, false));
    if (!pDatabase) {
        QBX_CONVLOG("DB is not created");
        QBX_CONVLOG("Failed CDatabaseODBC::ConvertOut");
        return E_FAIL;
    }
    pNode->GetChildren(0).Add(pDatabase);
    // The same old item is converted a second time, now as a database into the new child node,
    // which brings in the records and columns.
    hr = CDatabaseData::ConvertOut(doc, pDatabase);
    if (FAILED(hr)) {
        // Only the database node is taken out; the note added before stays under the topic, and
        // the failure is passed on.
        pNode->GetChildren(0).RemoveItem(pDatabase);
        QBX_CONVLOG("CDatabaseData::ConvertOut Failed");
        QBX_CONVLOG("Failed CDatabaseODBC::ConvertOut");
        return hr;
    }
    QBX_CONVLOG("CDatabaseData::ConvertOut Ok");
    QBX_CONVLOG("Finished CDatabaseODBC::ConvertOut");
    return S_OK;
}

}  // namespace old_qb
