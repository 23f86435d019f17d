// The reference count that every COM object of the program shares behind its
// interfaces (one or more, each deriving from IUnknown; AddRef and Release
// here answer for all of them), and a QueryInterface over a list of interface
// identifiers answered by the first interface. The count starts at one, the
// creator's reference, and any thread may change it; the last Release calls
// LastReleased, which deletes the object.
#pragma once

#include "platform/wintypes/comerror.h"

#include <atomic>
#include <initializer_list>

template <class Interface, class... More>
class CRefCounted : public Interface, public More... {
public:
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override
    {
        ULONG left = --m_nRefs;
        if (left == 0)
            LastReleased();
        return left;
    }

protected:
    virtual ~CRefCounted() = default;

    // A part that lives inside another object, counting for it, deletes
    // its owner instead.
    virtual void LastReleased() { delete this; }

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
    std::atomic<ULONG> m_nRefs{1};
};
