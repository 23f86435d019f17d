#include "fuzz/dbimport_exercise.h"

#include "corestore/document/QBX.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/managers/DeletionMgr.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// A database of n text fields and no records, in a document of its own.
struct CImportDoc {
    explicit CImportDoc(int nFields)
    {
        m_Doc.SetDeletionMgr(std::make_unique<CDeletionMgr>());
        m_pBase = dynamic_cast<CDataBaseNode*>(m_Doc.CreateNode(NT_DATABASE, false));
        m_Doc.GetRootElement()->AddNode(m_pBase);
        for (int i = 0; i < nFields; ++i)
            m_pBase->AddField(static_cast<NODETYPE>(15));
        if (m_pBase->GetCountRecord() > 0) {
            CNode* pFirst = m_pBase->GetRecord(0);
            m_pBase->RemoveRecord(0);
            m_Doc.DeleteNodeRaw(pFirst, false, true);
        }
    }
    bool InStep() const
    {
        for (int i = 0; i < m_pBase->GetCountField(); ++i) {
            if (!m_pBase->GetField(i) || m_pBase->GetField(i)->GetCountRecord() != m_pBase->GetCountRecord())
                return false;
        }
        return true;
    }

    CQBX m_Doc;
    CDataBaseNode* m_pBase = nullptr;
};

}  // namespace

bool ExerciseDBImport(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    static constexpr char kSeparators[] = {',', ';', '\t', ' '};
    const char separator = kSeparators[data[0] & 3];
    const int nFields = (data[0] >> 2) & 3;
    // The import reads up to the first NUL, as the text it is given ends there.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CImportDoc doc(nFields);
    doc.m_pBase->AddRecords(text.c_str(), nFields, separator);
    const std::string read = text.substr(0, text.find('\0'));
    const int nLines = static_cast<int>(std::count(read.begin(), read.end(), '\r')) + 1;
    if (!doc.InStep() || doc.m_pBase->GetCountRecord() > nLines)
        return false;
    if (doc.m_pBase->GetCountRecord() > 0 && doc.m_pBase->GetCurRecordI() != doc.m_pBase->GetCountRecord() - 1)
        return false;
    std::string exported;
    doc.m_pBase->ExportToText(exported, separator);
    const std::size_t header = exported.find("\r\n");
    CImportDoc back(doc.m_pBase->GetCountField());
    int nExpected = doc.m_pBase->GetCountRecord();
    if (header != std::string::npos) {
        const std::string records = exported.substr(header + 2);
        back.m_pBase->AddRecords(records.c_str(), doc.m_pBase->GetCountField(), separator);
        // A last line of blanks after a line break reads as the text's end
        // (no line break follows the last record), and an empty text as none.
        const std::size_t lastBreak = records.rfind("\r\n");
        const std::string blanks = separator == '\t' ? " \n" : " \n\t";
        const bool bBlankLast = lastBreak != std::string::npos &&
                                records.find_first_not_of(blanks, lastBreak + 2) == std::string::npos;
        if (nExpected > 0 && (records.empty() || bBlankLast))
            --nExpected;
    }
    return back.InStep() && back.m_pBase->GetCountRecord() == nExpected &&
           back.m_pBase->GetCountField() == doc.m_pBase->GetCountField();
}
