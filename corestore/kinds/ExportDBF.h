// CExportDBF: writes a database item into a dBASE III table (.DBF), with a
// memo file (.DBT) beside it when fields hold multi-line text that the user
// keeps whole. Names and "C" and "M" texts are in the OEM code page of the
// legacy code page (CP850 for Windows-1252; characters it lacks become '?').
//
// Table: 32-byte header (version 0x03, or 0x83 with memo fields; the year
// since 1900, month, day of the export; uint32 record count; uint16 header
// length 32 n + 33; uint16 record length), n 32-byte descriptors (name in
// 11 bytes, type, 4 zero bytes, length, decimals, 14 zero bytes), 0x0D, then
// the records: a blank deletion flag and the fields in descriptor order.
// Types: "C" text and combo (any kind too), "N" number and currency (the
// number in the C locale, right-aligned, with the descriptor's decimals),
// "D" date (YYYYMMDD), "L" check box ("T", "F", "?"), "M" memo (its first
// block, "%10u"). Images take no descriptor. Memo file: 512-byte blocks;
// block 0 starts with the uint32 next free block; each memo starts a block,
// ends with 0x1A and takes (length / 512) + 1 blocks.
//
// The questions (memo, a memo file that cannot be made) go through the
// prompt seam. Model's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fsutil {
class CSaveFile;
}

class CElement;
class CDBField;
class CQBFilter;

namespace forms {

// The fields and the number of records of a form or database item, in
// order.
std::vector<CDBField*> GetFields(const CElement& form);
int GetRecordCount(const CElement& form);
// The filter of the document's default context while it shows a search
// folder; null otherwise. Exports write only what it holds.
const CQBFilter* GetDefaultFilter(const CElement& item);
// The rows an export writes: every record, or those the filter holds.
std::vector<int> GetExportRows(const CElement& form);

}  // namespace forms

class CExportDBF {
public:
    CExportDBF(const CElement* pDataBase, const std::string& path);
    virtual ~CExportDBF();
    CExportDBF(const CExportDBF&) = delete;
    CExportDBF& operator=(const CExportDBF&) = delete;

    // False when the user cancelled or the table could not be made (no
    // table written then). The table and the memo file each take their
    // name only when whole: a write that fails raises and leaves the older
    // files as they were.
    bool Export();

    // The name of a field's descriptor: the caption without blanks, at most
    // 10 characters, "Field<n>" when none is left.
    static std::string MakeName(const std::string& caption, int nNumber);

protected:
    struct Descriptor {
        std::string name;   // OEM bytes, at most 10
        char type = 0;
        int length = 0;
        int decimals = 0;
        CDBField* pField = nullptr;
    };

    bool SetupFields();
    bool OpenDBF();
    void ExportHeader();
    void ExportFields();
    void ExportRecords();
    void WriteField(const std::string& text, int nWidth, char cPad);
    int FindField(const std::string& name, int nAfter) const;
    void Write(const void* pBytes, std::size_t nSize);

private:
    bool OpenMemo();
    void WriteMemo(const std::string& text);

    const CElement* m_pDataBase;
    std::unique_ptr<fsutil::CSaveFile> m_pTable;
    std::unique_ptr<fsutil::CSaveFile> m_pMemo;
    bool m_bMemoRefused = false;
    std::string m_Path;
    std::string m_MemoPath;
    std::uint8_t m_Header[32] {};
    std::uint16_t m_nRecordLength = 1;
    std::vector<Descriptor> m_Descriptors;
    std::uint32_t m_nNextMemoBlock = 1;
};
