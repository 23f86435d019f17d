// OLE data transfer as MFC offers it: a data source that holds blocks of
// global memory by clipboard format (COleDataSource) and a data object that
// reads them (COleDataObject), on a data source or on the clipboard.
// Headless and in process: the desktop program later offers the same data
// to the desktop's clipboard and drag and drop. One thread at a time per object.
#pragma once

#include "platform/storage/storage.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dataobject.h"

#include <map>

using LPFORMATETC = FORMATETC*;

class COleDataSource {
public:
    COleDataSource() = default;
    // Frees every block it still holds.
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Takes the block (the source frees it) under the format, replacing and
    // freeing a block held under it before.
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL memory, LPFORMATETC formatEtc = nullptr);
    // The block held under the format (still the source's), or null.
    HGLOBAL GetCachedData(CLIPFORMAT format) const;
    // Empties the source.
    void Empty();
    // Puts copies of every block on the clipboard (emptied first); the
    // blocks stay the source's. FALSE when the clipboard cannot be opened.
    BOOL SetClipboard();

private:
    std::map<CLIPFORMAT, HGLOBAL> m_blocks;
};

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
    void Release();

    BOOL IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr) const;
    // A copy of the block, which the caller frees with GlobalFree; null when
    // the format is not there or memory fails.
    HGLOBAL GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr) const;

private:
    const COleDataSource* m_pSource = nullptr;
    bool m_bClipboard = false;
};

// A copy of a global block (its whole size); null for an invalid block or
// when memory fails.
HGLOBAL CopyGlobalBlock(HGLOBAL memory, UINT flags = GMEM_MOVEABLE | GMEM_SHARE);
