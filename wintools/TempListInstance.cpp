/*
 * Builds the process-wide list on first use and passes registration and clean-up on to it.
 */
#include "wintools/TempListInstance.h"

#include "platform/logbook/logbook.h"
#include "platform/xdg/xdgdirs.h"

namespace {

// The folder of "tempfiles.lst".
std::string GetTempListFolder()
{
    return xdg::GetDataFolder();
}

std::string MakeListFilePath()
{
    std::string folder = GetTempListFolder();
    if (!xdg::MakeFolders(folder, 0700))
        _brassert_("xdg::MakeFolders(folder, 0700)", __FILE__, __LINE__);
    return folder + "/tempfiles.lst";
}

}  // namespace

CTempList& GetTempListInstance()
{
    // A local static is built once, on the first call; its destructor at normal exit empties the
    // list.
    static CTempList list(MakeListFilePath());
    return list;
}

void DeleteFileOnExit(const char* pPath)
{
    new CTempFile(pPath, &GetTempListInstance());   // the list owns it
}

void DeleteTemporaryFiles()
{
    GetTempListInstance().RemoveAll();
}
