/*
 * Keeps the bytes of a compound file in one movable block of global memory and serves them through
 * ILockBytes. WriteAt and SetSize first call Grow, which allocates or enlarges the block and locks
 * it again, and then set the logical size; ReadAt copies out within that size. Failed turns what a
 * growth raises into the thread's error object and an HRESULT for the caller. The block stays
 * locked between calls, which is why get_Handle can hand out a plain address.
 */
#include "servers/automation/QBXLockBytes.h"

#include "foundation/QBXException.h"

#include <algorithm>
#include <string>
#include <cstring>
#include <new>

const IID IID_IQBXLockBytes = {0xE9A111C1, 0x02F3, 0x4AA2, {0xA7, 0x05, 0xB8, 0xEE, 0x9A, 0x82, 0xEC, 0xF1}};
const CLSID CLSID_QBXLockBytes = {0xB9B6A312, 0x00F2, 0x45E9, {0xA7, 0x72, 0x5A, 0xCA, 0x01, 0x9E, 0xF6, 0xDE}};

namespace {

// The lowest growth step Reserve accepts. It equals the starting value of m_nIncrement in the
// header, so Grow never divides by zero.
constexpr ULONG kDefaultIncrement = 10240;
constexpr std::uint64_t kLimit = 0xFFFFFFFFULL;

}  // namespace

CQBXLockBytes::~CQBXLockBytes()
{
    if (m_hMemory) {
        // Undoes the lock that Grow left in place, then frees the block; addresses taken from
        // get_Handle end here.
        GlobalUnlock(m_hMemory);
        GlobalFree(m_hMemory);
    }
}

// ---- IUnknown ----------------------------------------------------------------

void* CQBXLockBytes::FindInterface(REFIID riid)
{
    // Each interface is a base subobject of its own, so the cast must fix the address before it
    // becomes void*.
    if (riid == IID_ILockBytes)
        return static_cast<ILockBytes*>(this);
    if (riid == IID_IQBXLockBytes)
        return static_cast<IQBXLockBytes*>(this);
    if (riid == IID_ISupportErrorInfo)
        return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
}

// ---- Growth ----------------------------------------------------------------------

void CQBXLockBytes::Grow(std::uint64_t n)
{
    if (n <= m_nCapacity)
        return;
    std::uint64_t capacity = m_hMemory ? m_nCapacity : m_nReserve;
    // Rounds the shortfall up to whole steps. With 10240 bytes held, a step of 10240 and n of
    // 25000, the shortfall of 14760 takes two steps and gives 30720.
    if (capacity < n)
        capacity += (n - capacity + m_nIncrement - 1) / m_nIncrement * m_nIncrement;
    // The data stay below 4 GB; a block that would not is as good as no memory.
    if (capacity > kLimit)
        CQBXException::RaiseError(E_OUTOFMEMORY, nullptr, __FILE__, __LINE__);
    HGLOBAL memory = nullptr;
    if (m_hMemory) {
        GlobalUnlock(m_hMemory);
        memory = GlobalReAlloc(m_hMemory, static_cast<std::size_t>(capacity), GMEM_MOVEABLE);
        if (!memory) {
            GlobalLock(m_hMemory);  // the old block stays, at its old address
            CQBXException::RaiseError(E_OUTOFMEMORY, nullptr, __FILE__, __LINE__);
        }
    } else {
        memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<std::size_t>(capacity));
        if (!memory)
            CQBXException::RaiseError(E_OUTOFMEMORY, nullptr, __FILE__, __LINE__);
    }
    auto* address = static_cast<unsigned char*>(GlobalLock(memory));
    if (!address) {
        if (!m_hMemory)
            GlobalFree(memory);
        CQBXException::RaiseError(E_OUTOFMEMORY, nullptr, __FILE__, __LINE__);
    }
    m_hMemory = memory;
    m_pAddress = address;
    m_nCapacity = static_cast<ULONG>(capacity);
}

// Must be called from inside a catch handler: the bare throw picks up the exception in flight, and
// without one it would end the process.
HRESULT CQBXLockBytes::Failed()
{
    std::string message;
    try {
        try {
            throw;
        } catch (const CQBXException&) {
            throw;
        } catch (const _com_error& error) {
            CQBXException::RaiseError(error, nullptr, "QBXLockBytes", -1);
        } catch (const std::exception& error) {
            CQBXException::RaiseError(error, nullptr, "QBXLockBytes", -1);
        } catch (...) {
            CQBXException::RaiseError("Unknown exception", nullptr, "QBXLockBytes", -1);
        }
    } catch (const CQBXException& error) {
        message = error.GetErrorMessage();
    }
    IErrorInfo* info = CreateErrorInfoObject(message);
    // SetErrorInfo takes its own reference, so the local one is released.
    SetErrorInfo(0, info);
    info->Release();
    return DISP_E_EXCEPTION;
}

// ---- ILockBytes ---------------------------------------------------------------------

HRESULT CQBXLockBytes::ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead)
{
    if (pcbRead)
        *pcbRead = 0;
    if (!pv && cb)
        return E_POINTER;
    const ULONG offset = ulOffset.LowPart;
    // Also covers an object with no block yet, and keeps m_nSize - offset from wrapping.
    if (offset >= m_nSize)
        return S_OK;
    ULONG count = std::min<ULONG>(cb, m_nSize - offset);
    std::memcpy(pv, m_pAddress + offset, count);
    if (pcbRead)
        *pcbRead = count;
    return S_OK;
}

HRESULT CQBXLockBytes::WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten)
{
    if (pcbWritten)
        *pcbWritten = 0;
    if (!pv && cb)
        return E_POINTER;
    try {
        const ULONG offset = ulOffset.LowPart;
        // Added in 64 bits so the sum cannot wrap: 0xFFFFFFF0 plus 0x20 gives 0x100000010, which
        // Grow refuses, and not 0x10.
        const std::uint64_t end = static_cast<std::uint64_t>(offset) + cb;
        Grow(end);
        // An empty write may come with a null pv; its end still counts for the size below.
        if (cb)
            std::memcpy(m_pAddress + offset, pv, cb);
        if (pcbWritten)
            *pcbWritten = cb;
        if (end > m_nSize)
            m_nSize = static_cast<ULONG>(end);
        return S_OK;
    } catch (...) {
        return Failed();
    }
}

HRESULT CQBXLockBytes::Flush()
{
    return S_OK;
}

HRESULT CQBXLockBytes::SetSize(ULARGE_INTEGER cb)
{
    try {
        Grow(cb.LowPart);
        m_nSize = cb.LowPart;
        return S_OK;
    } catch (...) {
        return Failed();
    }
}

HRESULT CQBXLockBytes::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return S_OK;
}

HRESULT CQBXLockBytes::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return S_OK;
}

HRESULT CQBXLockBytes::Stat(STATSTG* pstatstg, DWORD)
{
    if (!pstatstg)
        return E_POINTER;
    *pstatstg = STATSTG{};
    pstatstg->cbSize.QuadPart = m_nSize;
    return S_OK;
}

// ---- IQBXLockBytes -------------------------------------------------------------------

HRESULT CQBXLockBytes::get_Handle(unsigned char** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_pAddress;
    return S_OK;
}

HRESULT CQBXLockBytes::get_Size(ULONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_nSize;
    return S_OK;
}

HRESULT CQBXLockBytes::Reserve(ULONG nBytes, ULONG nIncrement)
{
    // Grow reads this until the first block exists; after that a call changes the growth step
    // alone.
    m_nReserve = nBytes;
    m_nIncrement = nIncrement <= kDefaultIncrement ? kDefaultIncrement : nIncrement;
    return S_OK;
}

HRESULT CQBXLockBytes::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IID_IQBXLockBytes ? S_OK : S_FALSE;
}

HRESULT CreateQBXLockBytes(IUnknown* outer, REFIID riid, void** object)
{
    return CreateAggregatable<CQBXLockBytes>(outer, riid, object);
}
