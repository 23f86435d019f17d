/*
 * Keeps a list of entries, one per format and index, each with a global memory block, a storage
 * reference or a promise to render later, and hands their contents out again. The Cache and Delay
 * calls replace an entry of the same format and index, freeing what it held. GetData answers with
 * a copy, a new reference or freshly rendered data, so the receiver can release its medium without
 * touching the entry. SetClipboard walks the same list and turns the entries into memory blocks.
 * Empty, which the destructor calls, frees what the entries hold.
 */
#include "platform/ui/datasource.h"

#include "platform/ui/oledata.h"

#include <algorithm>
#include <cstring>

COleDataSource::~COleDataSource()
{
    Empty();
}

namespace {

// Folds a null record and every negative index into -1, the one value for no index, so that
// indexes can be compared directly: 2 stays 2, -5 becomes -1.
LONG IndexOf(const FORMATETC* pFormatEtc)
{
    return pFormatEtc && pFormatEtc->lindex >= 0 ? pFormatEtc->lindex : -1;
}

}  // namespace

COleDataSource::Entry* COleDataSource::Find(CLIPFORMAT format, LONG index)
{
    for (Entry& entry : m_Entries) {
        if (entry.etc.cfFormat == format && IndexOf(&entry.etc) == index)
            return &entry;
    }
    return nullptr;
}

const COleDataSource::Entry* COleDataSource::Find(CLIPFORMAT format) const
{
    const Entry* pFirst = nullptr;
    for (const Entry& entry : m_Entries) {
        if (entry.etc.cfFormat != format)
            continue;
        if (IndexOf(&entry.etc) < 0)
            return &entry;
        // An indexed entry is kept as a fallback while the search goes on: with entries at index
        // 0, 1 and -1 in that order, the third is returned.
        if (!pFirst)
            pFirst = &entry;
    }
    return pFirst;
}

// Works for every kind of entry, since a handle or pointer that is not in use is null. Both are
// null afterwards, so a second call frees nothing; the entry itself stays in the list.
void COleDataSource::Clear(Entry& entry)
{
    if (entry.hGlobal)
        GlobalFree(entry.hGlobal);
    if (entry.pStorage)
        entry.pStorage->Release();
    entry.hGlobal = nullptr;
    entry.pStorage = nullptr;
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL hGlobal, const FORMATETC* pFormatEtc)
{
    FORMATETC etc;
    if (pFormatEtc)
        etc = *pFormatEtc;
    etc.cfFormat = format;
    etc.tymed = TYMED_HGLOBAL;
    etc.lindex = IndexOf(&etc);
    if (Entry* pEntry = Find(format, etc.lindex)) {
        // Putting the same block back under its format must not free it: the old entry lets go of
        // the handle first, and Clear then finds nothing to free.
        if (pEntry->hGlobal == hGlobal)
            pEntry->hGlobal = nullptr;
        Clear(*pEntry);
        *pEntry = Entry {etc, hGlobal, nullptr, false};
        return;
    }
    m_Entries.push_back(Entry {etc, hGlobal, nullptr, false});
}

void COleDataSource::CacheData(CLIPFORMAT format, STGMEDIUM* pMedium, const FORMATETC* pFormatEtc)
{
    if (!pMedium)
        return;
    // A block with pUnkForRelease set belongs to that object and cannot be taken over; it falls to
    // the refusal below, which releases the medium.
    if (pMedium->tymed == TYMED_HGLOBAL && !pMedium->pUnkForRelease) {
        CacheGlobalData(format, pMedium->hGlobal, pFormatEtc);
        return;
    }
    if (pMedium->tymed != TYMED_ISTORAGE || !pMedium->pstg) {
        ReleaseStgMedium(pMedium);
        return;
    }
    FORMATETC etc;
    if (pFormatEtc)
        etc = *pFormatEtc;
    etc.cfFormat = format;
    etc.tymed = TYMED_ISTORAGE;
    etc.lindex = IndexOf(&etc);
    IStorage* pStorage = pMedium->pstg;
    // The source keeps a reference of its own, whoever owned the medium.
    if (pMedium->pUnkForRelease) {
        // The reference must be added before the medium is released, which could otherwise drop
        // the last one.
        pStorage->AddRef();
        ReleaseStgMedium(pMedium);
    }
    if (Entry* pEntry = Find(format, etc.lindex)) {
        Clear(*pEntry);
        *pEntry = Entry {etc, nullptr, pStorage, false};
        return;
    }
    m_Entries.push_back(Entry {etc, nullptr, pStorage, false});
}

void COleDataSource::DelayRenderData(CLIPFORMAT format, const FORMATETC* pFormatEtc)
{
    FORMATETC etc;
    if (pFormatEtc)
        etc = *pFormatEtc;
    etc.cfFormat = format;
    if (etc.tymed == TYMED_NULL)
        etc.tymed = TYMED_HGLOBAL;
    etc.lindex = IndexOf(&etc);
    if (Entry* pEntry = Find(format, etc.lindex)) {
        Clear(*pEntry);
        *pEntry = Entry {etc, nullptr, nullptr, true};
        return;
    }
    m_Entries.push_back(Entry {etc, nullptr, nullptr, true});
}

BOOL COleDataSource::OnRenderData(FORMATETC*, STGMEDIUM*) { return FALSE; }

bool COleDataSource::HasFormat(CLIPFORMAT format) const { return Find(format) != nullptr; }

std::vector<FORMATETC> COleDataSource::GetFormatEtcs() const
{
    std::vector<FORMATETC> formats;
    for (const Entry& entry : m_Entries)
        formats.push_back(entry.etc);
    return formats;
}

BOOL COleDataSource::GetData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium) const
{
    if (!pFormatEtc || !pMedium)
        return FALSE;
    const LONG index = IndexOf(pFormatEtc);
    // A request without an index may be met by an indexed entry; one with an index needs an exact
    // match, through the Find that is not const.
    const Entry* pEntry =
        index < 0 ? Find(pFormatEtc->cfFormat) : const_cast<COleDataSource*>(this)->Find(pFormatEtc->cfFormat, index);
    if (!pEntry)
        return FALSE;
    const DWORD asked = pFormatEtc->tymed == TYMED_NULL ? pEntry->etc.tymed : pFormatEtc->tymed;
    *pMedium = STGMEDIUM {};
    if (pEntry->bDelayed) {
        FORMATETC etc = pEntry->etc;
        // OnRenderData is given the media both asked for and offered: a request for TYMED_HGLOBAL
        // | TYMED_ISTORAGE on an entry with TYMED_HGLOBAL arrives as TYMED_HGLOBAL. With no common
        // bit it is not called.
        etc.tymed = asked & pEntry->etc.tymed;
        if (etc.tymed == TYMED_NULL)
            return FALSE;
        if (!const_cast<COleDataSource*>(this)->OnRenderData(&etc, pMedium))
            return FALSE;
        if (pMedium->tymed & asked)
            return TRUE;
        ReleaseStgMedium(pMedium);
        return FALSE;
    }
    if (pEntry->pStorage) {
        if (!(asked & TYMED_ISTORAGE))
            return FALSE;
        pEntry->pStorage->AddRef();
        pMedium->tymed = TYMED_ISTORAGE;
        pMedium->pstg = pEntry->pStorage;
        return TRUE;
    }
    if (!(asked & TYMED_HGLOBAL))
        return FALSE;
    HGLOBAL copy = CopyGlobalBlock(pEntry->hGlobal);
    if (!copy)
        return FALSE;
    pMedium->tymed = TYMED_HGLOBAL;
    pMedium->hGlobal = copy;
    return TRUE;
}

IStorage* COleDataSource::GetStorage(CLIPFORMAT format) const
{
    const Entry* pEntry = Find(format);
    return pEntry ? pEntry->pStorage : nullptr;
}

HGLOBAL COleDataSource::GetGlobalData(CLIPFORMAT format) const
{
    const Entry* pEntry = Find(format);
    return pEntry ? pEntry->hGlobal : nullptr;
}

std::string COleDataSource::GetBytes(CLIPFORMAT format) const
{
    HGLOBAL hGlobal = GetGlobalData(format);
    if (!hGlobal)
        return {};
    std::size_t nSize = GlobalSize(hGlobal);
    const char* p = static_cast<const char*>(GlobalLock(hGlobal));
    std::string bytes = p ? std::string(p, nSize) : std::string();
    GlobalUnlock(hGlobal);
    return bytes;
}

std::vector<CLIPFORMAT> COleDataSource::GetFormats() const
{
    std::vector<CLIPFORMAT> formats;
    for (const Entry& entry : m_Entries) {
        if (std::find(formats.begin(), formats.end(), entry.etc.cfFormat) == formats.end())
            formats.push_back(entry.etc.cfFormat);
    }
    return formats;
}

void COleDataSource::Empty()
{
    for (Entry& entry : m_Entries)
        Clear(entry);
    m_Entries.clear();
}

namespace {

// The bytes of the storage's compound file in a new block; null on failure.
HGLOBAL FlattenStorage(IStorage* pStorage)
{
    ILockBytes* pBytes = nullptr;
    // With TRUE the byte array frees its memory block on its last release, so the bytes are copied
    // into a block of their own before that.
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes)))
        return nullptr;
    IStorage* pCopy = nullptr;
    HGLOBAL result = nullptr;
    if (SUCCEEDED(StgCreateDocfileOnILockBytes(pBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                               &pCopy))) {
        if (SUCCEEDED(pStorage->CopyTo(0, nullptr, nullptr, pCopy)) && SUCCEEDED(pCopy->Commit(STGC_DEFAULT))) {
            STATSTG stat {};
            HGLOBAL block = nullptr;
            if (SUCCEEDED(pBytes->Stat(&stat, STATFLAG_NONAME)) &&
                SUCCEEDED(GetHGlobalFromILockBytes(pBytes, &block))) {
                // The length comes from Stat, as the block under the byte array can be larger than
                // the file.
                const auto nSize = static_cast<std::size_t>(stat.cbSize.QuadPart);
                result = GlobalAlloc(GMEM_MOVEABLE, nSize);
                void* to = result ? GlobalLock(result) : nullptr;
                const void* from = GlobalLock(block);
                if (to && from && nSize)
                    std::memcpy(to, from, nSize);
                if (from)
                    GlobalUnlock(block);
                if (to)
                    GlobalUnlock(result);
                if (result && nSize && (!to || !from)) {
                    GlobalFree(result);
                    result = nullptr;
                }
            }
        }
        pCopy->Release();
    }
    pBytes->Release();
    return result;
}

}  // namespace

BOOL COleDataSource::SetClipboard()
{
    if (!OpenClipboard(nullptr))
        return FALSE;
    EmptyClipboard();
    for (const Entry& entry : m_Entries) {
        HGLOBAL copy = nullptr;
        if (entry.bDelayed) {
            FORMATETC etc = entry.etc;
            etc.tymed = TYMED_HGLOBAL;
            STGMEDIUM medium;
            if (const_cast<COleDataSource*>(this)->OnRenderData(&etc, &medium)) {
                if (medium.tymed == TYMED_HGLOBAL && !medium.pUnkForRelease) {
                    copy = medium.hGlobal;
                    // The block now belongs to copy: the medium is blanked so that the release
                    // below does not free it.
                    medium = STGMEDIUM {};
                } else if (medium.tymed == TYMED_ISTORAGE && medium.pstg) {
                    copy = FlattenStorage(medium.pstg);
                }
                ReleaseStgMedium(&medium);
            }
        } else if (entry.pStorage) {
            copy = FlattenStorage(entry.pStorage);
        } else {
            copy = CopyGlobalBlock(entry.hGlobal);
        }
        // Once placed, the block belongs to the clipboard; it is freed here when placing it fails.
        // An entry that yields no block is left out, and the others still go on.
        if (copy && !SetClipboardDataAt(entry.etc.cfFormat, IndexOf(&entry.etc), copy))
            GlobalFree(copy);
    }
    CloseClipboard();
    return TRUE;
}
