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
    // freeing) one there. A record with an index from 0 (lindex) makes the
    // block one of several of its format, told apart by that index; the
    // calls below that take a format alone give the block without an index,
    // else the format's first.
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
    // blocks stay the source's. A storage goes as the bytes of its compound
    // file, a delayed format as what OnRenderData gives in global memory.
    // FALSE when the clipboard cannot be opened.
    BOOL SetClipboard();

    // Takes what the medium holds under the format: a global block (as
    // CacheGlobalData) or a storage, whose reference it keeps. Other media
    // are refused (the medium is released).
    void CacheData(CLIPFORMAT format, STGMEDIUM* pMedium, const FORMATETC* pFormatEtc = nullptr);
    // Offers the format without data: OnRenderData makes it when asked.
    void DelayRenderData(CLIPFORMAT format, const FORMATETC* pFormatEtc = nullptr);
    // The data of a delayed format into a medium that comes empty; FALSE by
    // default.
    virtual BOOL OnRenderData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium);
    // The format is offered (held or delayed).
    bool HasFormat(CLIPFORMAT format) const;
    // The records of the offered formats, in order.
    std::vector<FORMATETC> GetFormatEtcs() const;
    // The data of the format into the empty medium, which the caller
    // releases (ReleaseStgMedium): a copy of a block, a new reference to a
    // storage, or what OnRenderData makes. FALSE when the format is not
    // offered in a medium asked for (tymed of the record; none asked: any).
    // A record with an index from 0 asks for that block of the format only.
    BOOL GetData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium) const;
    // The storage of the format, still the source's; null without one.
    IStorage* GetStorage(CLIPFORMAT format) const;

private:
    struct Entry {
        FORMATETC etc;
        HGLOBAL hGlobal = nullptr;
        IStorage* pStorage = nullptr;  // a reference of the source's
        bool bDelayed = false;
    };
    // The entry of the format at exactly that index (-1: none).
    Entry* Find(CLIPFORMAT format, LONG index);
    // The format's entry without an index, else its first.
    const Entry* Find(CLIPFORMAT format) const;
    // Frees what the entry holds.
    static void Clear(Entry& entry);
    std::vector<Entry> m_Entries;
};
