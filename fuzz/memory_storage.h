// A new compound file in memory for the fuzz bodies; null when memory runs out.
#pragma once

#include "platform/com/com.h"
#include "platform/storage/storage.h"

inline CComPtr<IStorage> NewMemoryStorage()
{
    CComPtr<ILockBytes> pBytes;
    CComPtr<IStorage> pStorage;
    if (SUCCEEDED(CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes)))
        StgCreateDocfileOnILockBytes(pBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStorage);
    return pStorage;
}
