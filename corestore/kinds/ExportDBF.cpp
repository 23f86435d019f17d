/*
 * Writes a database item as a dBASE table, with a .DBT file beside it when a text field is
 * exported as a memo. Export drives the work: the column layout is settled first from the stored
 * values, then the table is opened, and header, column descriptors and records follow strictly in
 * file order. The layout fixes the record length and the width of each cell, so the record step
 * has to pad or cut its texts to it. The free functions that choose fields and rows serve the text
 * export as well.
 */
#include "corestore/kinds/ExportDBF.h"

#include "corestore/Raise_p.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/DefaultFilter.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tree/NodeCollection.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/codepage.h"
#include "platform/wintypes/date.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kSource = "ExportDBF";
constexpr std::size_t kMemoBlock = 512;

// The OEM code page that goes with a legacy (ANSI) code page.
UINT OemCodePage()
{
    switch (GetLegacyCodePage()) {
    case 1250: return 852;
    case 1251: return 866;
    case 1253: return 737;
    case 1254: return 857;
    case 1255: return 862;
    case 1256: return 864;
    case 1257: return 775;
    // Every other legacy code page, 1252 among them, ends up here.
    default: return 850;
    }
}

std::string ToOem(const std::string& text)
{
    return Utf8ToCodePage(text, OemCodePage());
}

// A final line break goes, every other one becomes a space.
std::string OneLine(std::string text)
{
    // The "\r\n" test has to come first: removing only the '\n' would leave a '\r' that turns into
    // a trailing space. Just one final break is removed, so "a\r\nb\r\n" gives "a b" while "a\n\n"
    // gives "a" and a space.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.erase(text.size() - 2);
    else if (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A pair counts as one break and gives one space, hence the extra step over the '\n'.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out.push_back(' ');
            ++i;
        } else if (text[i] == '\n' || text[i] == '\r') {
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Stores the low n bytes of the value, lowest first, whatever the machine's byte order: 0x0201
// with n = 2 gives 01 02. Bytes above n are dropped.
void PutLE(std::uint8_t* p, std::uint32_t value, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The node kinds that become character columns; only these can be turned into memo columns.
bool IsTextKind(int kind)
{
    return kind == 15 || kind == 19 || kind == 24;
}

}  // namespace

namespace forms {

// Nodes that are not a CDBField are skipped, so a position in the result can differ from the
// node's index in the form. An element that is no form gives an empty list.
std::vector<CDBField*> GetFields(const CElement& form)
{
    std::vector<CDBField*> out;
    if (const auto* pForm = dynamic_cast<const CFormBase*>(&form)) {
        for (int i = 0; i < pForm->GetCountField(); ++i) {
            if (auto* pField = dynamic_cast<CDBField*>(pForm->GetFields().GetNode(i)))
                out.push_back(pField);
        }
    }
    return out;
}

// An element that is no form, or a form that is not a database, counts as having no records.
int GetRecordCount(const CElement& form)
{
    const auto* pForm = dynamic_cast<const CFormBase*>(&form);
    return pForm && pForm->IsDatabase() ? pForm->GetCountRecord() : 0;
}

const CQBFilter* GetDefaultFilter(const CElement& item)
{
    return contexts::GetDefaultFolderFilter(item.GetQBX());
}

// Returns row indexes in ascending order. For an element that is no form the count is 0, so the
// loop never touches the null pForm. Under a filter a row without a record node is left out;
// without a filter it is kept.
std::vector<int> GetExportRows(const CElement& form)
{
    const auto* pForm = dynamic_cast<const CFormBase*>(&form);
    const int nRecords = GetRecordCount(form);
    const CQBFilter* pFilter = GetDefaultFilter(form);
    std::vector<int> rows;
    for (int row = 0; row < nRecords; ++row) {
        const CDBRecordNode* pRecord = pForm->GetRecord(row);
        if (!pFilter || (pRecord && pFilter->IsInFilter(pRecord->GetID())))
            rows.push_back(row);
    }
    return rows;
}

}  // namespace forms

CExportDBF::CExportDBF(const CElement* pDataBase, const std::string& path) : m_pDataBase(pDataBase), m_Path(path) {}

CExportDBF::~CExportDBF() = default;

// Returns false when the user stops or the table cannot be opened; a failed write raises instead.
// The layout comes first because the header and every later step read the descriptors.
bool CExportDBF::Export()
{
    if (!SetupFields() || !OpenDBF())
        return false;
    ExportHeader();
    ExportFields();
    ExportRecords();
    // The first four bytes of the memo file hold the next free block, known only once all records
    // are out. The memo file is committed before the table, so a failure here raises before a
    // table that refers to it is committed.
    if (m_pMemo) {
        char next[4];
        PutLE(reinterpret_cast<std::uint8_t*>(next), m_nNextMemoBlock, 4);
        const bool bMemo = m_pMemo->WriteAt(0, std::string_view(next, sizeof next)) && m_pMemo->Commit();
        corestore::RaiseUnless(bMemo, "bWritten", ("Cannot write " + m_MemoPath).c_str(), kSource);
    }
    corestore::RaiseUnless(m_pTable->Commit(), "bWritten", ("Cannot write " + m_Path).c_str(), kSource);
    return true;
}

// Takes the first ten characters that are not blanks, tabs or line breaks: "Unit price net" gives
// "Unitpricen". It counts characters, not bytes, because the caller converts the UTF-8 name to the
// OEM code page afterwards. A caption with nothing left becomes "Field" and its number, such as
// "Field3".
std::string CExportDBF::MakeName(const std::string& caption, int nNumber)
{
    std::string name;
    int nChars = 0;
    for (std::size_t i = 0; i < caption.size() && nChars < 10;) {
        const unsigned char c = static_cast<unsigned char>(caption[i]);
        // The lead byte tells the length of the UTF-8 sequence; the next line keeps a sequence cut
        // off at the end from reaching past the caption.
        std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        n = std::min(n, caption.size() - i);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            name.append(caption, i, n);
            ++nChars;
        }
        i += n;
    }
    if (name.empty())
        name = ("Field" + std::to_string(nNumber)).substr(0, 10);
    return name;
}

// The search starts behind nAfter, so -1 covers all descriptors; it returns -1 when the name is
// free.
int CExportDBF::FindField(const std::string& name, int nAfter) const
{
    for (int i = nAfter + 1; i < static_cast<int>(m_Descriptors.size()); ++i) {
        if (m_Descriptors[static_cast<std::size_t>(i)].name == name)
            return i;
    }
    return -1;
}

// Called for each field chosen as memo, but the file is opened, or the user asked, only once.
// False means the user wants to stop. After a refusal m_pMemo stays null, and the memo cells are
// written blank.
bool CExportDBF::OpenMemo()
{
    if (m_pMemo || m_bMemoRefused)
        return true;
    // A dot counts as an extension only after the last slash: "/a/t.dbf" gives "/a/t.DBT", while
    // "/a.b/t" gives "/a.b/t.DBT".
    const std::size_t slash = m_Path.find_last_of('/');
    const std::size_t dot = m_Path.find_last_of('.');
    m_MemoPath = (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? m_Path
                                                                                           : m_Path.substr(0, dot)) +
                 ".DBT";
    fsutil::SaveOptions options;
    options.newFileMode = 0666;
    m_pMemo = std::make_unique<fsutil::CSaveFile>(m_MemoPath, options);
    if (!m_pMemo->Open()) {
        m_pMemo.reset();
        const std::string text = "Cannot open the \"" + m_MemoPath +
                                 "\" file Do you want to continue? (memo fields will not be imported)";
        if (AfxMessageBox(text.c_str(), MB_YESNO) != IDYES)
            return false;
        m_bMemoRefused = true;
        return true;
    }
    // Block 0 is reserved for the file's header, so memo texts start at block 1; Export fills in
    // its first bytes at the end.
    corestore::RaiseUnless(m_pMemo->Write(std::string(kMemoBlock, '\0')), "bWritten",
                           ("Cannot write " + m_MemoPath).c_str(), kSource);
    return true;
}

bool CExportDBF::SetupFields()
{
    std::memset(m_Header, 0, sizeof m_Header);
    m_Header[0] = 0x03;
    // The 1 is the deletion mark that ExportRecords puts before every record; with columns of 20
    // and 8 the length becomes 29.
    m_nRecordLength = 1;
    m_Descriptors.clear();
    const std::vector<CDBField*> fields = forms::GetFields(*m_pDataBase);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        CDBField* pField = fields[i];
        const int kind = static_cast<int>(pField->GetNodeType());
        Descriptor d;
        d.pField = pField;
        if (IsTextKind(kind)) {
            d.type = 'C';
            // As long as the longest text in the table's code page.
            int nLength = 1;
            for (const CDBValue& value : pField->GetaDBValue()) {
                std::string text;
                value.GetValue(text);
                // Measured after the same conversions that ExportRecords applies, in bytes of the
                // OEM text. All stored values count here, even those of rows the filter leaves
                // out.
                nLength = std::max(nLength, static_cast<int>(ToOem(OneLine(text)).size()));
            }
            // The descriptor holds the length in a single byte; a longer text is cut by
            // WriteField.
            d.length = std::min(nLength, 255);
            const int nRow = pField->ContainsCRLF();
            if (nRow >= 0) {
                const std::string question = pField->GetCaption() +
                                             "\nThis field contains multiple paragraphs at record number " +
                                             std::to_string(nRow) +
                                             ".\nWould you like to export this field as a Memo field?";
                // Cancel ends the export before the table file is opened. No keeps the character
                // column, whose line breaks then become spaces.
                const int answer = AfxMessageBox(question.c_str(), MB_YESNOCANCEL);
                if (answer == IDCANCEL)
                    return false;
                if (answer == IDYES) {
                    d.type = 'M';
                    // A memo cell holds only the number of the text's first block, as ten
                    // characters.
                    d.length = 10;
                    // Marks the table as one with a memo file, in place of the plain 0x03.
                    m_Header[0] = 0x83;
                    if (!OpenMemo())
                        return false;
                }
            }
        } else if (kind == 16 || kind == 17) {
            d.type = 'N';
            int nLength = 1, nPrecision = 0;
            pField->GetMaxFieldLengthAndPrecision(nLength, nPrecision);
            d.decimals = std::min(nPrecision, 15);
            // Wide enough for every number as it is written.
            for (const CDBValue& value : pField->GetaDBValue()) {
                double number = 0;
                if (value.GetFloatValue(number))
                    nLength = std::max(
                        nLength, static_cast<int>(CDBValue::FormatNumber(number, '.', d.decimals, true, -1, 0).size()));
            }
            // Leaves room for at least "0." and the decimals: with 2 decimals and shorter numbers
            // the width is 4.
            d.length = std::clamp(std::max(nLength, d.decimals > 0 ? d.decimals + 2 : 1), 1, 255);
        } else if (kind == 21) {
            d.type = 'D';
            d.length = 8;
        } else if (kind == 20) {
            d.type = 'L';
            d.length = 1;
        } else {
            // Pictures have no place in a table.
            continue;
        }
        // Converted before the duplicate check, since names that differ in UTF-8 may become equal
        // in the OEM code page.
        std::string name = ToOem(MakeName(pField->GetCaption(), static_cast<int>(i) + 1));
        if (FindField(name, -1) >= 0) {
            // Cut names collide among themselves: take the first suffix free.
            for (int n = 1;; ++n) {
                const std::string suffix = "~" + std::to_string(n);
                // The stem is shortened so that the name stays within ten bytes: "CustomerNa"
                // becomes "CustomerNa" cut to eight plus "~1", and from "~10" on only seven bytes
                // of it remain.
                const std::string candidate = name.substr(0, 10 - suffix.size()) + suffix;
                if (FindField(candidate, -1) < 0) {
                    name = candidate;
                    break;
                }
            }
        }
        d.name = name;
        m_nRecordLength = static_cast<std::uint16_t>(m_nRecordLength + d.length);
        m_Descriptors.push_back(std::move(d));
    }
    return true;
}

bool CExportDBF::OpenDBF()
{
    fsutil::SaveOptions options;
    options.newFileMode = 0666;
    m_pTable = std::make_unique<fsutil::CSaveFile>(m_Path, options);
    if (!m_pTable->Open()) {
        m_pTable.reset();
        AfxMessageBox("Error: The file could not be opened for exporting.", MB_ICONSTOP);
        return false;
    }
    return true;
}

// The path for all table bytes; a failed write raises, so callers need not check.
void CExportDBF::Write(const void* pBytes, std::size_t nSize)
{
    if (nSize == 0)
        return;
    corestore::RaiseUnless(m_pTable && m_pTable->Write(std::string_view(static_cast<const char*>(pBytes), nSize)),
                           "bWritten",
                           ("Cannot write " + m_Path).c_str(), kSource);
}

void CExportDBF::ExportHeader()
{
    const CDate today = Today();
    // The year is stored as an offset from 1900, so 2024 is written as 124.
    m_Header[1] = static_cast<std::uint8_t>(today.GetYear() - 1900);
    m_Header[2] = static_cast<std::uint8_t>(today.GetMonth());
    m_Header[3] = static_cast<std::uint8_t>(today.GetDay());
    // This count has to match the records that follow, which is why ExportRecords walks the same
    // GetExportRows.
    PutLE(m_Header + 4, static_cast<std::uint32_t>(forms::GetExportRows(*m_pDataBase).size()), 4);
    // The offset of the first record: 32 bytes of header, 32 per column and 1 for the closing
    // 0x0D, so 129 for three columns.
    PutLE(m_Header + 8, static_cast<std::uint32_t>(32 * m_Descriptors.size() + 33), 2);
    PutLE(m_Header + 10, m_nRecordLength, 2);
    Write(m_Header, sizeof m_Header);
}

void CExportDBF::ExportFields()
{
    for (const Descriptor& d : m_Descriptors) {
        std::uint8_t bytes[32] {};
        // At most ten bytes are copied into the zeroed block, so byte 10 stays a terminating zero.
        std::memcpy(bytes, d.name.data(), std::min<std::size_t>(d.name.size(), 10));
        bytes[11] = static_cast<std::uint8_t>(d.type);
        bytes[16] = static_cast<std::uint8_t>(d.length);
        bytes[17] = static_cast<std::uint8_t>(d.decimals);
        Write(bytes, sizeof bytes);
    }
}

// Writes exactly nWidth bytes, cutting or padding on the right. Records have no separators, so a
// cell of another width would shift everything after it.
void CExportDBF::WriteField(const std::string& text, int nWidth, char cPad)
{
    std::string field = text.substr(0, static_cast<std::size_t>(nWidth));
    field.resize(static_cast<std::size_t>(nWidth), cPad);
    Write(field.data(), field.size());
}

void CExportDBF::WriteMemo(const std::string& text)
{
    // The extra block leaves room for the end mark: 511 bytes fit into one block with it, 512 need
    // two.
    const std::uint32_t nBlocks = static_cast<std::uint32_t>(text.size() / kMemoBlock + 1);
    // Blocks follow one another, so each memo goes at the end of the file.
    std::string bytes(static_cast<std::size_t>(nBlocks) * kMemoBlock, '\0');
    std::memcpy(bytes.data(), text.data(), text.size());
    bytes[text.size()] = '\x1A';
    corestore::RaiseUnless(m_pMemo->Write(bytes), "bWritten", ("Cannot write " + m_MemoPath).c_str(), kSource);
    // Has to advance by the blocks just written, as the next cell takes its reference from here.
    m_nNextMemoBlock += nBlocks;
}

void CExportDBF::ExportRecords()
{
    // Closes the descriptor list and is the last byte counted in the header length.
    Write("\x0D", 1);
    m_nNextMemoBlock = 1;
    for (int row : forms::GetExportRows(*m_pDataBase)) {
        // A space marks the record as not deleted.
        Write(" ", 1);
        for (const Descriptor& d : m_Descriptors) {
            const CDBValue& value = d.pField->GetDBValue(row);
            std::string text;
            switch (d.type) {
            case 'C':
                value.GetValue(text);
                WriteField(ToOem(OneLine(text)), d.length, ' ');
                break;
            case 'N': {
                double number = 0;
                // A missing or non-finite number leaves the text empty, so the cell is filled with
                // spaces.
                if (value.GetFloatValue(number) && std::isfinite(number)) {
                    // The arguments must stay the same as in SetupFields, where this form was
                    // measured for the column width.
                    text = CDBValue::FormatNumber(number, '.', d.decimals, true, -1, 0);
                    if (static_cast<int>(text.size()) > d.length)
                        text = std::string(static_cast<std::size_t>(d.length), '*');
                }
                // Numbers are aligned right: "12.50" in a width of 8 gets three spaces in front.
                WriteField(std::string(static_cast<std::size_t>(std::max(0, d.length - static_cast<int>(text.size()))), ' ') + text,
                           d.length, ' ');
                break;
            }
            case 'D': {
                CDate date;
                value.GetDateValue(date);
                char digits[16];
                if (date.IsNull())
                    std::snprintf(digits, sizeof digits, "00000000");
                else
                    std::snprintf(digits, sizeof digits, "%04d%02d%02d", date.GetYear() % 10000, date.GetMonth() % 100,
                                  date.GetDay() % 100);
                WriteField(digits, 8, ' ');
                break;
            }
            case 'L':
                // A record without a value is written as unknown, distinct from false.
                WriteField(!value.HasValue() ? "?" : value.GetCheckValue() ? "T" : "F", 1, ' ');
                break;
            case 'M': {
                value.GetValue(text);
                // Line breaks are kept here, unlike in character columns.
                text = ToOem(text);
                // An empty text takes no block and leaves its reference blank.
                if (text.empty() || !m_pMemo) {
                    WriteField("", 10, ' ');
                    break;
                }
                char block[16];
                // The reference is written before WriteMemo moves the counter: a 700-byte text at
                // block 5 is stored as 5, fills blocks 5 and 6, and the next one gets 7.
                std::snprintf(block, sizeof block, "%10u", static_cast<unsigned>(m_nNextMemoBlock));
                WriteField(block, 10, ' ');
                WriteMemo(text);
                break;
            }
            default: break;
            }
        }
    }
}
