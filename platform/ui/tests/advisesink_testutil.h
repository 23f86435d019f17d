// An advise sink for tests: counts what it hears (and the changes that came
// with data in global memory). Lives on the test's stack: its count of
// references only shows who still holds it. Main thread only.
#pragma once

#include "platform/ui/dataobject.h"

namespace uitest {

class CCountingSink final : public IAdviseSink {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IAdviseSink)
            return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    void OnDataChange(FORMATETC*, STGMEDIUM* medium) override
    {
        ++dataChanges;
        withData += medium && medium->tymed == TYMED_HGLOBAL ? 1 : 0;
    }
    void OnViewChange(DWORD, LONG) override { ++viewChanges; }
    void OnSave() override {}
    void OnClose() override {}

    ULONG refs = 1;
    int dataChanges = 0;
    int withData = 0;
    int viewChanges = 0;
};

}  // namespace uitest
