// What a small COM object shares behind its one interface: a reference count
// (not interlocked: each such object is used by one thread at a time) and a
// QueryInterface over a list of interface identifiers, all answered by that
// interface. The object starts with one reference, the creator's.
#pragma once

#include "platform/wintypes/comerror.h"

#include <initializer_list>

template <class Interface>
class CRefCounted : public Interface {
public:
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override
    {
        ULONG left = --m_nRefs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~CRefCounted() = default;

    // IUnknown and the given interfaces; E_NOINTERFACE for any other.
    HRESULT Answer(REFIID riid, void** object, std::initializer_list<const IID*> ids)
    {
        if (!object)
            return E_POINTER;
        bool known = riid == IID_IUnknown;
        for (const IID* id : ids)
            known = known || riid == *id;
        if (!known) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }

private:
    ULONG m_nRefs = 1;
};
