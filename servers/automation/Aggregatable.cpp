#include "servers/automation/Aggregatable.h"

CAggregatable::CAggregatable(IUnknown* outer)
{
    m_inner.m_pOwner = this;
    m_pOuter = outer ? outer : &m_inner;
}

HRESULT CAggregatable::CInner::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = riid == IID_IUnknown ? static_cast<IUnknown*>(this) : m_pOwner->FindInterface(riid);
    if (!*object)
        return E_NOINTERFACE;
    static_cast<IUnknown*>(*object)->AddRef();
    return S_OK;
}
