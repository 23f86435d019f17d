// Internal to platform/storage: what every object of this folder shares
// behind its interface: a reference count (not interlocked: each object is
// used by one thread at a time) and a QueryInterface over a list of
// interface identifiers, all answered by the one interface it implements.
#pragma once

#include "platform/wintypes/comerror.h"

#include <initializer_list>

namespace storage {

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

}  // namespace storage
