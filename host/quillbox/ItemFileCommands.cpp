#include "host/quillbox/ItemFileCommands.h"

#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/FileLinkNode.h"
#include "platform/logbook/logbook.h"

namespace quillbox {

bool HasItemFile(const CNode* node)
{
    return dynamic_cast<const CAttachmentNode*>(node) || dynamic_cast<const CFileLinkNode*>(node);
}

bool OpenItemFile(CNode* node)
{
    if (auto* attachment = dynamic_cast<CAttachmentNode*>(node)) {
        if (!attachment->MakeSureLoaded())
            return false;
        return attachment->ExecuteShellOpen();
    }
    if (auto* link = dynamic_cast<CFileLinkNode*>(node))
        return link->ExecuteShellOpen();
    _brtrace_("quillbox: no file to open for the current item\n");
    return false;
}

}  // namespace quillbox
