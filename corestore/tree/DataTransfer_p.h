// Internal to corestore: the pieces that the clipboard and drag and drop code
// of the items, their kinds and the clipboard manager share. The thread that
// owns the model.
#pragma once

#include "platform/ui/dataobject.h"
#include "platform/ui/datasource.h"

#include <cstddef>

namespace kinds {

// A format in global memory, content aspect, index -1, no target device.
FORMATETC GlobalFormatEtc(CLIPFORMAT format);
// The medium comes empty and the request allows global memory; each refusal
// asserts the condition ("TYMED_NULL == StgMedium.tymed", "TYMED_HGLOBAL &
// FormatEtc.tymed") under the source.
bool CanRenderInto(const FORMATETC& format, const STGMEDIUM& medium, const char* pSource);
// A new movable block holding the bytes (zero-filled when there are none
// given); null when memory fails.
HGLOBAL NewGlobalBlock(const void* pBytes, std::size_t nSize);

}  // namespace kinds
