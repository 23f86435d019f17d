// CQBXDataObject: an empty data object. Every IDataObject method answers
// E_NOTIMPL; it has no state. Apartment-threaded.
#pragma once

#include "servers/automation/Aggregatable.h"

#include "platform/ui/dataobject.h"

// {854EE668-1867-47DF-9A5F-57F90DAD2CE3}
extern const IID IID_IQBXDataObject;
// {4FDC339A-7C28-4533-92F2-C0855E23D56A}
extern const CLSID CLSID_QBXDataObject;
inline constexpr const char* kQBXDataObjectProgId = "Automation.QBXDataObject";

// No members of its own.
struct IQBXDataObject : IUnknown {
protected:
    // Protected and not virtual, so deleting through an interface pointer does not compile;
    // holders call Release.
    ~IQBXDataObject() = default;
};

// Each of the three interface bases brings its own IUnknown part, so a plain conversion to
// IUnknown is ambiguous and needs a cast through one base.
class CQBXDataObject final : public CAggregatable, public IQBXDataObject, public IDataObject, public ISupportErrorInfo {
public:
    explicit CQBXDataObject(IUnknown* outer) : CAggregatable(outer) {}

    // These three overrides serve every interface base at once: whichever pointer the caller
    // holds, the call ends in the same CAggregatable method.
    HRESULT QueryInterface(REFIID riid, void** object) override { return OuterQueryInterface(riid, object); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }

    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT QueryGetData(FORMATETC* pformatetc) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
    HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
    HRESULT DUnadvise(DWORD dwConnection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** ppenumAdvise) override;

    // S_OK for IQBXDataObject only.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

private:
    // Private, so outside code can neither delete the object nor put it on the stack.
    ~CQBXDataObject() override = default;
    // The result is a void pointer and must already point at the base that matches riid.
    void* FindInterface(REFIID riid) override;
};

HRESULT CreateQBXDataObject(IUnknown* outer, REFIID riid, void** object);
