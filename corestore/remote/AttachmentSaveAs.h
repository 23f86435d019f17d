// The attachment's Save As: writes the file under a name the caller gives
// or the user picks in the file query (a local file, or a remote site the
// dialog fills in), and sends it to the remote site when there is one. It
// lives beside the remote files because it uploads; the item itself only
// writes its bytes. User-interface thread.
#pragma once

#include <memory>
#include <string>

class CAttachmentNode;
class CRemoteFile;

namespace kinds {

// With an empty path and no remote target the user is asked (cancel gives
// false). A remote target, given or chosen, is written to a private
// temporary copy that is sent and then removed; the target is used up
// whatever the outcome (remote is null afterwards). A failure is shown to
// the user and answered false.
bool SaveAttachmentAs(CAttachmentNode& item, std::string& path, std::unique_ptr<CRemoteFile>& remote);
bool SaveAttachmentAs(CAttachmentNode& item);

// The dialog's filter for a proposed name: the data files' alone for a data
// file, else all files and the name's own type (its extension).
std::string SaveAsFilter(const std::string& name, std::string& defaultExtension);

}  // namespace kinds
