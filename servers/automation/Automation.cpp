#include "servers/automation/Automation.h"

#include "servers/automation/FileRefCtrl.h"
#include "servers/automation/QBXDataObject.h"
#include "servers/automation/QBXFileDataObj.h"
#include "servers/automation/QBXLockBytes.h"

#include <string>

CLIPFORMAT GetQuillboxFilePathFormat()
{
    static const auto format = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Quillbox File Path"));
    return format;
}

CLIPFORMAT GetEmbeddedObjectFormat()
{
    static const auto format = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Embedded Object"));
    return format;
}

void RegisterAutomationClasses()
{
    GetQuillboxFilePathFormat();
    GetEmbeddedObjectFormat();
    const struct {
        const CLSID& clsid;
        const char* progId;
        ComClassFactory factory;
    } classes[] = {
        {CLSID_QBXLockBytes, kQBXLockBytesProgId, CreateQBXLockBytes},
        {CLSID_QBXFileDataObj, kQBXFileDataObjProgId, CreateQBXFileDataObj},
        {CLSID_QBXDataObject, kQBXDataObjectProgId, CreateQBXDataObject},
        {CLSID_FileRefCtrl, kFileRefCtrlProgId, CreateFileRefCtrl},
    };
    for (const auto& entry : classes) {
        ComClassInfo info;
        info.clsid = entry.clsid;
        info.progId = std::string(entry.progId) + ".1";
        info.versionIndependentProgId = entry.progId;
        info.factory = entry.factory;
        RegisterComClass(info);
    }
}
