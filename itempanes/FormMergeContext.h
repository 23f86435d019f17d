// CFormMergeContext: a merge whose values come from a form or a database.
// Each document receives one record's values (a form's one set of values):
// a field's marker "{Caption ...}" (up to its closing brace, padded to its
// width) and, for the first nine fields, "@1" to "@9" become the field's
// value on one line. A database gives one document per record from the
// start record on, then no more. User-interface thread only.
#pragma once

#include "itempanes/MergeContext.h"

class CDataBaseNode;
class CFormBase;

class CFormMergeContext : public CMergeContext {
public:
    // The source must outlive the context.
    CFormMergeContext(CWnd& owner, CDataBaseNode& database, int startRecord);
    CFormMergeContext(CWnd& owner, CFormBase& form);

    CFormBase& GetSourceForm() const { return m_source; }
    bool SourceIsDB() const;
    int GetCurrentRecord() const { return m_nCurRecord; }

    // The merge of the record after record into the editor; record moves on.
    // False when the database has no record left.
    static bool MergeOneDocument(CFormBase& form, CQBTer& editor, int& record);

protected:
    bool MergeOneDocument(bool peek) override;

private:
    CFormBase& m_source;
    int m_nCurRecord;
};
