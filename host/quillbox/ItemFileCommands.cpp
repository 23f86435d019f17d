/*
 * Hands the file, web address or stored message source behind an item on to be opened outside the
 * program. The kind of the item is found by dynamic_cast, so a null node or one of another kind
 * ends in false. The Has functions and the opening functions share their tests: both web functions
 * go through WebAddressOf, and OpenMessageSource starts with HasMessageSource. No state is kept
 * between calls.
 */
#include "host/quillbox/ItemFileCommands.h"

#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/FileAttachment.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/WebPageNode.h"
#include "corestore/mail/Message.h"
#include "itempanes/IECtrl.h"
#include "plaintools/FileSystem.h"
#include "platform/fsutil/filesystem.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "widgetkit/QBUtils.h"

#include <memory>
#include <vector>

namespace quillbox {

bool HasItemFile(const CNode* node)
{
    return dynamic_cast<const CAttachmentNode*>(node) || dynamic_cast<const CFileLinkNode*>(node);
}

bool OpenItemFile(CNode* node)
{
    if (auto* attachment = dynamic_cast<CAttachmentNode*>(node)) {
        // The attachment must be loaded before it is opened; when loading fails, nothing is handed
        // on.
        if (!attachment->MakeSureLoaded())
            return false;
        return attachment->ExecuteShellOpen();
    }
    if (auto* link = dynamic_cast<CFileLinkNode*>(node))
        return link->ExecuteShellOpen();
    _brtrace_("quillbox: no file to open for the current item\n");
    return false;
}

namespace {

// An empty result stands for every refusal, whether the node is no web page or its address is
// blank or unsuitable, so callers test only for empty.
std::string WebAddressOf(CNode* node)
{
    auto* page = dynamic_cast<CWebPageNode*>(node);
    if (!page)
        return std::string();
    std::string url = page->GetURL();
    const std::size_t first = url.find_first_not_of(" \t\r\n");
    const std::size_t last = url.find_last_not_of(" \t\r\n");
    // For two spaces, "abc" and a newline, first is 2 and last is 4, so 3 characters are kept. An
    // address of blanks alone has no first and becomes empty.
    url = first == std::string::npos ? std::string() : url.substr(first, last - first + 1);
    const bool web = CHTMLEditDesigner::IsOpenable(url) && url.compare(0, 7, "mailto:") != 0;
    return web ? url : std::string();
}

}  // namespace

bool HasWebAddress(CNode* node)
{
    return !WebAddressOf(node).empty();
}

bool OpenInExternalBrowser(CNode* node)
{
    const std::string url = WebAddressOf(node);
    if (url.empty())
        return false;
    QBUtils::LaunchBrowserEx(url, false);
    return true;
}

bool HasMessageSource(const CNode* node)
{
    const auto* message = dynamic_cast<const CMessage*>(node);
    return message && message->IsIncoming() && !message->GetEMLFilePath().empty() &&
           FileSystem::FileExists(message->GetEMLFilePath().c_str());
}

bool OpenMessageSource(CNode* node)
{
    // Also makes the cast below certain to succeed, as only a CMessage passes.
    if (!HasMessageSource(node))
        return false;
    const std::string path = dynamic_cast<const CMessage*>(node)->GetEMLFilePath();
    // The path comes from the data file: what it names is read before it is
    // handed on, and nothing that would run is.
    std::unique_ptr<fsutil::IFile> file;
    if (fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &file) != 0 || !file)
        return false;
    std::vector<BYTE> head(512);
    std::size_t read = 0;
    if (file->ReadAt(0, head.data(), head.size(), &read) != 0)
        return false;
    // A file shorter than 512 bytes fills only part of the buffer; cutting it to what was read
    // keeps the padding zeros out of the check.
    head.resize(read);
    if (CFileAttachment::IsRunnable(path, head)) {
        ui::GetPrompt().MessageBox(nullptr, "\"" + path + "\" is no message file: opening it would run it.",
                                   "Open Message Source", MB_OK | MB_ICONSTOP);
        return false;
    }
    return ui::GetOpener().Open(path);
}

}  // namespace quillbox

