// OLE data transfer as MFC offers it: the data object that reads blocks of
// global memory by clipboard format (COleDataObject), on a data source
// (COleDataSource, datasource.h), on the clipboard or through another
// data object's interface.
// Headless and in process: the desktop program later offers the same data
// to the desktop's clipboard and drag and drop. One thread at a time per object.
#pragma once

#include "platform/storage/storage.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dataobject.h"
#include "platform/ui/datasource.h"

#include <vector>

using LPFORMATETC = FORMATETC*;

class COleDataObject {
public:
    COleDataObject() = default;
    ~COleDataObject();
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    // Reads the data source, which must outlive the attachment.
    void Attach(const COleDataSource* source);
    // Reads the clipboard, which it opens for the attachment (FALSE when
    // another thread has it open).
    BOOL AttachClipboard();
    // Reads through the interface. With bAutoRelease the reference given
    // becomes the object's, released when the attachment ends.
    void Attach(IDataObject* pDataObject, BOOL bAutoRelease = TRUE);
    void Release();

    // The data as an interface that may be kept past the attachment: the
    // attached interface itself, else a data object holding a copy of what
    // the data source or the clipboard offers now (delayed formats rendered
    // then), made at the first call and the same until the attachment ends.
    // A block it holds is also given as the storage its bytes are (GetData
    // and GetDataHere). With bAddRef the caller has a reference of its own;
    // null without an attachment or when memory fails.
    IDataObject* GetIDataObject(BOOL bAddRef);

    BOOL IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr) const;
    // A copy of the block, which the caller frees with GlobalFree; null when
    // the format is not there or memory fails. A record with an index from 0
    // (lindex) asks for that block of the format (GetData too).
    HGLOBAL GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr) const;
    // The format's data into the empty medium, which the caller releases
    // (ReleaseStgMedium), in a medium the record asks for (global memory
    // without a record). The clipboard holds blocks only: a storage asked of
    // it is opened on a copy of the block. FALSE when there is none.
    BOOL GetData(CLIPFORMAT format, STGMEDIUM* pMedium, LPFORMATETC formatEtc = nullptr) const;
    // The offered formats, one record at a time from the first.
    void BeginEnumFormats();
    BOOL GetNextFormat(LPFORMATETC formatEtc);

private:
    const COleDataSource* m_pSource = nullptr;
    bool m_bClipboard = false;
    IDataObject* m_pDataObject = nullptr;
    bool m_bAutoRelease = false;
    // The copy GetIDataObject made of a source or the clipboard.
    IDataObject* m_pHeld = nullptr;
    std::vector<FORMATETC> m_Enum;
    std::size_t m_nNext = 0;
};

// A copy of a global block (its whole size); null for an invalid block or
// when memory fails.
HGLOBAL CopyGlobalBlock(HGLOBAL memory, UINT flags = GMEM_MOVEABLE | GMEM_SHARE);
// The storage a block's bytes are a compound file of, opened read and write
// on lock bytes that take the block (freed on failure too).
HRESULT OpenStorageOnBlock(HGLOBAL block, IStorage** ppStorage);
