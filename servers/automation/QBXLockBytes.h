// CQBXLockBytes: lock bytes over one growable block of movable global memory.
// A caller builds a compound file on it (StgCreateDocfileOnILockBytes),
// writes into that storage, then takes the finished bytes straight from the
// block: Handle gives the block's address, Size the bytes written. The data
// model makes its in-memory compound files this way.
// Apartment-threaded: an instance is used by the thread that created it.
#pragma once

#include "servers/automation/Aggregatable.h"

#include "platform/com/com.h"
#include "platform/storage/storage.h"

// {E9A111C1-02F3-4AA2-A705-B8EE9A82ECF1}
extern const IID IID_IQBXLockBytes;
// {B9B6A312-00F2-45E9-A772-5ACA019EF6DE}
extern const CLSID CLSID_QBXLockBytes;
inline constexpr const char* kQBXLockBytesProgId = "Automation.QBXLockBytes";

// The object's own interface. All three members answer S_OK.
struct IQBXLockBytes : IUnknown {
    // The block's address, or null before anything was allocated. Valid
    // until the next write or size change that grows the block.
    virtual HRESULT get_Handle(unsigned char** pVal) = 0;
    // The logical size: the end of the furthest byte written, or the size
    // last set.
    virtual HRESULT get_Size(ULONG* pVal) = 0;
    // The capacity of the first allocation (used when large enough) and the
    // step of every growth (10240 when nIncrement is 10240 or less).
    // Allocates nothing.
    virtual HRESULT Reserve(ULONG nBytes, ULONG nIncrement) = 0;

protected:
    ~IQBXLockBytes() = default;
};

class CQBXLockBytes final : public CAggregatable, public ILockBytes, public IQBXLockBytes, public ISupportErrorInfo {
public:
    // outer: the controlling unknown when aggregated, else null.
    explicit CQBXLockBytes(IUnknown* outer) : CAggregatable(outer) {}

    // IUnknown (delegated to the controlling unknown).
    HRESULT QueryInterface(REFIID riid, void** object) override { return OuterQueryInterface(riid, object); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }

    // ILockBytes. Only the low 32 bits of offsets and sizes count; the data
    // stays below 4 GB. WriteAt and SetSize give DISP_E_EXCEPTION with an
    // error object when the block cannot grow, and leave everything as it
    // was. Count pointers may be null.
    HRESULT ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) override;
    HRESULT Flush() override;
    // The block never shrinks; bytes between the old and a larger new size
    // are not cleared.
    HRESULT SetSize(ULARGE_INTEGER cb) override;
    HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    // Zeros but for the size; no name, flags ignored.
    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;

    // IQBXLockBytes.
    HRESULT get_Handle(unsigned char** pVal) override;
    HRESULT get_Size(ULONG* pVal) override;
    HRESULT Reserve(ULONG nBytes, ULONG nIncrement) override;

    // ISupportErrorInfo: S_OK for IQBXLockBytes only.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    // The block's allocated size.
    ULONG GetCapacity() const { return m_nCapacity; }

private:
    ~CQBXLockBytes() override;

    void* FindInterface(REFIID riid) override;

    // Makes the capacity at least n bytes; raises CQBXException with
    // E_OUTOFMEMORY when the block cannot be had, leaving it as it was.
    void Grow(std::uint64_t n);
    // Turns whatever a growth raised into the error object of the thread.
    static HRESULT Failed();

    ULONG m_nReserve = 0;
    ULONG m_nIncrement = 10240;
    HGLOBAL m_hMemory = nullptr;
    unsigned char* m_pAddress = nullptr;
    ULONG m_nSize = 0;
    ULONG m_nCapacity = 0;
};

// Makes the object the component "Automation.QBXLockBytes" stands for (its
// factory in the component table), and gives the interface asked for. Aggregated (outer not null) it gives only
// IID_IUnknown, the inner unknown (else CLASS_E_NOAGGREGATION).
HRESULT CreateQBXLockBytes(IUnknown* outer, REFIID riid, void** object);
