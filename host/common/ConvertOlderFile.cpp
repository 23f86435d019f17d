/*
 * Converts an older data file into a new one under a unique temporary name. The new document is
 * told the old path, the importer loads from it, and the result is saved and closed. Only then
 * does the request get the new path; on failure it is left unset and the files made here are
 * removed.
 */
#include "host/common/ConvertOlderFile.h"

#include "components/converter/LegacyImport.h"
#include "corestore/datafile/ConvertWD.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "foundation/QBXException.h"
#include "host/common/HostOptions.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/xdg/xdgdirs.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace qbxhost {

bool ConvertOlderFile(CConvertWDRequest& request)
{
    std::string folder;
    try {
        folder = xdg::GetPrivateTempFolder();
    } catch (const std::runtime_error&) {
        return false;
    }
    // A fresh name in the private folder; the data file is made under it.
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    std::string path;
    if (fsutil::CreateUniqueFile(folder, "converted-", ".wd3", &path) != 0)
        return false;
    // Only the name is wanted: Create reports a file that exists already as an error.
    fs.Remove(path);
    bool bDone = false;
    try {
        CHostOptions options;
        CDataFileDocument document(&options);
        if (SUCCEEDED(document.Create(path))) {
            document.GetFileItem()->SetFilePathWD2(request.path);
            CLegacyImport converter;
            bDone = SUCCEEDED(converter.Load(document.GetDocument(), nullptr)) && SUCCEEDED(document.Save());
            document.Close();
        }
    } catch (const CQBXException& e) {
        _brtrace_("converting %s failed: %s\n", request.path.c_str(), e.GetErrorMessage().c_str());
        // Closing can raise after bDone became true, so it is set back here.
        bDone = false;
    }
    if (!bDone) {
        fs.Remove(path);
        fs.Remove(path + ".bak");
        return false;
    }
    // The caller gets the data file alone, without its backup.
    fs.Remove(path + ".bak");
    request.convertedPath = path;
    return true;
}

}  // namespace qbxhost
