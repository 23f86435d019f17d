// CQuillboxArchive: the archive in which every record of an old data file
// is read and written (MFC's persistent object format, see
// platform/mfcfile/afxarchive.h). It logs one line for every object it
// creates by its class tag ("Element type: ", the class, " Schema: ", the
// schema and " Tag: ", the tag widened to 32 bits), and keeps the fault text
// of a record that fails before the record goes. One archive per main
// archive of a file being read or written; the converting thread uses it.
#pragma once

#include "components/converter/elements/CollectionData.h"
#include "platform/mfcfile/afxarchive.h"

namespace old_qb {

// Elements an archive holds for a while; it deletes those it still holds.
class CTempElementArray : public CElementArray {};

class CQuillboxArchive : public CArchive {
public:
    // The file (and the buffer, when given) must outlive the archive.
    CQuillboxArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    ~CQuillboxArchive() override;

    // Reads one object by its tag, of any class (the caller checks the
    // kind): null for a null tag, the earlier object for a reference.
    CObject* ReadObject() { return CArchive::ReadObject(nullptr); }
    using CArchive::ReadObject;
    // Reads one class or object tag (an object reference gives null and its
    // index in tag).
    const CRuntimeClass* ReadClass(UINT* schema, DWORD* tag) { return CArchive::ReadClass(nullptr, schema, tag); }
    using CArchive::ReadClass;

    CTempElementArray& GetTempElements() { return m_tempElements; }

protected:
    void OnNewObject(const CRuntimeClass* cls, UINT schema, DWORD tag) override;
    void OnObjectFailed(CObject* object) override;

private:
    CTempElementArray m_tempElements;
};

}  // namespace old_qb
