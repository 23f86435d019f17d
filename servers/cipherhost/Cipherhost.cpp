#include "servers/cipherhost/Cipherhost.h"

#include "servers/cipherhost/DESCryptoProvider.h"
#include "servers/cipherhost/PGPCryptoProvider.h"

#include <new>

namespace {

template <typename Provider>
void RegisterProvider(const CLSID& clsid, const char* progId)
{
    ComClassInfo info;
    info.clsid = clsid;
    info.progId = std::string(progId) + ".1";
    info.versionIndependentProgId = progId;
    info.factory = [](IUnknown* outer, REFIID iid, void** object) -> HRESULT {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* provider = new (std::nothrow) Provider;
        if (!provider)
            return E_OUTOFMEMORY;
        HRESULT hr = provider->QueryInterface(iid, object);
        provider->Release();
        return hr;
    };
    RegisterComClass(info);
}

}  // namespace

void RegisterCipherhostClasses()
{
    RegisterProvider<CDESCryptoProvider>(CLSID_DESCryptoProvider, kDESCryptoProviderProgId);
    RegisterProvider<CPGPCryptoProvider>(CLSID_PGPCryptoProvider, kPGPCryptoProviderProgId);
}
