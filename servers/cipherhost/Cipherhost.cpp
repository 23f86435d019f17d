/*
 * Binds each provider class to its CLSID and ProgID, so that a caller can create it by either one.
 */
#include "servers/cipherhost/Cipherhost.h"

#include "servers/cipherhost/DESCryptoProvider.h"
#include "servers/cipherhost/PGPCryptoProvider.h"

void RegisterCipherhostClasses()
{
    RegisterComClassOf<CDESCryptoProvider>(CLSID_DESCryptoProvider, kDESCryptoProviderProgId);
    RegisterComClassOf<CPGPCryptoProvider>(CLSID_PGPCryptoProvider, kPGPCryptoProviderProgId);
}
