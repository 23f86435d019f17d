// CDatabaseData: the database of the previous generation (type code 8), an
// old form whose children are columns (ColumnData.h), with its records
// (CRecordData: the item-base attributes of one row), a record map that
// orders them, and optionally diagrams; converted into a current database
// (fields, records and the values of every record) and back. CFilter and
// CRefNumbers occur only below 33 and are read and dropped. Runs on the
// converting thread.
//
// The database's part (after the form's; the collection's below 48):
//
// | version  | field                                                    |
// |----------|----------------------------------------------------------|
// | below 33 | filter, record map, reference numbers, count (16), 4     |
// |          | bytes, two 16-byte blocks (current field in the second)  |
// | 33-38    | record map, count (16), a byte, two 16-byte blocks       |
// | from 39  | external: two bytes; else the record map and count (16)  |
// |          | flags F (1 byte, or 4 when bit 7), current field (16)    |
// |          | the records (from 52 each its record), last index first  |
// | below 52 | an earlier text column without class tag, dropped        |
// | F bits   | 2 current column, 5 value X, 8 value Y, 10 diagrams,     |
// |          | 11 eight extra bytes                                     |
//
// Records follow the record map when converted: current record r is the
// record the map shows at position r, and so are its values.
#pragma once

#include "components/converter/elements/ColumnData.h"
#include "components/converter/elements/DiagramData.h"
#include "components/converter/elements/FormData.h"

#include <memory>
#include <vector>

class CNoteNode;

namespace old_qb {

class CDatabaseData;

class CRecordData : public CElementData {
    QBX_DECLARE_SERIAL(CRecordData)
public:
    CRecordData() = default;
    explicit CRecordData(CDatabaseData* pDatabase);

    int GetTypeCode() const override { return 9; }
    CString GetTypeName() const override { return "Record"; }
    bool CanBeDefault() const override { return false; }
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;

    void WriteRecord(CArchive& ar);
    void ReadRecord(CArchive& ar);

    LONG m_nValueA = -1;
    DWORD m_dwValueB = 0;
    DWORD m_dwValueC = 0;
};

class CRecordMap : public CObject {
    QBX_DECLARE_SERIAL(CRecordMap)
public:
    void Serialize(CArchive& ar) override;
    // The identity map written in place of the held one, one entry per
    // record.
    void CopyAsIdentity(const CRecordMap& held, int nRecords);
    void InsertRows(int position, int count);
    // The storage index at the current position.
    int GetCurrentRecord() const;
    // The position that shows the storage index, or -1.
    int GetPosition(int index) const;

    std::vector<WORD> m_Entries;
    BYTE m_bySwitch = 0;
    CString m_strName;
    LONG m_nCurrent = 0;
};

class CFilter : public CObject {
    QBX_DECLARE_SERIAL(CFilter)
public:
    void Serialize(CArchive& ar) override;
};

class CRefNumbers : public CObject {
    QBX_DECLARE_SERIAL(CRefNumbers)
public:
    void Serialize(CArchive& ar) override;
};

class CDatabaseData : public CFormData {
    QBX_DECLARE_SERIAL(CDatabaseData)
public:
    static constexpr DWORD kGrid = 1u << 3;

    CDatabaseData() = default;
    ~CDatabaseData() override;

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return ET_DATABASE; }
    CString GetTypeName() const override { return (m_dwFlags & kGrid) ? "Grid" : "Database"; }

    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    HRESULT ConvertChildrenOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertChildrenIn(CQBX& doc, CNode* pNode) override;

    int GetRecordCount() const { return static_cast<int>(m_Records.size()); }
    CRecordData* GetRecord(int index) const;
    // The column of the file's j-th column record (0 the first).
    CColumnData* GetColumn(int j) const;

    LONG m_nValueX = -1;
    LONG m_nValueY = -1;
    int m_nCurrentColumn = -1;   // child index, -1 none
    DWORD m_nCurrentField = 0;
    BYTE m_ExtraBytes[8] = {};
    DWORD m_dwFlags = 1;
    BYTE m_byExternalA = 0;
    BYTE m_byExternalB = 0;
    std::unique_ptr<CDiagramList> m_pDiagrams;
    std::vector<std::unique_ptr<CRecordData>> m_Records;
    CRecordMap m_Map;

protected:
    bool IsExternalDatabase(int version) const { return IsExternal() && version >= 80; }
    void Store(CArchive& ar);
    void Load(CArchive& ar);
    void LoadBelow39(CArchive& ar, int v, int& count);
    void MakeRecords(int count, CArchive* pArchive);
    void FinishLoading();
    HRESULT ConvertRecordsAndColumnsOut(CQBX& doc, CElement* pNode);

    HRESULT m_hrChildren = S_OK;
};

// The description of an ODBC database's outside data source. Nothing
// connects to it; the password is read and written back only, and reaches
// no note, log or current item.
class CDataSourceManager : public CObject {
    QBX_DECLARE_SERIAL(CDataSourceManager)
public:
    void Serialize(CArchive& ar) override;
    // The description as lines of the note, captioned "ODBC Data".
    HRESULT ConvertOut(CQBX& doc, CNoteNode& note) const;

    CString m_strDataSource;
    CString m_strUser;
    CString m_strPassword;
    CString m_strStatement;
    CString m_strDatabase;
};

// An old database (code 56) that keeps an outside data source's
// description: it comes over as a topic holding a note with the description
// and the database; it goes out again as a plain database (code 8).
class CDatabaseODBC : public CDatabaseData {
    QBX_DECLARE_SERIAL(CDatabaseODBC)
public:
    void Serialize(CArchive& ar) override;
    int GetCreationCode() const override { return ET_ODBC_DATABASE; }
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;

    CDataSourceManager m_Sources;
};

}  // namespace old_qb
