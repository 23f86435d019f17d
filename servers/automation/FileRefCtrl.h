// CFileRefCtrl: a control that draws only a placeholder (its frame and a
// fixed caption) and offers that drawing as a picture. It has no properties
// of its own beyond its extent. Apartment-threaded.
#pragma once

#include "servers/automation/ControlBase.h"

// {DB3E0C35-4284-4213-960E-749BB6921BAD}
extern const IID IID_IFileRefCtrl;
// {F247D18E-9A35-442F-A012-46B228521B79}
extern const CLSID CLSID_FileRefCtrl;
inline constexpr const char* kFileRefCtrlProgId = "Automation.FileRefCtrl";
inline constexpr const char* kFileRefCtrlCaption = "ATL 7.0 : FileRefCtrl";

// No members of its own.
struct IFileRefCtrl : IUnknown {
protected:
    ~IFileRefCtrl() = default;
};

class CFileRefCtrl final : public CControlBase, public IFileRefCtrl {
public:
    explicit CFileRefCtrl(IUnknown* outer);

    HRESULT QueryInterface(REFIID riid, void** object) override { return OuterQueryInterface(riid, object); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }

    // The control's own enumerator, with a reference to the control: one
    // format (the metafile picture, icon aspect), in whatever position an
    // earlier caller left it.
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;

private:
    ~CFileRefCtrl() override = default;

    // Lives in the control and counts with it. Next gives the format once
    // (S_OK, count 1) and then the end (S_FALSE, count 0); Reset starts
    // again; Skip and Clone are E_NOTIMPL.
    class CFormatEnumerator : public IEnumFORMATETC {
    public:
        explicit CFormatEnumerator(CFileRefCtrl* owner) : m_pOwner(owner) {}
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) override;
        HRESULT Skip(ULONG celt) override;
        HRESULT Reset() override;
        HRESULT Clone(IEnumFORMATETC** ppenum) override;

    private:
        CFileRefCtrl* m_pOwner;
        bool m_bPastFormat = false;
    };

    void* FindOwnInterface(REFIID riid) override;
    void OnDraw(HDC dc, const RECT& bounds) override;

    CFormatEnumerator m_enumerator{this};
};

HRESULT CreateFileRefCtrl(IUnknown* outer, REFIID riid, void** object);
