/*
 * Fills one document per call: the record counter is stepped, then the markers are replaced field
 * by field. The counter holds the record last merged, so it is advanced before reading. The member
 * overload lends its source, destination and counter to the static one, which keeps no state.
 */
#include "itempanes/FormMergeContext.h"

#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "platform/logbook/logbook.h"

#include <algorithm>

namespace {

// The value on one line, without trailing white space.
std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    // Line breaks are spaces by now, so trailing ones go too; in all-blank text npos + 1 is 0 and
    // everything is erased.
    text.erase(text.find_last_not_of(" \t") + 1);
    return text;
}

}  // namespace

// A startRecord of 5 is stored as 4, and the first merge steps to 5.
CFormMergeContext::CFormMergeContext(CWnd& owner, CDataBaseNode& database, int startRecord)
    : CMergeContext(owner), m_source(database), m_nCurRecord(startRecord - 1)
{
}

CFormMergeContext::CFormMergeContext(CWnd& owner, CFormBase& form) : CMergeContext(owner), m_source(form), m_nCurRecord(-1)
{
}

bool CFormMergeContext::SourceIsDB() const
{
    return m_source.GetNodeType() == NT_DATABASE;
}

bool CFormMergeContext::MergeOneDocument(bool peek)
{
    const int before = m_nCurRecord;
    const bool merged = MergeOneDocument(m_source, Destination(), m_nCurRecord);
    // A peek still writes into the destination; only the counter goes back.
    if (peek)
        m_nCurRecord = before;
    return merged;
}

bool CFormMergeContext::MergeOneDocument(CFormBase& form, CQBTer& editor, int& record)
{
    if (form.GetNodeType() == NT_DATABASE) {
        ++record;
        if (record >= form.GetCountRecord()) {
            // With 3 records this stays at 2, so repeated calls keep returning false.
            --record;
            return false;
        }
    } else {
        // A form succeeds on every call, so the caller must decide when to stop.
        record = 0;
    }
    for (int i = 0; i < form.GetCountField(); ++i) {
        const CDBField* field = form.GetField(i);
        if (!field) {
            QBX_ASSERT(!"pField");
            continue;
        }
        const std::string value = OneLine(field->GetDBValue(record).GetCommonValue(false));
        if (!field->GetCaption().empty())
            MergeFieldIntoDoc(editor, ("{" + field->GetCaption()).c_str(), value.c_str());
        if (i < 9)
            MergeFieldIntoDoc(editor, ("@" + std::to_string(i + 1)).c_str(), value.c_str());
    }
    return true;
}
