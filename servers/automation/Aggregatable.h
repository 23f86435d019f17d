// The identity every class of this server shares: a reference count and an
// inner (non-delegating) unknown, so that an object can be aggregated into
// an outer one, whose unknown then answers for it. Apartment-threaded: the
// count is not interlocked.
#pragma once

#include "platform/com/com.h"

#include <new>

class CAggregatable {
public:
    // outer: the controlling unknown when aggregated, else null.
    explicit CAggregatable(IUnknown* outer);
    CAggregatable(const CAggregatable&) = delete;
    CAggregatable& operator=(const CAggregatable&) = delete;

    // The unknown that owns the object: its own, or the outer one's inner
    // part when aggregated.
    IUnknown* GetInnerUnknown() { return &m_inner; }

protected:
    virtual ~CAggregatable() = default;

    // The object's interface for riid, or null (IUnknown is answered
    // before this is asked).
    virtual void* FindInterface(REFIID riid) = 0;

    // What every interface's IUnknown members forward to: the controlling
    // unknown.
    HRESULT OuterQueryInterface(REFIID riid, void** object) { return m_pOuter->QueryInterface(riid, object); }
    ULONG OuterAddRef() { return m_pOuter->AddRef(); }
    ULONG OuterRelease() { return m_pOuter->Release(); }

private:
    struct CInner : IUnknown {
        CAggregatable* m_pOwner = nullptr;
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
    };

    CInner m_inner;
    IUnknown* m_pOuter;
    ULONG m_nRefs = 0;
};

// Makes an object of the class and gives the interface asked for; what the
// component table calls. Aggregated (outer not null) it gives only
// IID_IUnknown, the inner unknown (else CLASS_E_NOAGGREGATION).
template <class T>
HRESULT CreateAggregatable(IUnknown* outer, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    auto* created = new (std::nothrow) T(outer);
    if (!created)
        return E_OUTOFMEMORY;
    IUnknown* inner = created->GetInnerUnknown();
    inner->AddRef();
    HRESULT hr = inner->QueryInterface(riid, object);
    inner->Release();
    return hr;
}
