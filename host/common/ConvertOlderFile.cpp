#include "host/common/ConvertOlderFile.h"

#include "components/converter/LegacyImport.h"
#include "corestore/datafile/ConvertWD.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "foundation/QBXException.h"
#include "host/common/HostOptions.h"
#include "platform/logbook/logbook.h"
#include "platform/xdg/xdgdirs.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace qbxhost {

bool ConvertOlderFile(CConvertWDRequest& request)
{
    std::string path;
    try {
        path = xdg::GetPrivateTempFolder() + "/converted-XXXXXX.wd3";
    } catch (const std::runtime_error&) {
        return false;
    }
    // A fresh name in the private folder; the data file is made under it.
    const int fd = ::mkstemps(path.data(), 4);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(path.c_str());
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
        bDone = false;
    }
    if (!bDone) {
        ::unlink(path.c_str());
        ::unlink((path + ".bak").c_str());
        return false;
    }
    ::unlink((path + ".bak").c_str());
    request.convertedPath = path;
    return true;
}

}  // namespace qbxhost
