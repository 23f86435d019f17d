/*
 * Writes and reads the 16-byte class identifier at a stream's position, or hands it to and takes
 * it from a storage through SetClass and Stat, and defines the interface identifiers of the
 * persistence interfaces.
 */
#include "platform/storage/persist.h"

const IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistStream = {0x00000109, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
const IID IID_IPersistStorage = {0x0000010A, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HRESULT WriteClassStm(IStream* pStm, REFCLSID rclsid)
{
    if (!pStm)
        return E_INVALIDARG;
    BYTE bytes[16];
    rclsid.ToBytes(bytes);
    ULONG written = 0;
    HRESULT hr = pStm->Write(bytes, sizeof bytes, &written);
    if (FAILED(hr))
        return hr;
    // A stream may report success for a partial write; that counts as a full medium.
    return written == sizeof bytes ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT ReadClassStm(IStream* pStm, CLSID* pclsid)
{
    if (!pStm || !pclsid)
        return E_INVALIDARG;
    BYTE bytes[16];
    ULONG read = 0;
    HRESULT hr = pStm->Read(bytes, sizeof bytes, &read);
    if (FAILED(hr))
        return hr;
    // The caller's identifier is set only after all 16 bytes came, though the stream's position
    // has moved by then.
    if (read != sizeof bytes)
        return STG_E_READFAULT;
    *pclsid = CLSID::FromBytes(bytes);
    return S_OK;
}

HRESULT WriteClassStg(IStorage* pStg, REFCLSID rclsid)
{
    return pStg ? pStg->SetClass(rclsid) : E_INVALIDARG;
}

HRESULT ReadClassStg(IStorage* pStg, CLSID* pclsid)
{
    if (!pStg || !pclsid)
        return E_INVALIDARG;
    STATSTG stat;
    // Without the name, Stat allocates no string that would have to be freed here.
    HRESULT hr = pStg->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        return hr;
    *pclsid = stat.clsid;
    return S_OK;
}
