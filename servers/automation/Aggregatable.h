// The identity every class of this server shares: a reference count and an
// inner (non-delegating) unknown, so that an object can be aggregated into
// an outer one, whose unknown then answers for it. Apartment-threaded.
#pragma once

#include "platform/com/com.h"
#include "platform/wintypes/refcounted.h"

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
    // Holds the object's count, which starts with the creator's reference;
    // the last release deletes the object.
    struct CInner : CRefCounted<IUnknown> {
        CAggregatable* m_pOwner = nullptr;
        HRESULT QueryInterface(REFIID riid, void** object) override;
        void LastReleased() override { delete m_pOwner; }
    };

    CInner m_inner;
    IUnknown* m_pOuter;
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
    // Drops the creator's reference once the caller has its own.
    IUnknown* inner = created->GetInnerUnknown();
    HRESULT hr = inner->QueryInterface(riid, object);
    inner->Release();
    return hr;
}
