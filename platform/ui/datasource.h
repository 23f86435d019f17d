// The data source of OLE data transfer, as the model offers items to the
// clipboard and to drag and drop: formats, each described by a FORMATETC and
// held as a block of movable global memory, and registered format names.
// Headless: the data source only keeps what is put on it; the desktop program
// hands it to the desktop's clipboard later. A data source is used by one
// thread at a time; the format table by any thread.
#pragma once

#include "platform/storage/storage.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dataobject.h"
#include "platform/wintypes/wintypes.h"

#include <string>
#include <vector>

class COleDataSource {
public:
    COleDataSource() = default;
    // Frees every block it holds.
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Takes the block (the source frees it) under the format, replacing (and
    // freeing) one there.
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL hGlobal, const FORMATETC* pFormatEtc = nullptr);
    // The block of the format, still the source's; null when there is none.
    HGLOBAL GetGlobalData(CLIPFORMAT format) const;
    HGLOBAL GetCachedData(CLIPFORMAT format) const { return GetGlobalData(format); }
    // The format's bytes; empty when there is none.
    std::string GetBytes(CLIPFORMAT format) const;
    // The formats in the order they were put.
    std::vector<CLIPFORMAT> GetFormats() const;
    void Empty();
    // Puts copies of every block on the clipboard (emptied first); the
    // blocks stay the source's. FALSE when the clipboard cannot be opened.
    BOOL SetClipboard();

private:
    struct Entry {
        FORMATETC etc;
        HGLOBAL hGlobal;
    };
    std::vector<Entry> m_Entries;
};
