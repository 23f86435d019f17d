// A library that answers DllGetVersion, for the version lookup's tests.
#include "plaintools/ProgramFolders_p.h"

#include "platform/wintypes/hresult.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllGetVersion(DLLVERSIONINFO* info)
{
    if (!info || info->cbSize != 20)
        return E_INVALIDARG;
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 16;
    info->dwBuildNumber = 1;
    return S_OK;
}
