/*
 * Describes, checks and fills global-memory media for data transfer.
 */
#include "corestore/tree/DataTransfer_p.h"

#include "corestore/Raise_p.h"

#include <cstring>

namespace kinds {

FORMATETC GlobalFormatEtc(CLIPFORMAT format)
{
    FORMATETC etc;
    etc.cfFormat = format;
    etc.ptd = nullptr;
    etc.dwAspect = DVASPECT_CONTENT;
    etc.lindex = -1;
    etc.tymed = TYMED_HGLOBAL;
    return etc;
}

bool CanRenderInto(const FORMATETC& format, const STGMEDIUM& medium, const char* pSource)
{
    if (medium.tymed != TYMED_NULL) {
        corestore::Assert("TYMED_NULL == StgMedium.tymed", pSource, __LINE__);
        return false;
    }
    // tymed is a bit mask: a request for global memory or a stream, 1 | 4 = 5, passes because 5 &
    // 1 is not 0.
    if (!(format.tymed & TYMED_HGLOBAL)) {
        corestore::Assert("TYMED_HGLOBAL & FormatEtc.tymed", pSource, __LINE__);
        return false;
    }
    return true;
}

HGLOBAL NewGlobalBlock(const void* pBytes, std::size_t nSize)
{
    // The block belongs to the caller. Being movable, it has an address only between GlobalLock
    // and GlobalUnlock.
    HGLOBAL hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nSize);
    if (!hGlobal)
        return nullptr;
    if (pBytes && nSize > 0) {
        void* p = GlobalLock(hGlobal);
        std::memcpy(p, pBytes, nSize);
        GlobalUnlock(hGlobal);
    }
    return hGlobal;
}

}  // namespace kinds
